/*
 * Lets the user maintain rooms with their beds on one page and hand tags on another. A toolbar
 * button or an activated entry starts a handler, which takes the selected spot, asks for a number
 * or a yes where needed, writes through BedsAndTags and reloads the list from the database. The
 * bed list follows the room selected in the pane, while the tag list is loaded without a room.
 * Selection changes in either list set which buttons can be pressed.
 */
#include "cashier/forms/Unit_SP_Set.h"

#include "cashier/BedsAndTags.h"
#include "cashier/forms/SpotList.h"
#include "cashier/forms/Unit_SP_BM.h"
#include "catalogue/Categories.h"
#include "catalogue/forms/CategoryPane.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The visible text is the key: the first match wins and an unknown text gives null. A caption
// changed in the constructor must therefore be changed in updateButtons too.
QAction *findButton(const QList<QAction *> &buttons, const QString &text)
{
    for (QAction *a : buttons)
        if (a->text() == text) return a;
    return nullptr;
}
} // namespace

TForm_SP_Set::TForm_SP_Set(QWidget *parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)),
      m_rooms(new CategoryPane(Categories::Room, QStringLiteral("房间"), this, false)),
      m_beds(new SpotList(BedsAndTags::Bed, SpotList::Pictures::ByState, this)),
      m_tags(new SpotList(BedsAndTags::Tag, SpotList::Pictures::TagsAlwaysFree, this))
{
    setWindowTitle(QStringLiteral("房间床位/手牌设置"));
    // The database is looked up when the hook runs, not when it is set here.
    m_rooms->removeHook = [](const QString &code) { BedsAndTags::RemoveRoom(DM->db(), code); };

    // Builds a bar and records its actions in the given list, in the order of the pairs. Each
    // action keeps its own copy of the work function, because the pairs are gone once the call
    // ends.
    auto makeBar = [this](QList<QAction *> &into, const QList<std::pair<QString, std::function<void()>>> &buttons) {
        auto *bar = new QToolBar(this);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const auto &[text, work] : buttons)
            into << bar->addAction(text, this, [work] { Guarded(work); });
        return bar;
    };

    // Rooms and beds.
    auto *bedPage = new QWidget(this);
    auto *bedRight = new QVBoxLayout;
    bedRight->addWidget(new QLabel(QStringLiteral("床位"), bedPage));
    bedRight->addWidget(makeBar(m_bedButtons, {{QStringLiteral("增加"), [this] { addBed(); }},
                                               {QStringLiteral("删除"), [this] { deleteBed(); }},
                                               {QStringLiteral("修改"), [this] { renameBed(); }},
                                               {QStringLiteral("刷新"), [this] { listBeds(); }},
                                               {QStringLiteral("图标"), [this] { m_beds->setIconView(true); }},
                                               {QStringLiteral("详细"), [this] { m_beds->setIconView(false); }},
                                               {QStringLiteral("置空闲"), [this] { setBedFree(); }}}));
    bedRight->addWidget(m_beds, 1);
    auto *bedLayout = new QHBoxLayout(bedPage);
    bedLayout->addWidget(m_rooms);
    bedLayout->addLayout(bedRight, 1);
    m_tabs->addTab(bedPage, QStringLiteral("房间床位"));

    // Hand tags.
    auto *tagPage = new QWidget(this);
    auto *tagLayout = new QVBoxLayout(tagPage);
    tagLayout->addWidget(makeBar(m_tagButtons, {{QStringLiteral("增加"), [this] { addTag(); }},
                                                {QStringLiteral("删除"), [this] { deleteTag(); }},
                                                {QStringLiteral("修改"), [this] { renameTag(); }},
                                                {QStringLiteral("刷新"), [this] { listTags(); }},
                                                {QStringLiteral("图标"), [this] { m_tags->setIconView(true); }},
                                                {QStringLiteral("详细"), [this] { m_tags->setIconView(false); }}}));
    tagLayout->addWidget(m_tags, 1);
    m_tabs->addTab(tagPage, QStringLiteral("手牌信息"));

    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    // The beds shown depend on the selected room, so they are reloaded when another room is
    // selected and when the rooms themselves change.
    connect(m_rooms, &CategoryPane::categorySelected, this, [this] { listBeds(); });
    connect(m_rooms, &CategoryPane::categoriesChanged, this, [this] { listBeds(); });
    // updateButtons uses the delete and rename buttons of both bars, so the bars are built before
    // a selection signal can reach it.
    connect(m_beds, &SpotList::selectionChanged, this, &TForm_SP_Set::updateButtons);
    connect(m_tags, &SpotList::selectionChanged, this, &TForm_SP_Set::updateButtons);
    connect(m_beds, &SpotList::activated, this, [this] { Guarded([this] { renameBed(); }); });
    connect(m_tags, &SpotList::activated, this, [this] { Guarded([this] { renameTag(); }); });

    // Loading follows the connects so that a signal sent by the pane while it fills reaches
    // listBeds. The tags do not hang on a room and are listed directly.
    m_rooms->LoadCategoryTree();
    listTags();
    resize(840, 480);
}

QAction *TForm_SP_Set::bedButton(const QString &text) const
{
    return findButton(m_bedButtons, text);
}

QAction *TForm_SP_Set::tagButton(const QString &text) const
{
    return findButton(m_tagButtons, text);
}

// Both pages are updated whichever list sent the signal. Only delete and rename follow the
// selection; setBedFree checks for a selected bed itself.
void TForm_SP_Set::updateButtons()
{
    const bool bed = m_beds->current() != nullptr;
    bedButton(QStringLiteral("删除"))->setEnabled(bed);
    bedButton(QStringLiteral("修改"))->setEnabled(bed);
    const bool tag = m_tags->current() != nullptr;
    tagButton(QStringLiteral("删除"))->setEnabled(tag);
    tagButton(QStringLiteral("修改"))->setEnabled(tag);
}

void TForm_SP_Set::listBeds()
{
    const QString room = m_rooms->selectedCode();
    // A failed listing leaves the list as it was.
    try {
        // Without a selected room the list is emptied and no query is made. The beds are loaded as
        // an argument, so a failing query throws before setSpots is entered.
        m_beds->setSpots(room.isEmpty() ? QList<BedsAndTags::Spot>{} : BedsAndTags::LoadBeds(DM->db(), room),
                         Clock::now());
    } catch (const std::exception &) {
    }
}

void TForm_SP_Set::listTags()
{
    try {
        m_tags->setSpots(BedsAndTags::LoadTags(DM->db()), Clock::now());
    } catch (const std::exception &) {
    }
}

// The number goes in as the preset and comes back as the answer; cancelling the built-in prompt
// leaves it untouched. A function set in AskNumber replaces that prompt completely, including its
// check for an empty number.
bool TForm_SP_Set::askNumber(bool tags, QString &number)
{
    if (AskNumber) return AskNumber(this, tags, number);
    TForm_SP_BM prompt(this);
    prompt.setTagMode(tags);
    prompt.setNumber(number);
    if (prompt.exec() != QDialog::Accepted) return false;
    number = prompt.number();
    return true;
}

void TForm_SP_Set::addBed()
{
    const QString room = m_rooms->selectedCode();
    if (room.isEmpty()) return;
    QString number;
    if (!askNumber(false, number)) return;
    const QString message = BedsAndTags::AddBed(DM->db(), room, number);
    // A refusal comes back as text. The prompt has already closed by then, so the user has to
    // start again with the add button, and the list needs no reload.
    if (!message.isEmpty()) {
        ShowInfo(message);
        return;
    }
    listBeds();
}

void TForm_SP_Set::addTag()
{
    QString number;
    if (!askNumber(true, number)) return;
    // The selected room is passed along but, unlike in addBed, it may be empty: there is no room
    // check before the prompt.
    const QString message = BedsAndTags::AddTag(DM->db(), m_rooms->selectedCode(), number);
    if (!message.isEmpty()) {
        ShowInfo(message);
        return;
    }
    listTags();
}

void TForm_SP_Set::renameBed()
{
    const BedsAndTags::Spot *bed = m_beds->current();
    if (m_rooms->selectedCode().isEmpty() || !bed) return;
    // The id and name are copied before the prompt opens. The spot belongs to the list, and a
    // reload while the prompt runs could leave the pointer stale.
    const qint64 id = bed->id;
    QString name = bed->name;
    if (!askNumber(false, name)) return;
    // Accepting the name unchanged still goes through Rename and a reload.
    BedsAndTags::Rename(DM->db(), id, name);
    listBeds();
}

void TForm_SP_Set::renameTag()
{
    // A tag needs no selected room here, unlike a bed in renameBed.
    const BedsAndTags::Spot *tag = m_tags->current();
    if (!tag) return;
    const qint64 id = tag->id;
    QString name = tag->name;
    if (!askNumber(true, name)) return;
    BedsAndTags::Rename(DM->db(), id, name);
    listTags();
}

void TForm_SP_Set::deleteBed()
{
    const BedsAndTags::Spot *bed = m_beds->current();
    if (!bed) return;
    // Only the id is needed after the question, so it is copied and the pointer is not used again.
    const qint64 id = bed->id;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    BedsAndTags::Remove(DM->db(), id);
    listBeds();
}

void TForm_SP_Set::deleteTag()
{
    const BedsAndTags::Spot *tag = m_tags->current();
    if (!tag) return;
    const qint64 id = tag->id;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    // The id was taken before the question, so the tag removed is the one selected when the button
    // was pressed.
    BedsAndTags::Remove(DM->db(), id);
    listTags();
}

void TForm_SP_Set::setBedFree()
{
    const BedsAndTags::Spot *bed = m_beds->current();
    if (m_rooms->selectedCode().isEmpty() || !bed) return;
    // No question comes first, so the change is immediate, and the list's pointer can be used
    // directly because no dialog runs in between.
    BedsAndTags::SetStateFree(DM->db(), bed->id);
    listBeds();
}
