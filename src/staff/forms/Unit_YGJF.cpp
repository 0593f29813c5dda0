/*
 * Edits one reward or penalty entry: employee, type, house rule, amount, date and explanation. The
 * constructor connects the signals before it loads the row, so setting the stored type also fills
 * the rule list through chooseType(). A chosen rule only prefills the explanation and the amount;
 * the rule itself is not written to the row. confirm() checks the boxes, copies them into the
 * model row and accepts, leaving the saving to the caller.
 */
#include "staff/forms/Unit_YGJF.h"

#include "core/Clock.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "staff/Rewards.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_YGJF::TForm_YGJF(ListModel *model, int row, QWidget *parent)
    : QDialog(parent), m_model(model), m_row(row), m_employee(new QComboBox(this)),
      m_pick(Inputs::Button(QStringLiteral("..."), this)), m_type(new QComboBox(this)), m_rule(new QComboBox(this)),
      m_amount(new QLineEdit(this)), m_date(Inputs::DateBox(this)), m_text(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("员工奖罚设置"));
    m_pick->setMinimumWidth(30);
    m_pick->setMaximumWidth(36);
    auto *grid = new QGridLayout;
    int line = 0;
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto *employeeRow = new QHBoxLayout;
    employeeRow->addWidget(m_employee, 1);
    employeeRow->addWidget(m_pick);
    grid->addWidget(label(QStringLiteral("员工姓名：")), line, 0);
    grid->addLayout(employeeRow, line++, 1);
    grid->addWidget(label(QStringLiteral("奖罚类型：")), line, 0);
    grid->addWidget(m_type, line++, 1);
    grid->addWidget(label(QStringLiteral("店规：")), line, 0);
    grid->addWidget(m_rule, line++, 1);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("元"), this));
    grid->addWidget(label(QStringLiteral("奖罚金额：")), line, 0);
    grid->addLayout(amountRow, line++, 1);
    grid->addWidget(label(QStringLiteral("奖罚日期：")), line, 0);
    grid->addWidget(m_date, line++, 1);
    grid->addWidget(label(QStringLiteral("奖罚说明：")), line, 0);
    grid->addWidget(m_text, line++, 1);
    grid->setColumnMinimumWidth(1, 260);

    QList<QPushButton *> buttons;
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addSpacing(8);
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);

    // Amounts are entered positive for both kinds.
    auto *validator = new QDoubleValidator(0, 1e9, 2, m_amount);
    // Standard notation keeps out entries such as "1e5", and the C locale fixes the decimal sign
    // as a point whatever the system setting.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_amount->setValidator(validator);
    // setText() does not raise editingFinished, so rewriting the text here cannot call itself
    // again.
    connect(m_amount, &QLineEdit::editingFinished, this,
            [this] { m_amount->setText(Rewards::LeftAmountText(m_amount->text())); });

    m_pick->setVisible(DM->PickStaffByPosition != QLatin1String("0"));
    connect(m_pick, &QPushButton::clicked, this, [this] { Guarded([this] { pickEmployee(); }); });

    m_type->addItem(QStringLiteral("奖励"), Rewards::Reward);
    m_type->addItem(QStringLiteral("罚款"), Rewards::Penalty);
    // Adding the first item selects it, so the choice is taken back to none. This happens before
    // the connect below, so chooseType() does not run for it.
    m_type->setCurrentIndex(-1);
    // Fires for changes made by code too, which the loading below relies on to fill the rules.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) { Guarded([this, i] { chooseType(i); }); });
    // activated fires only when the user picks an entry. Filling or clearing the rule list
    // therefore does not overwrite the explanation and amount loaded from the row.
    connect(m_rule, &QComboBox::activated, this, [this](int i) { chooseRule(i); });

    // A failure to fill the boxes leaves them as far as they got.
    Guarded([this] {
        // The blank entry must stay at index 0, because selectEmployee() falls back to that index.
        m_employee->addItem(QString(), QString());
        for (const PickList::Item &item : Pickers::EmployeeItems(DM->db(), true))
            m_employee->addItem(Rewards::EmployeeBoxText(item), item.code);
        // With no such row the boxes stay as they are: blank employee, no type.
        if (m_row < 0 || m_row >= m_model->rowCount()) return;
        selectEmployee(m_model->value(m_row, QStringLiteral("YG_BM")).toString());
        // An unknown type gives -1 from findData(), which leaves the type unchosen and the rule
        // list empty.
        m_type->setCurrentIndex(m_type->findData(m_model->value(m_row, QStringLiteral("JF_TYPE")).toString()));
        const QVariant money = m_model->value(m_row, QStringLiteral("JF_MONEY"));
        m_amount->setText(money.isNull() ? QStringLiteral("0") : Rounding::Text2(money.toDouble()));
        m_date->setDate(Rewards::EntryDate(m_model->value(m_row, QStringLiteral("MDATE")), Clock::today()));
        m_text->setText(m_model->value(m_row, QStringLiteral("SM")).toString());
    });
}

// Looks first among the employees already in the box and reads the wider list only when that
// fails. For a code "031" of someone who has left, findData() gives -1, the wider list supplies
// the entry, and the second findData() finds it. A code found nowhere selects the blank entry.
void TForm_YGJF::selectEmployee(const QString &code)
{
    if (code.isEmpty()) {
        m_employee->setCurrentIndex(0);
        return;
    }
    int i = m_employee->findData(code);
    if (i < 0) {
        // An employee no longer in service keeps his entry.
        for (const PickList::Item &item : Pickers::EmployeeItems(DM->db(), false))
            if (item.code.toString() == code) m_employee->addItem(Rewards::EmployeeBoxText(item), code);
        i = m_employee->findData(code);
    }
    m_employee->setCurrentIndex(qMax(i, 0));
}

void TForm_YGJF::chooseType(int index)
{
    // Cleared before the index is tested, so that going back to no type also removes the old
    // type's rules.
    m_rule->clear();
    if (index < 0) return;
    // The rule's money travels as item data, where chooseRule() reads it.
    for (const Rewards::Rule &rule : Rewards::RulesOfType(DM->db(), m_type->itemData(index).toString()))
        m_rule->addItem(rule.text, rule.money);
    // The box selects its first item by itself when filled; -1 makes it plain that no rule has
    // been chosen yet.
    m_rule->setCurrentIndex(-1);
}

// Replaces whatever explanation and amount were there with those of the rule. Both can still be
// edited afterwards.
void TForm_YGJF::chooseRule(int index)
{
    if (index < 0) return;
    m_text->setText(m_rule->itemText(index));
    m_amount->setText(Rounding::Text2(m_rule->itemData(index).toDouble()));
}

// Closing the picker without a result keeps the current employee. A result with no codes makes
// value(0) an empty string, which selects the blank entry.
void TForm_YGJF::pickEmployee()
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"),
                                      {{QStringLiteral("ShowPositionFilter"), 1}, {QStringLiteral("MultiSelect"), 0}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    const QStringList codes = result->value(QStringLiteral("SelectedCodes")).toStringList();
    selectEmployee(codes.value(0));
}

// Returns false and keeps the dialog open on a refusal, true once it has accepted. A type left at
// -1 has no data and so reaches the check as an empty string.
bool TForm_YGJF::confirm()
{
    const Rewards::EntryForm form{m_employee->currentData().toString(), m_type->currentData().toString(),
                                  m_amount->text()};
    const QString refusal = Rewards::CheckEntry(form);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    // The row changes only from here on, after the check has passed, so a refused entry leaves it
    // as it was.
    m_model->setValue(m_row, QStringLiteral("YG_BM"), form.employee);
    m_model->setValue(m_row, QStringLiteral("JF_TYPE"), form.type);
    m_model->setValue(m_row, QStringLiteral("JF_MONEY"), Rewards::AmountValue(form.amount));
    m_model->setValue(m_row, QStringLiteral("MDATE"), DateUtil::ToDb(m_date->date()));
    m_model->setValue(m_row, QStringLiteral("SM"), m_text->text());
    accept();
    return true;
}
