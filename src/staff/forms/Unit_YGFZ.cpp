/*
 * Lets the user choose the group of one employee, shown with code and name that cannot be edited.
 * The constructor fills the boxes from a row of the caller's list, and confirm() puts the choice
 * into the same row of the model without saving the list. The row number is kept, so the caller
 * must not reorder or remove rows while the dialog is open.
 */
#include "staff/forms/Unit_YGFZ.h"

#include "catalogue/Categories.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Pickers.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_YGFZ::TForm_YGFZ(ListModel *model, int row, QWidget *parent)
    : QDialog(parent), m_model(model), m_row(row), m_code(new QLineEdit(this)), m_name(new QLineEdit(this)),
      m_groups(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("分组信息"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const ListRow &data = model->row(row);
    m_code->setText(data.get(QStringLiteral("BM")).toString());
    m_name->setText(data.get(QStringLiteral("NAME")).toString());
    m_code->setReadOnly(true);
    m_name->setReadOnly(true);
    Guarded([this, model] {
        // The codes are stored as strings because the search below compares with a string; a
        // numeric code would otherwise depend on how the types compare.
        for (const PickList::Item &g : Pickers::CategoryItems(model->database(), Categories::StaffGroup))
            m_groups->addItem(g.name, g.code.toString());
    });
    m_groups->setMinimumWidth(180);
    // A group that is empty or not in the list may give -1, which leaves the box without a
    // selection.
    m_groups->setCurrentIndex(m_groups->findData(data.get(QStringLiteral("YFZ")).toString()));
    form->addRow(QStringLiteral("员工工号："), m_code);
    form->addRow(QStringLiteral("员工姓名："), m_name);
    form->addRow(QStringLiteral("分组类别："), m_groups);
    outer->addLayout(form);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &TForm_YGFZ::confirm);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

// Without a selection the row keeps its group, yet the dialog still closes with OK. A group code
// that is not in the list is thus not lost by confirming.
void TForm_YGFZ::confirm()
{
    if (m_groups->currentIndex() >= 0) m_model->setValue(m_row, QStringLiteral("YFZ"), m_groups->currentData());
    accept();
}
