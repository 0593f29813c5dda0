/*
 * Lets the user pick one card from a list read from the database. The caller sets CardNo first;
 * showing the dialog then loads the cards for that number, and choosing replaces CardNo with the
 * number from the current row and accepts. The button, an activated row and Enter all end in the
 * same method, while cancelling leaves CardNo alone.
 */
#include "cashier/forms/Unit_SelKH.h"

#include "cashier/MemberViews.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_SELKH::TForm_SELKH(QWidget *parent)
    : QDialog(parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this)), m_grid(new ListGrid(this))
{
    setWindowTitle(QStringLiteral("选择卡"));
    resize(660, 320);
    auto *outer = new QVBoxLayout(this);
    MemberViews::SetupCardChoice(*m_model);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // After the grid's own filter, so Enter chooses instead of moving on.
    m_grid->view()->installEventFilter(this);
    outer->addWidget(m_grid, 1);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("选择"), QStringLiteral("取消")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &TForm_SELKH::choose);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ListGrid::rowActivated, this, [this](int) { choose(); });
}

void TForm_SELKH::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading waits for the first show because CardNo is not yet set during construction.
    if (!m_prepared) Guarded([this] { prepare(); });
}

bool TForm_SELKH::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // The filter installed last runs first, and returning true ends the key press here,
            // before the grid can act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_SELKH::prepare()
{
    // Set before loading, so a load that throws is not repeated at the next show.
    m_prepared = true;
    MemberViews::LoadCardChoice(*m_model, CardNo);
    if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 0);
    m_grid->view()->setFocus();
}

void TForm_SELKH::choose()
{
    CardNo = MemberViews::ChosenCardNo(*m_model, m_grid->currentRow(), CardNo);
    accept();
}
