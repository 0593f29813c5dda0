/*
 * Shows the repayment journal under a filter and starts the work on its rows. Cancelling, deleting
 * and a visit to the debt list all end in runQuery(), which reads the filter boxes afresh, so the
 * reloaded list follows what the boxes hold now and not the filter of the last query. Both changes
 * to a repayment pass a question and then an authorisation before Debts is called.
 */
#include "care/forms/Unit_HKMan.h"

#include "care/Debts.h"
#include "care/forms/Unit_QK_TX.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TForm_HKMAN::TForm_HKMAN(QWidget *parent)
    : ListWindow(QStringLiteral("会员欠款还款管理"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("KHHK_LOG"), this)), m_card(new QLineEdit(this)),
      m_byDate(new QCheckBox(QStringLiteral("起始日期："), this)), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this))
{
    resize(1180, 560);
    Debts::SetupJournal(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    addButton(QStringLiteral("还款"), [this] { openDebts(); });
    addButton(QStringLiteral("取消还款"), [this] { cancelRepayment(); });
    addButton(QStringLiteral("删除"), [this] { deleteRepayment(); });
    addExitButton();

    auto *title = new QLabel(QStringLiteral("会员还款管理[还款记录]"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    auto *panel = new QGroupBox(QStringLiteral("查找参数栏"), this);
    auto *filter = new QHBoxLayout(panel);
    filter->addWidget(new QLabel(QStringLiteral("会员卡号："), panel));
    m_card->setMaxLength(20);
    m_card->setFixedWidth(160);
    filter->addWidget(m_card);
    filter->addSpacing(12);
    filter->addWidget(m_byDate);
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("结束日期："), panel));
    filter->addWidget(m_to);
    auto *query = Inputs::Button(QStringLiteral("查询"), panel);
    filter->addWidget(query);
    filter->addStretch();
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });
    connect(m_card, &QLineEdit::returnPressed, this, [this] { Guarded([this] { runQuery(); }); });

    gridColumn()->insertWidget(0, title);
    gridColumn()->insertWidget(1, panel);

    Guarded([this] { runQuery(); });
}

// Both dates are handed over even while the date box is unticked; byDate carries that choice to
// LoadJournal(). The card number is trimmed, so stray blanks around it do not count.
void TForm_HKMAN::runQuery()
{
    Debts::JournalFilter filter;
    filter.cardNo = m_card->text().trimmed();
    filter.byDate = m_byDate->isChecked();
    filter.from = m_from->date();
    filter.to = m_to->date();
    Debts::LoadJournal(*m_model, filter);
    m_model->fetchAll();
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_HKMAN::openDebts()
{
    {
        // The inner block destroys the debt dialog before the journal is read again. Its result is
        // ignored and the journal is reloaded however the dialog was closed.
        TForm_QK_TX debts(this);
        debts.exec();
    }
    runQuery();
}

void TForm_HKMAN::cancelRepayment()
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    // A row without a DNO cannot be cancelled; it is passed over silently, before any question is
    // asked.
    if (m_model->value(row, QStringLiteral("DNO")).toString().isEmpty()) return;
    // The ID is read before the two dialogs run, so the answer applies to the row that was current
    // when the button was pressed.
    const qint64 id = m_model->value(row, QStringLiteral("ID")).toLongLong();
    if (!AskYes(QStringLiteral("您是否确定取消此用户还款？"))) return;
    if (!AskAuthorisation(0, this)) return;
    Debts::CancelRepayment(DM->db(), id);
    runQuery();
}

// Unlike cancelling, deleting also accepts a row with an empty DNO. A refusal at either question
// leaves the journal as it was.
void TForm_HKMAN::deleteRepayment()
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    const qint64 id = m_model->value(row, QStringLiteral("ID")).toLongLong();
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    if (!AskAuthorisation(0, this)) return;
    Debts::DeleteRepayment(DM->db(), id);
    runQuery();
}
