#include "staff/forms/Unit_KQXM.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TForm_KQXM_SET::TForm_KQXM_SET(const Attendance::Shift *shift, QWidget *parent)
    : QDialog(parent), m_adding(shift == nullptr), m_name(new QLineEdit(this)), m_start(new QTimeEdit(this)),
      m_end(new QTimeEdit(this)), m_fine(new QLineEdit(this)), m_mark(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("考勤班次"));
    auto label = [this](const QString &text, bool required) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (required) l->setStyleSheet(QStringLiteral("color: red;"));
        return l;
    };
    for (QTimeEdit *t : {m_start, m_end}) t->setDisplayFormat(QStringLiteral("HH:mm"));
    m_start->setTime(QTime(9, 0));
    m_end->setTime(QTime(18, 0));
    auto *validator = new QDoubleValidator(0, 1e6, 2, m_fine);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_fine->setValidator(validator);
    for (const QString &code : Attendance::ShiftCodes()) m_mark->addItem(TDM::GetShiftMark(code), code);
    m_mark->setCurrentIndex(-1);

    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("班次名称："), true), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(label(QStringLiteral("上班时间："), false), 1, 0);
    grid->addWidget(m_start, 1, 1);
    grid->addWidget(label(QStringLiteral("下班时间："), false), 2, 0);
    grid->addWidget(m_end, 2, 1);
    auto *fineRow = new QHBoxLayout;
    fineRow->addWidget(m_fine, 1);
    fineRow->addWidget(new QLabel(QStringLiteral("元"), this));
    fineRow->addWidget(new QLabel(QStringLiteral("(迟到，早退罚款)"), this));
    grid->addWidget(label(QStringLiteral("考勤罚款："), false), 3, 0);
    grid->addLayout(fineRow, 3, 1);
    grid->addWidget(label(QStringLiteral("选择标识："), true), 4, 0);
    grid->addWidget(m_mark, 4, 1);
    grid->setColumnMinimumWidth(1, 220);

    QList<QPushButton *> buttons;
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    auto *note = new QLabel(QStringLiteral("注：红色为必填项"), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    outer->addWidget(note);
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fine, &QLineEdit::editingFinished, this, [this] {
        if (m_fine->text().trimmed().isEmpty()) m_fine->setText(QStringLiteral("0"));
    });
    EnterMovesFocus::install(this);

    if (shift) {
        m_name->setText(shift->name);
        if (shift->start.isValid()) m_start->setTime(shift->start);
        if (shift->end.isValid()) m_end->setTime(shift->end);
        m_fine->setText(Rounding::Text2(shift->fine));
        m_mark->setCurrentIndex(m_mark->findData(shift->code));
        m_mark->setEnabled(false); // a shift's code is fixed once created
    } else {
        m_fine->setText(QStringLiteral("0"));
    }
}

Attendance::ShiftForm TForm_KQXM_SET::form() const
{
    return {m_name->text(), m_start->time(), m_end->time(), m_fine->text(), m_mark->currentData().toString()};
}

bool TForm_KQXM_SET::confirm()
{
    const Attendance::Refusal refusal = Attendance::CheckShift(DM->db(), form(), m_adding);
    if (!refusal.accepted()) {
        ShowInfo(refusal.message);
        (refusal.field == QLatin1String("NAME") ? static_cast<QWidget *>(m_name) : m_mark)->setFocus();
        return false;
    }
    accept();
    return true;
}
