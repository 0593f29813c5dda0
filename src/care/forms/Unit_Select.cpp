/*
 * Asks for the two dates of an extraction and, in mode 1, for a service item. The mode decides in
 * the constructor which controls exist, so m_items is null outside mode 1 and m_months is null in
 * it. Confirming copies the controls into the public result members and then accepts; after a
 * cancel those members hold nothing new.
 */
#include "care/forms/Unit_Select.h"

#include "care/SmsLists.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TForm_Select::TForm_Select(int mode, const QString &caption, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_from(new QDateEdit(Clock::today(), this)), m_to(new QDateEdit(Clock::today(), this))
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    if (mode == 1) {
        m_items = new QComboBox(this);
        Guarded([this] {
            // NAME is shown and BM goes along as item data, so PressOK gets the code without a
            // second lookup.
            QSqlQuery q = Db::Exec(DM->db(), QStringLiteral("SELECT BM, NAME FROM BASE_FW ORDER BY NAME COLLATE PINYIN"));
            while (q.next()) m_items->addItem(q.value(1).toString(), q.value(0));
        });
        // A combo box selects its first item as soon as one is added. Index -1 undoes that, so an
        // untouched list counts as no choice.
        m_items->setCurrentIndex(-1);
        form->addRow(QStringLiteral("消费项目："), m_items);
        form->addRow(QStringLiteral("起始日期："), m_from);
        form->addRow(QStringLiteral("结束日期："), m_to);
    } else {
        m_months = new QLabel(this);
        auto *to = new QHBoxLayout;
        to->addWidget(m_to);
        to->addWidget(m_months);
        form->addRow(QStringLiteral("起始日期："), m_from);
        form->addRow(QStringLiteral("结束日期："), to);
        connect(m_from, &QDateEdit::dateChanged, this, &TForm_Select::showMonths);
        connect(m_to, &QDateEdit::dateChanged, this, &TForm_Select::showMonths);
        // Setting up the edits has not changed a date since the signals were connected, so the
        // label needs this first call.
        showMonths();
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Guarded([this] { PressOK(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

void TForm_Select::showMonths()
{
    if (m_months) m_months->setText(QString::number(Sms::WholeMonths(m_from->date(), m_to->date())) + QStringLiteral("个月"));
}

void TForm_Select::PressOK()
{
    FromDate = m_from->date();
    ToDate = m_to->date();
    // Cleared first, so that no code from an earlier press is handed back when the item is
    // missing.
    ItemCode.clear();
    if (m_mode == 1) {
        if (m_items->currentIndex() >= 0) ItemCode = m_items->currentData().toString();
        // Only a notice: accept() still follows, and the caller gets an empty ItemCode.
        if (ItemCode.isEmpty()) ShowInfo(QStringLiteral("服务项目为空"));
    }
    accept();
}
