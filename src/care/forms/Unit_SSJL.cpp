/*
 * Finds the XS_MT rows of one customer by the text in the box and writes corrections and deletions
 * back through one ListModel. Typed text is cleaned on each edit, then Enter or the query button
 * runs the search, which refills the same model. Saving and deleting first move the focus to the
 * grid view, so that a cell editor still open hands over its text.
 */
#include "care/forms/Unit_SSJL.h"

#include "care/BodyRecords.h"
#include "care/CustomerRecords.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm_SSJL::TForm_SSJL(QWidget *parent) : ListWindow(QStringLiteral("美体记录"), parent)
{
    addButton(QStringLiteral("保存"), [this] { saveRows(); });
    addButton(QStringLiteral("删除"), [this] { deleteRow(); });
    addExitButton();

    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("请刷卡或录入卡号或手机号："), this));
    m_value = new QLineEdit(this);
    find->addWidget(m_value, 1);
    auto *button = Inputs::Button(QStringLiteral("查询"), this);
    find->addWidget(button);
    find->addStretch();
    gridColumn()->insertLayout(0, find);
    connect(button, &QPushButton::clicked, this, &TForm_SSJL::query);
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText does not emit textEdited, so putting in the cleaned text cannot call this
        // handler again.
        const QString clean = CustomerRecords::CleanInput(t);
        if (clean != t) m_value->setText(clean);
    });
    m_value->installEventFilter(this);

    m_model = new ListModel(DM->db(), QStringLiteral("XS_MT"), this);
    BodyRecords::SetupBodyList(*m_model);
    grid()->setModel(m_model);
    resize(820, 480);
}

void TForm_SSJL::query()
{
    // The text is read before the box is emptied for the next card, and the message comes last,
    // when the grid already shows the outcome.
    const QString message = BodyRecords::FindBodyRecords(*m_model, m_value->text());
    m_value->clear();
    if (m_model->rowCountLoaded() > 0) grid()->setCurrentRow(0);
    if (!message.isEmpty()) ShowInfo(message);
}

void TForm_SSJL::saveRows()
{
    grid()->view()->setFocus(); // closes an open cell editor first
    m_model->save();
}

void TForm_SSJL::deleteRow()
{
    const int r = grid()->currentRow();
    if (r < 0) return;
    grid()->view()->setFocus();
    // The deletion is written at once, with the edits pending beside it.
    if (m_model->removeAsk(r)) m_model->save();
}

bool TForm_SSJL::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_value && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true ends the key press here: Enter starts one search and is not passed on to
        // the box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            query();
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
