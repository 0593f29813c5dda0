/*
 * Keeps a list of bills to merge and mirrors it in a table with a total. The list lives in
 * m_merge, which is created by prepare and not by the constructor, because the dialog's inputs are
 * set between construction and showing. Adding and removing change m_merge first and then call
 * refresh, which rebuilds the table, the total and the MergeNumbers output from it.
 */
#include "cashier/forms/Unit_HD.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

TForm_HD::TForm_HD(QWidget *parent)
    : QDialog(parent), m_number(new QLineEdit(this)), m_table(new QTableWidget(0, 2, this)),
      m_total(new QLabel(this))
{
    setWindowTitle(QStringLiteral("合并收银单"));
    resize(420, 400);

    // Spaces and single quotes cannot be typed.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ']*")), m_number));
    QPushButton *add = Inputs::Button(QStringLiteral("加入"), this);
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("手工单号："), this));
    entry->addWidget(m_number, 1);
    entry->addWidget(add);

    m_table->setHorizontalHeaderLabels({QStringLiteral("手工单号"), QStringLiteral("金额")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 160);
    m_table->verticalHeader()->hide();
    // The table is only a view of m_merge. Table row r must stay entry r of its rows, since
    // removeCurrent passes the table's row number on; sorting the table would remove the wrong
    // bill.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);

    QFont big = m_total->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    m_total->setFont(big);

    QList<QPushButton *> buttons;
    QHBoxLayout *row = Inputs::ButtonRow(this, {QStringLiteral("删除"), QStringLiteral("结单"), QStringLiteral("退出")},
                                         &buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_total);
    layout->addLayout(row);

    connect(add, &QPushButton::clicked, this, [this] { addTyped(); });
    connect(m_number, &QLineEdit::returnPressed, this, [this] { addTyped(); });
    connect(buttons[0], &QPushButton::clicked, this, [this] { removeCurrent(); });
    // Nothing has to be gathered on accept, because refresh has already brought MergeNumbers up to
    // date after the last change.
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons[2], &QPushButton::clicked, this, &QDialog::reject);
}

// The function returns a reference, so a static empty list stands in while m_merge has no value
// yet.
const QList<BillMerge::Row> &TForm_HD::rows() const
{
    static const QList<BillMerge::Row> None;
    return m_merge ? m_merge->rows() : None;
}

// A show event comes each time the dialog is shown again. The m_merge test keeps the bills
// collected earlier instead of starting over.
void TForm_HD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_merge) Guarded([this] { prepare(); });
    m_number->setFocus();
}

void TForm_HD::prepare()
{
    if (m_merge) return;
    // The main bill's amount and manual number are handed over here once; setting those properties
    // later has no effect on the merge.
    m_merge.emplace(MainBillAmount, MainManualNo);
    if (!MergedManualNos.isEmpty()) m_merge->LoadMerged(DM->db(), MergedManualNos);
    refresh();
}

void TForm_HD::addTyped()
{
    Guarded([this] {
        // Creates m_merge if the dialog was not shown first; otherwise it returns at once.
        prepare();
        const QString message = m_merge->Add(DM->db(), m_number->text());
        // A message means the number was not accepted. The typed text stays in the box so that it
        // can be corrected.
        if (!message.isEmpty()) {
            ShowInfo(message);
            m_number->setFocus();
            return;
        }
        m_number->clear();
        refresh();
        m_table->setCurrentCell(m_table->rowCount() - 1, 0);
    });
}

void TForm_HD::removeCurrent()
{
    // currentRow is -1 when no row is current, for instance in an empty table.
    if (!m_merge || m_table->currentRow() < 0) return;
    m_merge->Remove(m_table->currentRow());
    refresh();
}

// Needs m_merge to have a value. The row count is set first, so after removing one of three bills
// the table shrinks to two rows and both are written anew; setItem takes ownership of the new
// items and deletes the ones they replace.
void TForm_HD::refresh()
{
    const QList<BillMerge::Row> &list = m_merge->rows();
    m_table->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(list[r].manualNo));
        auto *amount = new QTableWidgetItem(Rounding::Text2(list[r].amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, 1, amount);
    }
    MergeNumbers = m_merge->MergeNumbers();
    m_total->setText(QStringLiteral("消费总额：") + Rounding::Text2(m_merge->Total()));
}
