/*
 * Edits three kinds of follow-up rules through one model and one grid, which showPage() sets up
 * again for each chosen tab. The tab index drives everything: it gives the kind, and the kind
 * decides the pick items, the model's setup and the rows loaded. Adding and cancelling work on the
 * model alone, while saveAll(), which deleteRule() also calls, saves it and reloads the page.
 */
#include "care/forms/Unit_HFSet.h"

#include "care/FollowUps.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QTabBar>

TForm_HFSET::TForm_HFSET(QWidget *parent)
    : ListWindow(QStringLiteral("回访提醒设置"), parent), m_model(new ListModel(DM->db(), QStringLiteral("HF_SET"), this)),
      m_pages(new QTabBar(this)), m_items(std::make_shared<PickList>())
{
    resize(560, 420);
    auto *heading = new QLabel(QStringLiteral("顾客回访提醒设置"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    gridColumn()->insertWidget(0, heading);
    m_pages->addTab(QStringLiteral("购买服务"));
    m_pages->addTab(QStringLiteral("购买产品"));
    m_pages->addTab(QStringLiteral("消费合计"));
    m_pages->setExpanding(false);
    gridColumn()->insertWidget(1, m_pages, 0, Qt::AlignLeft);
    grid()->setModel(m_model);

    addButton(QStringLiteral("添加"), [this] { addRule(); });
    addButton(QStringLiteral("取消"), [this] { cancelAll(); });
    addButton(QStringLiteral("删除"), [this] { deleteRule(); });
    addButton(QStringLiteral("保存"), [this] { saveAll(); });
    addExitButton();
    connect(m_pages, &QTabBar::currentChanged, this, [this](int index) { Guarded([this, index] { showPage(index); }); });
    // canAdd() depends on the row count of the bill page, so every insertion, removal and reset
    // must set the buttons again.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, [this] { enableButtons(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { enableButtons(); });
    // The first tab became current when it was added, before the signal was connected, so its page
    // is loaded here.
    Guarded([this] { showPage(0); });
}

// Tabs 0, 1 and 2 stand for kinds 1, 2 and 3, so the order of the addTab() calls must not change
// on its own.
int TForm_HFSET::kind() const
{
    return m_pages->currentIndex() + 1;
}

void TForm_HFSET::showPage(int index)
{
    const int k = index + 1;
    m_items->setItems(k == FollowUps::BillKind ? QList<PickList::Item>{} : FollowUps::RuleItems(DM->db(), k));
    FollowUps::SetupRules(*m_model, k, m_items);
    grid()->setModel(m_model);
    FollowUps::LoadRules(*m_model, k);
    enableButtons();
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

bool TForm_HFSET::canAdd() const
{
    // The bill total has one rule, edited in place; a shop without it (a
    // database initialised since) may add it once.
    return kind() != FollowUps::BillKind || m_model->rowCount() == 0;
}

void TForm_HFSET::enableButtons()
{
    button(QStringLiteral("添加"))->setEnabled(canAdd());
    button(QStringLiteral("删除"))->setEnabled(kind() != FollowUps::BillKind);
}

void TForm_HFSET::addRule()
{
    if (!canAdd()) return;
    const int r = m_model->append();
    if (r >= 0) grid()->setCurrentRow(r, 0);
}

void TForm_HFSET::cancelAll()
{
    // Taking the focus closes a cell editor that is still open, so its text is in the model before
    // the cancel.
    grid()->view()->setFocus();
    m_model->cancel();
}

void TForm_HFSET::deleteRule()
{
    if (kind() == FollowUps::BillKind) return;
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // This saves the whole page, so other unsaved changes are written together with the deletion.
    if (m_model->removeAsk(r)) saveAll();
}

void TForm_HFSET::saveAll()
{
    grid()->view()->setFocus();
    // After a refusal the page is not reloaded, which would drop the entries. The cursor goes to
    // the refused row if the model names one.
    if (!m_model->save()) {
        if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
        return;
    }
    showPage(m_pages->currentIndex());
}
