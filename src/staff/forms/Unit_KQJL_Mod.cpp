#include "staff/forms/Unit_KQJL_Mod.h"

#include "core/DateUtil.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
void fill(QComboBox *box, const PickList &list, const QVariant &current)
{
    for (const PickList::Item &item : list.items()) box->addItem(item.name, item.code);
    box->setCurrentIndex(box->findData(current.toString()));
}

// Whether a stored value and a chosen code differ.
bool differs(const QVariant &stored, const QVariant &chosen)
{
    return stored.isNull() != chosen.isNull() || stored.toString() != chosen.toString();
}
} // namespace

TForm_KQJL_MOD::TForm_KQJL_MOD(ListModel *model, int row, const AttendanceRecords::Lookups &lookups,
                               QWidget *parent)
    : QDialog(parent), m_model(model), m_row(row), m_employee(new QLineEdit(this)), m_shift(new QComboBox(this)),
      m_inOut(new QComboBox(this)), m_time(new QDateTimeEdit(this)), m_result(new QComboBox(this)),
      m_fine(new QLineEdit(this)), m_type(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("修改考勤记录"));
    m_employee->setReadOnly(true);
    m_employee->setText(lookups.employees->nameOf(model->value(row, QStringLiteral("YBM"))));
    fill(m_shift, *lookups.kinds, model->value(row, QStringLiteral("BC")));
    fill(m_inOut, *lookups.inOut, model->value(row, QStringLiteral("SXB")));
    fill(m_result, *lookups.results, model->value(row, QStringLiteral("CDZT")));
    fill(m_type, *lookups.punchTypes, model->value(row, QStringLiteral("QKTYPE")));
    m_time->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    m_time->setCalendarPopup(true);
    m_time->setDateTime(DateUtil::Parse(model->value(row, QStringLiteral("WDATE"))));
    auto *validator = new QDoubleValidator(-1e7, 1e7, 2, m_fine);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_fine->setValidator(validator);
    const QVariant fine = model->value(row, QStringLiteral("FKM"));
    m_fine->setText(Rounding::NumberEditText(fine));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("考勤员工："), m_employee);
    form->addRow(QStringLiteral("考勤班次："), m_shift);
    form->addRow(QStringLiteral("进出店："), m_inOut);
    form->addRow(QStringLiteral("打卡时间："), m_time);
    form->addRow(QStringLiteral("考勤结果："), m_result);
    form->addRow(QStringLiteral("罚款："), m_fine);
    form->addRow(QStringLiteral("打卡类型："), m_type);
    QList<QPushButton *> buttons;
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
    setMinimumWidth(320);
}

void TForm_KQJL_MOD::apply()
{
    const auto set = [this](const QString &field, const QVariant &value) {
        if (differs(m_model->value(m_row, field), value)) m_model->setValue(m_row, field, value);
    };
    for (const auto &[field, box] : {std::pair{QStringLiteral("BC"), m_shift}, std::pair{QStringLiteral("SXB"), m_inOut},
                                     std::pair{QStringLiteral("CDZT"), m_result},
                                     std::pair{QStringLiteral("QKTYPE"), m_type}})
        if (box->currentIndex() >= 0) set(field, box->currentData());
    const QString when = DateUtil::ToDb(m_time->dateTime());
    const QString minute = QStringLiteral("yyyyMMddHHmm");
    if (DateUtil::Parse(m_model->value(m_row, QStringLiteral("WDATE"))).toString(minute) !=
        m_time->dateTime().toString(minute))
        m_model->setValue(m_row, QStringLiteral("WDATE"), when);
    const QString fine = m_fine->text().trimmed();
    const QVariant stored = m_model->value(m_row, QStringLiteral("FKM"));
    if (fine.isEmpty()) {
        if (!stored.isNull()) m_model->setValue(m_row, QStringLiteral("FKM"), QVariant());
    } else if (stored.isNull() || qRound64(stored.toDouble() * 100) != qRound64(fine.toDouble() * 100)) {
        m_model->setValue(m_row, QStringLiteral("FKM"), fine.toDouble());
    }
}

void TForm_KQJL_MOD::done(int result)
{
    apply();
    QDialog::done(result);
}
