/*
 * Builds the grid window shared by the phone books in BASE_TEL. The book given to the constructor
 * selects the model's setup and decides whether deleting asks first; the derived window here adds
 * only a caption and a book.
 */
#include "care/forms/Unit_TEL.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

PhoneBookWindow::PhoneBookWindow(const QString &caption, PhoneBooks::Book book, QWidget *parent)
    : ListWindow(caption, parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_TEL"), this))
{
    resize(420, 460);
    Guarded([&] { PhoneBooks::SetupBook(*m_model, book); });
    grid()->setModel(m_model);
    grid()->view()->horizontalHeader()->setStretchLastSection(true);
    // Kept as a value for the delete handler, which runs when the constructor's parameter no
    // longer exists.
    const bool ask = book == PhoneBooks::Book::Phones;
    addButton(QStringLiteral("增加"), [this] {
        const int r = m_model->append();
        if (r >= 0) grid()->setCurrentRow(r, 0);
    });
    addButton(QStringLiteral("保存"), [this] {
        // Commits the open editor first, since post() can write only what the model already holds.
        grid()->commitEditor();
        if (!m_model->post() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
    });
    addButton(QStringLiteral("删除"), [this, ask] {
        const int r = grid()->currentRow();
        if (r < 0) return;
        if (ask) m_model->removeAsk(r);
        else m_model->remove(r);
    });
    addExitButton();
}

TForm_TEL::TForm_TEL(QWidget *parent)
    : PhoneBookWindow(QStringLiteral("常用电话号码设定"), PhoneBooks::Book::Phones, parent)
{
}
