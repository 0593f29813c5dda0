/*
 * Builds the supplier dialog from the field list in Suppliers::DialogBoxes, one label and line
 * edit per entry, filled from the given row of the caller's ListModel. Each edit is kept in
 * m_boxes under its field name, and that map is how the later steps find a box. Nothing typed
 * reaches the model until confirm runs: it checks the texts, copies every box into the row, saves,
 * and only then accepts. The caller can therefore read an Accepted result as "the row was written"
 * and any other result as "pending changes may be left to drop".
 */
#include "catalogue/forms/Unit_CJ.h"

#include "catalogue/Suppliers.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/forms/Keyboard.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The model is borrowed, not owned, and both it and the row index must stay valid while the dialog
// is open, because confirm looks the row up again.
TForm_CJ::TForm_CJ(ListModel *model, int row, QWidget *parent) : QDialog(parent), m_model(model), m_row(row)
{
    setWindowTitle(QStringLiteral("采购商信息"));
    auto *outer = new QVBoxLayout(this);
    auto *band = new QLabel(QStringLiteral("采购商档案"), this);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:6px;"));
    outer->addWidget(band);

    // The boxes are made in the order Enter walks through them; name, contact
    // and phone on their own lines, the address and remark across the dialog.
    auto *grid = new QGridLayout;
    const ListRow &data = model->row(row);
    int line = 0;
    for (const Suppliers::Box &b : Suppliers::DialogBoxes()) {
        auto *label = new QLabel(b.label, this);
        if (b.required) label->setStyleSheet(QStringLiteral("color:red;"));
        auto *edit = new QLineEdit(data.get(b.field).toString(), this);
        edit->setMinimumWidth(320);
        label->setBuddy(edit);
        grid->addWidget(label, line, 0);
        grid->addWidget(edit, line, 1);
        ++line;
        m_boxes.insert(b.field, edit);
    }
    outer->addLayout(grid);
    auto *note = new QLabel(QStringLiteral("注：红色为必填项"), this);
    note->setStyleSheet(QStringLiteral("color:red;"));
    outer->addWidget(note);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *exit = buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    // An auto-default button would answer Enter from a line edit, while here Enter is meant to
    // move from box to box.
    ok->setAutoDefault(false);
    exit->setAutoDefault(false);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TForm_CJ::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

// Puts the cursor in the NAME box each time the dialog is shown. The result of edit is used
// without a null check, so DialogBoxes has to keep a NAME entry; confirm relies on NAME and TEL in
// the same way.
void TForm_CJ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edit(QStringLiteral("NAME"))->setFocus();
}

void TForm_CJ::confirm()
{
    Guarded([this] {
        const ListRow &row = m_model->row(m_row);
        const CatalogueItems::Refusal refusal =
            Suppliers::Check(m_model->database(), row.get(QStringLiteral("ID")), row.get(QStringLiteral("BM")).toString(),
                             edit(QStringLiteral("NAME"))->text(), edit(QStringLiteral("TEL"))->text());
        // The check comes before any setValue, so a refused entry leaves the row in the model
        // untouched.
        if (!refusal.accepted()) {
            ShowInfo(refusal.message);
            // A refusal may name a field that has no box here; then only the message is shown.
            if (QLineEdit *box = edit(refusal.field)) box->setFocus();
            return;
        }
        // The hash gives the boxes in no fixed order, which does not matter since each one writes
        // only its own field. With an empty box, a stored NULL is written back as NULL and a
        // stored "" as "", but a stored "abc" becomes "". Any other text is written as a string.
        for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
            const QString text = it.value()->text();
            // A box left empty keeps an empty field empty.
            const QVariant stored = row.get(it.key());
            m_model->setValue(m_row, it.key(),
                              text.isEmpty() && (stored.isNull() || stored.toString().isEmpty()) ? stored : QVariant(text));
        }
        if (!m_model->save()) return; // refused or failed (message shown): nothing typed is lost
        accept();
    });
}
