/*
 * Shows one set of beds or hand tags through two stacked views, pictures and rows, that share one
 * item model and one selection model, so switching views keeps the selected row. setSpots() stores
 * the spots and builds one model row per spot in the same order, which makes a row number an index
 * into m_spots as well. Selection changes and double clicks from either view leave through the
 * class's own two signals.
 */
#include "cashier/forms/SpotList.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTreeView>

namespace {
constexpr int IdRole = Qt::UserRole;

// The rounded square is 42 wide and starts at 3, so 3 pixels stay clear on each side of the 48 for
// its outline.
QIcon drawPicture(const QColor &color, const QString &mark)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(140));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, mark);
    return QIcon(pm);
}
} // namespace

QIcon SpotList::Picture(const BedsAndTags::Spot &spot, Pictures pictures)
{
    using namespace BedsAndTags;
    // Function statics are drawn at the first call rather than at program start, since a QPixmap
    // needs a running QGuiApplication.
    static const QIcon freeBed = drawPicture(QColor(0x3c, 0xa0, 0x5a), QStringLiteral("床"));
    static const QIcon busyBed = drawPicture(QColor(0xd0, 0x45, 0x3c), QStringLiteral("床"));
    static const QIcon freeTag = drawPicture(QColor(0x3a, 0x7b, 0xc8), QStringLiteral("牌"));
    static const QIcon busyTag = drawPicture(QColor(0xe0, 0x8a, 0x1e), QStringLiteral("牌"));
    static const QIcon neutral = drawPicture(QColor(0x9a, 0x9a, 0x9a), QStringLiteral("-"));
    // Tested before the state, so under TagsAlwaysFree an occupied tag also gets the free picture,
    // while beds still go by state.
    if (spot.kind == Tag && pictures == Pictures::TagsAlwaysFree) return freeTag;
    if (spot.state == Free) return spot.kind == Bed ? freeBed : freeTag;
    if (spot.state == Occupied) return spot.kind == Bed ? busyBed : busyTag;
    return neutral;
}

SpotList::SpotList(BedsAndTags::Kind kind, Pictures pictures, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_pictures(pictures), m_model(new QStandardItemModel(this)),
      m_icons(new QListView(this)), m_detail(new QTreeView(this))
{
    // Beds have one column more (room, at index 1), so the bill number is column 4 for beds and 3
    // for tags. The titles, the widths below and the items added in setSpots() must keep the same
    // order.
    const bool beds = kind == BedsAndTags::Bed;
    QStringList titles{beds ? QStringLiteral("床位号") : QStringLiteral("手牌号")};
    if (beds) titles << QStringLiteral("房间");
    titles << QStringLiteral("开始时间") << QStringLiteral("占用时长(分)") << QStringLiteral("收银单号")
           << QStringLiteral("状态");
    m_model->setHorizontalHeaderLabels(titles);

    m_icons->setModel(m_model);
    m_icons->setViewMode(QListView::IconMode);
    m_icons->setIconSize(QSize(48, 48));
    m_icons->setGridSize(QSize(84, 80));
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detail->setModel(m_model);
    // Must follow both setModel() calls: setModel() gives a view a new selection model, and a
    // shared one has to belong to the same model. The selection connections below therefore serve
    // both views.
    m_detail->setSelectionModel(m_icons->selectionModel());
    m_detail->setRootIsDecorated(false);
    m_detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detail->setAlternatingRowColors(true);
    m_detail->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detail->setSelectionMode(QAbstractItemView::SingleSelection);
    m_icons->setSelectionMode(QAbstractItemView::SingleSelection);
    const QList<int> widths = beds ? QList<int>{70, 90, 150, 90, 110, 60} : QList<int>{70, 150, 90, 110, 60};
    for (int c = 0; c < widths.size(); ++c) m_detail->header()->resizeSection(c, widths[c]);

    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_icons);
    stack->addWidget(m_detail);
    stack->setCurrentWidget(m_detail);

    // One click can raise both signals, so listeners must bear being told twice.
    connect(m_icons->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SpotList::selectionChanged);
    connect(m_icons->selectionModel(), &QItemSelectionModel::currentChanged, this, &SpotList::selectionChanged);
    connect(m_icons, &QAbstractItemView::doubleClicked, this, &SpotList::activated);
    connect(m_detail, &QAbstractItemView::doubleClicked, this, &SpotList::activated);
}

void SpotList::setSpots(const QList<BedsAndTags::Spot> &spots, const QDateTime &now)
{
    m_spots = spots;
    // removeRows() keeps the header titles, which clear() would drop. The selection goes with the
    // rows.
    m_model->removeRows(0, m_model->rowCount());
    const bool beds = m_kind == BedsAndTags::Bed;
    for (const BedsAndTags::Spot &s : spots) {
        QList<QStandardItem *> row;
        auto *name = new QStandardItem(Picture(s, m_pictures), s.name);
        name->setData(s.id, IdRole);
        row << name;
        if (beds) row << new QStandardItem(s.roomName);
        row << new QStandardItem(s.since.isValid() ? s.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
        row << new QStandardItem(s.since.isValid() ? QString::number(BedsAndTags::MinutesInUse(s.since, now)) : QString());
        row << new QStandardItem(s.billNo) << new QStandardItem(BedsAndTags::StateText(s.state));
        m_model->appendRow(row);
    }
    // Sent even when no selection was lost, so listeners also hear of a first or an empty fill.
    Q_EMIT selectionChanged();
}

int SpotList::currentIndex() const
{
    // A row selected in the detail view yields one index per column, all with the same row, so the
    // first is enough.
    const QModelIndexList selected = m_icons->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void SpotList::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_model->rowCount()) {
        m_icons->selectionModel()->clearSelection();
        return;
    }
    m_icons->selectionModel()->setCurrentIndex(m_model->index(index, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The pointer goes into m_spots and holds only until the next setSpots(); copy the spot to keep it
// longer.
const BedsAndTags::Spot *SpotList::current() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_spots.size() ? &m_spots[i] : nullptr;
}

void SpotList::setIconView(bool icons)
{
    // The cast relies on the constructor having installed a QStackedLayout as this widget's
    // layout.
    static_cast<QStackedLayout *>(layout())->setCurrentWidget(icons ? static_cast<QWidget *>(m_icons) : m_detail);
}

bool SpotList::iconView() const
{
    return static_cast<QStackedLayout *>(layout())->currentWidget() == m_icons;
}
