/*
 * Lists open debts, for every card or for one, and records repayments against the selected row.
 * m_shownCard holds the current filter, and reload() reads it whenever the list is filled, so
 * showAll() and findCard() set it first. A repayment runs from the selected row through the
 * confirmation dialog to repayWith(), which stores it, refreshes the list and may print a ticket.
 */
#include "care/forms/Unit_QK_TX.h"

#include "care/Debts.h"
#include "care/forms/Unit_HKQR.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/TicketOutput.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TForm_QK_TX::TForm_QK_TX(QWidget *parent)
    : ListWindow(QStringLiteral("会员欠款提醒/还款"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("XS_DAN"), this)), m_card(new QLineEdit(this)),
      m_find(Inputs::Button(QStringLiteral("查询"), this))
{
    resize(960, 520);
    Debts::SetupDebtList(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    addButton(QStringLiteral("全部欠款"), [this] { showAll(); });
    addButton(QStringLiteral("会员卡号查找"), [this] { startSearch(); });
    addButton(QStringLiteral("还款"), [this] { repay(); });
    addExitButton();

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("会员卡号："), this));
    m_card->setMaxLength(20);
    m_card->setFixedWidth(180);
    search->addWidget(m_card);
    search->addWidget(m_find);
    search->addStretch();
    gridColumn()->insertLayout(0, search);
    // The search controls stay disabled until startSearch() enables them.
    m_card->setEnabled(false);
    m_find->setEnabled(false);
    connect(m_find, &QPushButton::clicked, this, [this] { Guarded([this] { findCard(); }); });
    connect(m_card, &QLineEdit::returnPressed, this, [this] { Guarded([this] { findCard(); }); });
    connect(grid(), &ListGrid::rowActivated, this, [this](int) { Guarded([this] { repay(); }); });

    showAll();
}

void TForm_QK_TX::reload()
{
    // A failing list query leaves the window open; the guard logs it.
    Guarded([this] {
        Debts::LoadDebts(*m_model, m_shownCard);
        // Fetches the remaining rows too, so that findCard() tests a complete count.
        m_model->fetchAll();
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
    });
}

void TForm_QK_TX::showAll()
{
    m_shownCard.clear();
    reload();
}

void TForm_QK_TX::startSearch()
{
    m_card->setEnabled(true);
    m_find->setEnabled(true);
    m_card->setFocus();
}

void TForm_QK_TX::findCard()
{
    const QString cardNo = m_card->text().trimmed();
    if (cardNo.isEmpty()) {
        ShowInfo(QStringLiteral("请录入会员卡号"));
        m_card->setFocus();
        return;
    }
    // Set before reload(), which takes its filter from this member. The filter outlives the
    // cleared card box, so a later repayment refreshes the same card's list.
    m_shownCard = cardNo;
    reload();
    m_card->clear();
    if (m_model->rowCount() == 0) ShowInfo(QStringLiteral("此会员无欠款记录"));
}

void TForm_QK_TX::repay()
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    // The debt is copied out of the row, because repayWith() reloads the model and the row number
    // may then mean another debt.
    const Debts::Debt debt = Debts::DebtOfRow(*m_model, row);
    TForm_HKQR dialog(this);
    dialog.setDebt(debt);
    if (dialog.exec() != QDialog::Accepted) return;
    repayWith(debt, dialog);
}

// The repayment is read from the dialog once, so the stored figures and the ticket agree. The list
// is reloaded before the result is tested, so a debt that changed meanwhile shows its present
// state behind the message.
bool TForm_QK_TX::repayWith(const Debts::Debt &debt, const TForm_HKQR &dialog)
{
    const Debts::Repayment repayment = dialog.repayment();
    const Debts::RepayResult result = Debts::Repay(DM->db(), debt, repayment, DM->CurUser);
    reload();
    if (result == Debts::RepayResult::NoLongerOpen) {
        ShowInfo(QStringLiteral("此欠款已变动，本次还款未记录，请重新选择"));
        return false;
    }
    // The ticket follows the stored repayment, so no slip is printed for a
    // repayment that was not written.
    if (DM->ReceiptPrintMode == QLatin1String("1"))
        TicketOutput::Print(Debts::Ticket(debt, repayment, dialog.cashText(), dialog.bankText()), this);
    return true;
}
