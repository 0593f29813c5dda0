/*
 * Shows the beds of a chosen room and the hand tags on two tabs, each a SpotList with its own
 * button bar. Listings come from the database, and each change of selection runs updateButtons()
 * for that kind. On the main board, opening or settling goes through choose(), which records the
 * choice and closes the dialog; the destructor then opens the cashier with it. In the two pick
 * modes pick() records the choice and closes, and no cashier is opened from here.
 */
#include "cashier/forms/Unit_CWSP_SY.h"

#include "cashier/forms/SpotList.h"
#include "catalogue/Categories.h"
#include "catalogue/forms/CategoryPane.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace BedsAndTags;

namespace {
const QString Cashier = QStringLiteral("TForm_QT_SY");

// Returns null for a text not in the list, which is also the answer while a bar has not been
// built; updateButtons() relies on that.
QAction *findButton(const QList<QAction *> &buttons, const QString &text)
{
    for (QAction *a : buttons)
        if (a->text() == text) return a;
    return nullptr;
}
} // namespace

TForm_CWSP_SY::TForm_CWSP_SY(QWidget *parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)),
      m_rooms(new CategoryPane(Categories::Room, QStringLiteral("房间"), this, false)),
      m_beds(new SpotList(Bed, SpotList::Pictures::ByState, this)),
      m_tags(new SpotList(Tag, SpotList::Pictures::ByState, this)),
      m_pick(new QPushButton(QStringLiteral("选定"), this))
{
    setWindowTitle(QStringLiteral("房间床位/手牌管理"));
    // The board only shows the rooms; they are kept in the setup window.
    for (QToolBar *bar : m_rooms->findChildren<QToolBar *>()) bar->hide();
    m_rooms->setMaximumWidth(180);
    // Room the whole bill number.
    m_beds->detailView()->header()->resizeSection(4, 150);
    m_tags->detailView()->header()->resizeSection(3, 150);

    // Builds the same six buttons for either kind and collects their actions in `into`, where
    // bedButton() and tagButton() later find them by text. The texts therefore serve as keys:
    // changing one here means changing it in setBoardMode() and updateButtons() too.
    auto makeBar = [this](Kind kind, QList<QAction *> &into) {
        auto *bar = new QToolBar(this);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        SpotList *spots = list(kind);
        const QList<std::pair<QString, std::function<void()>>> buttons{
            {QStringLiteral("开单"), [this, kind] { open(kind); }},
            {QStringLiteral("结算"), [this, kind] { settle(kind); }},
            {QStringLiteral("置为空闲"), [this, kind] { setFree(kind); }},
            {QStringLiteral("刷新"), [this, kind] { kind == Bed ? listBeds() : listTags(); }},
            {QStringLiteral("图标"), [spots] { spots->setIconView(true); }},
            {QStringLiteral("详细"), [spots] { spots->setIconView(false); }}};
        // The slot keeps its own copy of `work`, since `buttons` is gone by the time an action is
        // clicked.
        for (const auto &[text, work] : buttons)
            into << bar->addAction(text, this, [work] { Guarded(work); });
        return bar;
    };

    auto *bedPage = new QWidget(this);
    auto *bedRight = new QVBoxLayout;
    bedRight->addWidget(new QLabel(QStringLiteral("床位"), bedPage));
    bedRight->addWidget(makeBar(Bed, m_bedButtons));
    bedRight->addWidget(m_beds, 1);
    auto *bedLayout = new QHBoxLayout(bedPage);
    bedLayout->addWidget(m_rooms);
    bedLayout->addLayout(bedRight, 1);
    m_tabs->addTab(bedPage, QStringLiteral("房间床位"));

    auto *tagPage = new QWidget(this);
    auto *tagLayout = new QVBoxLayout(tagPage);
    tagLayout->addWidget(makeBar(Tag, m_tagButtons));
    tagLayout->addWidget(m_tags, 1);
    m_tabs->addTab(tagPage, QStringLiteral("手牌信息"));

    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pick, &QPushButton::clicked, this, [this] { Guarded([this] { pick(); }); });
    m_pick->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("注：双击床位或是手牌直接进入开单界面"), this));
    bottom->addStretch();
    bottom->addWidget(m_pick);
    bottom->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    connect(m_rooms, &CategoryPane::categorySelected, this, [this] { listBeds(); });
    connect(m_beds, &SpotList::selectionChanged, this, [this] { updateButtons(Bed); });
    connect(m_tags, &SpotList::selectionChanged, this, [this] { updateButtons(Tag); });
    connect(m_beds, &SpotList::activated, this, [this] { Guarded([this] { rowActivated(Bed); }); });
    connect(m_tags, &SpotList::activated, this, [this] { Guarded([this] { rowActivated(Tag); }); });

    // Runs after the connections, so the selectionChanged that ends setSpots() gives the buttons
    // their first state. The tree comes before listBeds(), which reads the selected room from it.
    m_rooms->LoadCategoryTree();
    listBeds();
    listTags();
    resize(860, 500);
}

// Only choose() sets m_chosen, so a cancelled board or a pick ends here without opening anything.
// The cashier appears when the board is destroyed, not when it is closed, so the board's owner
// must delete it for the cashier to open.
TForm_CWSP_SY::~TForm_CWSP_SY()
{
    if (!m_chosen || m_mode != BedBoard::MainBoard) return;
    // The cashier opens as the board goes, over the board's own parent.
    QWidget *owner = parentWidget();
    // The guarded work uses these copies and not the members of a window that is being destroyed.
    const BedBoard::Choice choice = m_choice;
    Guarded([owner, choice] {
        // OpenCashier, when set, takes the place of the entry below and gets the whole choice; the
        // entry gets it field by field as named properties.
        if (OpenCashier) {
            OpenCashier(owner, choice);
            return;
        }
        Entries::open(Cashier,
                      {{QStringLiteral("BoardTagName"), choice.tagName},
                       {QStringLiteral("BoardTagId"), choice.tagId},
                       {QStringLiteral("BoardBedName"), choice.bedName},
                       {QStringLiteral("BoardBedId"), choice.bedId},
                       {QStringLiteral("BoardBillNo"), choice.billNo}},
                      {}, owner);
    });
}

// Call it before the board is shown. A pick mode hides the three bill buttons of its kind and the
// other kind's tab, and nothing here shows them again. With PickTag, for example, kind is Tag, tab
// 0 (beds) is hidden and tab 1 becomes current.
void TForm_CWSP_SY::setBoardMode(int mode)
{
    m_mode = mode;
    const bool pickMode = mode == BedBoard::PickBed || mode == BedBoard::PickTag;
    m_pick->setVisible(pickMode);
    if (!pickMode) return;
    const Kind kind = mode == BedBoard::PickBed ? Bed : Tag;
    for (const QString &text : {QStringLiteral("开单"), QStringLiteral("结算"), QStringLiteral("置为空闲")})
        button(kind, text)->setVisible(false);
    m_tabs->setTabVisible(kind == Bed ? 1 : 0, false);
    m_tabs->setCurrentIndex(kind == Bed ? 0 : 1);
}

QAction *TForm_CWSP_SY::bedButton(const QString &text) const
{
    return findButton(m_bedButtons, text);
}

QAction *TForm_CWSP_SY::tagButton(const QString &text) const
{
    return findButton(m_tagButtons, text);
}

QAction *TForm_CWSP_SY::button(Kind kind, const QString &text) const
{
    return kind == Bed ? bedButton(text) : tagButton(text);
}

SpotList *TForm_CWSP_SY::list(Kind kind) const
{
    return kind == Bed ? m_beds : m_tags;
}

void TForm_CWSP_SY::updateButtons(Kind kind)
{
    QAction *open = button(kind, QStringLiteral("开单"));
    QAction *settle = button(kind, QStringLiteral("结算"));
    QAction *free = button(kind, QStringLiteral("置为空闲"));
    // One test serves all three, as makeBar() adds them in a single pass.
    if (!open) return; // still being built
    // ButtonsFor() gets the selected spot, null when no row is selected, together with the present
    // enabled states.
    const BedBoard::Buttons b =
        BedBoard::ButtonsFor(list(kind)->current(), {open->isEnabled(), settle->isEnabled(), free->isEnabled()});
    open->setEnabled(b.open);
    settle->setEnabled(b.settle);
    free->setEnabled(b.free);
}

// Has to follow each setSpots(), which replaces the items and their tips with them. Model row r
// and spots()[r] are the same spot, and the tip goes on each cell of the row.
void TForm_CWSP_SY::showTips(SpotList *spots)
{
    auto *model = qobject_cast<QStandardItemModel *>(spots->detailView()->model());
    if (!model) return;
    for (int r = 0; r < model->rowCount() && r < spots->spots().size(); ++r) {
        const QString tip = BedBoard::Tip(spots->spots()[r]);
        for (int c = 0; c < model->columnCount(); ++c)
            if (QStandardItem *item = model->item(r, c)) item->setToolTip(tip);
    }
}

void TForm_CWSP_SY::listBeds()
{
    const QString room = m_rooms->selectedCode();
    // A failed listing leaves the list as it was.
    try {
        // With no room selected the list is emptied without a query. The arguments are evaluated
        // before setSpots() starts, so a throw from LoadBeds() comes before any row is touched. It
        // is caught here because the constructor and the room selection call this without
        // Guarded().
        m_beds->setSpots(room.isEmpty() ? QList<Spot>{} : LoadBeds(DM->db(), room), Clock::now());
        showTips(m_beds);
    } catch (const std::exception &) {
    }
}

void TForm_CWSP_SY::listTags()
{
    try {
        m_tags->setSpots(LoadTags(DM->db()), Clock::now());
        showTips(m_tags);
    } catch (const std::exception &) {
    }
}

// Opening a refused spot shows the reason and keeps the board open; settling one that is not
// occupied just returns. m_chosen must be set along with m_choice, as the destructor looks at it
// first.
void TForm_CWSP_SY::choose(Kind kind, bool settleBill)
{
    const Spot *spot = list(kind)->current();
    if (!spot) return;
    if (!settleBill) {
        const QString refusal = BedBoard::RefusalToOpen(*spot);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
    } else if (spot->state != Occupied) {
        return;
    }
    m_choice = BedBoard::ChoiceFor(*spot, settleBill);
    m_chosen = true;
    accept();
}

void TForm_CWSP_SY::open(Kind kind)
{
    choose(kind, false);
}

void TForm_CWSP_SY::settle(Kind kind)
{
    choose(kind, true);
}

void TForm_CWSP_SY::setFree(Kind kind)
{
    const Spot *spot = list(kind)->current();
    if (!spot) return;
    // Copied because current() points into the list's own storage, which a refill replaces, and
    // the question stands between reading the spot and using it.
    const Spot shown = *spot;
    if (!AskYes(BedBoard::FreeQuestion(kind))) return;
    const bool freed = BedBoard::ReleaseAsShown(DM->db(), shown);
    // Listed again whether or not the release worked, and before the message, so the user reads it
    // over the present state.
    kind == Bed ? listBeds() : listTags();
    if (!freed) ShowInfo(BedBoard::ChangedText(kind));
}

void TForm_CWSP_SY::pick()
{
    const Kind kind = m_mode == BedBoard::PickTag ? Tag : Bed;
    const Spot *spot = list(kind)->current();
    if (!spot) return;
    const QString refusal = BedBoard::RefusalToOpen(*spot);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    // m_chosen stays false, which keeps the destructor from opening the cashier.
    m_choice = BedBoard::ChoiceFor(*spot, false);
    accept();
}

// In a pick mode a double click counts only on the kind being picked; on the main board it does
// the same as "开单".
void TForm_CWSP_SY::rowActivated(Kind kind)
{
    if (m_mode == BedBoard::MainBoard)
        open(kind);
    else if (m_mode == (kind == Bed ? BedBoard::PickBed : BedBoard::PickTag))
        pick();
}
