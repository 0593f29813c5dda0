/*
 * Edits one number of points as text with two decimals. The text is written, checked and read back
 * by the rules of the C locale, so the decimal point means the same in all three steps whatever
 * the system's settings.
 */
#include "care/forms/Unit_XGJF.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TForm_XGJF::TForm_XGJF(double points, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改积分"));
    setMinimumWidth(280);
    auto *outer = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("积分："), this);
    m_box = new QLineEdit(QString::number(points, 'f', 2), this);
    auto *validator = new QDoubleValidator(-99999999, 99999999, 2, m_box);
    // Standard notation refuses exponents such as 1e5.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_box->setValidator(validator);
    m_box->setMinimumWidth(160);
    label->setBuddy(m_box);
    line->addWidget(label);
    line->addWidget(m_box);
    outer->addLayout(line);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    // Only an accepted number closes the dialog with OK.
    connect(ok, &QPushButton::clicked, this, [this] {
        // An empty box or a lone minus sign is not acceptable input, and the dialog then stays
        // open.
        if (m_box->hasAcceptableInput()) accept();
    });
}

double TForm_XGJF::points() const
{
    // A value of 12.5 given to the constructor is shown as 12.50 and comes back as 12.5. An empty
    // text would give 0, so the result counts only after OK.
    return m_box->text().toDouble();
}
