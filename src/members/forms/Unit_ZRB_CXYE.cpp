/*
 * Shows a card's panel and, below it, the member's count items in a read-only grid. Both the
 * frame's looked signal and a direct lookup() end in showCounts(), which first tests the card kind
 * and then loads the list, so a refused card shows no counts.
 */
#include "members/forms/Unit_ZRB_CXYE.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "members/CardPassword.h"
#include "members/forms/CardQueryFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_HY_CXYE::TForm_HY_CXYE(QWidget *parent)
    : QDialog(parent), m_frame(new CardQueryFrame(true, this)),
      m_counts(new ListModel(DM->db(), QStringLiteral("BASE_KH_JC"), this)), m_grid(new ListGrid(this))
{
    setWindowTitle(QStringLiteral("会员卡余额/余次查询"));
    resize(680, 520);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_frame);
    outer->addWidget(new QLabel(QStringLiteral("会员计次项目："), this));
    // The columns are set up before the grid receives the model.
    CardPassword::SetupCountList(*m_counts);
    m_grid->setModel(m_counts);
    m_grid->setReadOnly(true);
    outer->addWidget(m_grid, 1);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    // The frame's own lookup runs first; the kind test and the counts follow.
    connect(m_frame, &CardQueryFrame::looked, this, [this] { Guarded([this] { showCounts(); }); });
    m_frame->setFocus();
}

QLineEdit *TForm_HY_CXYE::cardField() const
{
    return m_frame->cardField();
}

QString TForm_HY_CXYE::shownName() const
{
    return m_frame->shownName();
}

void TForm_HY_CXYE::lookup()
{
    m_frame->lookup();
    showCounts();
}

// A card of a kind that may not be queried is removed from the frame before the message appears,
// so its panel is not left visible behind it.
void TForm_HY_CXYE::showCounts()
{
    const auto &card = m_frame->card();
    if (card && !CardPassword::KindQueryable(card->kind)) {
        m_frame->clearCard();
        ShowInfo(CardPassword::KindRefusedText);
    }
    // The frame is asked again because the card may just have been cleared; without one, the load
    // runs with a null code.
    CardPassword::LoadCounts(*m_counts, m_frame->card() ? m_frame->card()->code : QString());
}
