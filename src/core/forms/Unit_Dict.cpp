/*
 * Edits the dictionary entries of one kind at a time, with a single ListModel that is reloaded for
 * each newly chosen kind. A change of kind first posts the row in edit, and m_current holds the
 * last kind accepted, to which the list returns when the post is refused.
 */
#include "core/forms/Unit_Dict.h"

#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TForm_DICT::TForm_DICT(QWidget *parent)
    : ListWindow(QStringLiteral("数据字典维护"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_DICT"), this)),
      m_kinds(new QListWidget(this))
{
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("字典类别："), left));
    leftLayout->addWidget(m_kinds);
    left->setFixedWidth(160);
    setLeftPane(left);
    gridColumn()->insertWidget(0, new QLabel(QStringLiteral("项目列表："), this));

    // At least one kind is required, since the first is taken without a check.
    m_kindList = Dictionary::KindsFor(DM->TradeVariant);
    for (const Dictionary::Kind &k : m_kindList) m_kinds->addItem(k.name);
    Dictionary::SetupKindList(*m_model, m_kindList.first().dlb);
    grid()->setModel(m_model);

    addButton(QStringLiteral("增加"), [this] {
        const int r = m_model->append();
        if (r >= 0) grid()->setCurrentRow(r, 1);
    });
    addButton(QStringLiteral("取消"), [this] { m_model->cancel(); });
    addButton(QStringLiteral("删除"), [this] { m_model->removeAsk(grid()->currentRow()); });
    addButton(QStringLiteral("保存"), [this] {
        if (!m_model->post() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
    });
    addExitButton();

    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row == m_current) return;
        if (!chooseKind(row)) {
            // Signals are blocked so that putting the old row back does not run this handler
            // again.
            const QSignalBlocker block(m_kinds);
            m_kinds->setCurrentRow(m_current);
        }
    });
    // Set before the row, so that the handler sees no change and neither posts nor loads.
    m_current = 0;
    m_kinds->setCurrentRow(0);
}

bool TForm_DICT::chooseKind(int index)
{
    if (index < 0 || index >= m_kindList.size()) return false;
    // Posting comes before the reload, which would otherwise replace the rows while an edit is
    // pending.
    if (!m_model->post()) return false;
    m_current = index;
    if (m_kinds->currentRow() != index) {
        const QSignalBlocker block(m_kinds);
        m_kinds->setCurrentRow(index);
    }
    Dictionary::Load(*m_model, m_kindList[index].dlb);
    return true;
}
