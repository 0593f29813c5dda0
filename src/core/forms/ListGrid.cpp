/*
 * Shows a ListModel as an editable table with a footer row under it and, on request, columns fixed
 * at the left edge. setModel() ties the view to the model: column widths, the pick-list delegate,
 * footer fitting, and the posting of an edited row when the current row leaves it. The fixed
 * columns are a second view sharing model and selection, so widths, scrolling and edit triggers
 * are mirrored. Enter goes through the event filter, which commits an open editor before moving to
 * the next visible cell. rowsView() and snapshot() hand the rows out in screen order.
 */
#include "core/forms/ListGrid.h"

#include "core/GridPrint.h"
#include "core/ListModel.h"
#include "core/Msg.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

// The footer row, drawn under the grid's columns.
class FooterBar : public QWidget
{
public:
    FooterBar(QTableView *view, ListGrid *grid) : QWidget(grid), m_view(view), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }
    void setModel(ListModel *model) { m_model = model; }

protected:
    // Draws each footer text at the screen position of its column. Nothing is cached, so scrolling
    // and resizing need no more than an update() of this widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (!m_model) return;
        // columnViewportPosition() counts from the viewport's left edge, which begins after the
        // row header; this widget begins at the grid's own edge.
        const int offset = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
        p.setPen(palette().mid().color());
        p.drawLine(rect().topLeft(), rect().topRight());
        p.setPen(palette().text().color());
        // Frozen columns stay where they are; the others scroll under them.
        const int frozen = std::min(m_grid->frozenColumns(), m_model->columnCount());
        // With frozen columns 80 and 60 wide, frozenRight is 140 and their texts go to 0 and 80
        // whatever the scroll position. A scrolling column whose left edge is at 120 would run
        // into them, so its text is left out until it starts at 140 or beyond.
        int frozenRight = 0;
        for (int c = 0; c < frozen; ++c)
            if (!m_view->isColumnHidden(c)) frozenRight += m_view->columnWidth(c);
        int fixedX = 0;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (m_view->isColumnHidden(c)) continue;
            int position = m_view->columnViewportPosition(c);
            if (c < frozen) {
                position = fixedX;
                fixedX += m_view->columnWidth(c);
            } else if (position < frozenRight) {
                continue;
            }
            const QString text = m_model->footerText(c);
            if (text.isEmpty()) continue;
            const int x = position + offset + m_view->frameWidth();
            const QRect cell(x + 3, 0, m_view->columnWidth(c) - 6, height());
            // Sums and counts line up on the right under their figures; a column with negative
            // decimals that is not counted is treated as text.
            const bool numeric = m_model->columns()[c].decimals >= 0 ||
                                 m_model->columns()[c].footer == ListColumn::Footer::Count;
            p.drawText(cell, Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft), text);
        }
    }

private:
    QTableView *m_view;
    ListGrid *m_grid;
    ListModel *m_model = nullptr;
};

namespace {
// Pick-list cells: a drop-down of names that stores the code.
class PickDelegate : public QStyledItemDelegate
{
public:
    // The delegate reads the model's columns at the moment of editing, so a changed pick list is
    // used by the next editor without a new delegate.
    PickDelegate(ListModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const auto &pick = m_model->columns()[index.column()].pick;
        // Columns without a pick list get Qt's standard editor; the casts in the two methods below
        // tell the cases apart by the editor's type.
        if (!pick) return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        for (const PickList::Item &item : pick->items())
            combo->addItem(item.name, item.code);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QVariant code = index.data(Qt::EditRole);
            // Codes are compared without case, so a stored a01 finds the item A01, and the last of
            // several equal codes wins. A code missing from the list gives -1, which shows an
            // empty drop-down rather than a wrong name.
            int found = -1;
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toString().compare(code.toString(), Qt::CaseInsensitive) == 0)
                    found = i;
            combo->setCurrentIndex(found);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // With nothing chosen the cell keeps its code, so opening and leaving a cell with an
            // unlisted code does not wipe it.
            if (combo->currentIndex() >= 0) model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    ListModel *m_model;
};
// Enter in a cell editor: commits it, closes it and runs `moveOn` once the
// value was taken.
void EnterInEditor(QAbstractItemDelegate *delegate, QWidget *editor, const std::function<void()> &moveOn)
{
    // The editor is committed and closed here, before the current cell moves:
    // the model may refuse the value with a message, whose box runs its own
    // event loop while the editor still exists. The messages shown while the
    // cell is committed are counted on their way to the program's Msg.
    class Counting final : public Msg
    {
    public:
        // Passes messages on to the previous Msg and counts those that report something. Questions
        // are not counted: a cell whose commit asked something and was accepted still lets the
        // current cell move on.
        explicit Counting(Msg &next) : m_next(next) {}
        void info(const QString &text) override { ++shown, m_next.info(text); }
        void warning(const QString &text) override { ++shown, m_next.warning(text); }
        bool ask(const QString &text) override { return m_next.ask(text); }
        bool askDiscard(const QString &text) override { return m_next.askDiscard(text); }
        int shown = 0;

    private:
        Msg &m_next;
    };
    Counting counting(Msg::instance());
    // The message box's event loop can destroy the grid or the editor; the guarded pointers turn
    // null then, and the rest of the function is skipped.
    const QPointer<QAbstractItemDelegate> alive(delegate);
    const QPointer<QWidget> open(editor);
    {
        // The destructor puts the previous Msg back at the end of this block, also when the commit
        // throws, so no pointer to the local counter outlives it.
        struct Installed
        {
            Msg &previous;
            explicit Installed(Counting &c) : previous(Msg::instance()) { Msg::install(&c); }
            ~Installed() { Msg::install(&previous); }
        } installed(counting);
        Q_EMIT delegate->commitData(editor);
    }
    if (!alive || !open) return;
    // Closed with NoHint, so that the view does not pick a next cell itself; moveOn decides that.
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    // A refused value keeps the cell so that it can be typed again.
    if (counting.shown > 0) return;
    moveOn();
}

} // namespace

// The model is set later through setModel(), so the methods that need one return early while
// m_model is null.
ListGrid::ListGrid(QWidget *parent)
    : QWidget(parent), m_view(new QTableView(this)), m_footer(new FooterBar(m_view, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->installEventFilter(this);
    // Cell editors are made in the viewport: Enter in them comes here first.
    m_view->viewport()->installEventFilter(this);
    // The footer is a separate widget and does not move with the view: it must be repainted after
    // each scroll or column resize.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
            qOverload<>(&QWidget::update));
    // An editable cell keeps the double click for its editor; a cell that cannot be edited reports
    // its row instead.
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!(index.flags() & Qt::ItemIsEditable)) Q_EMIT rowActivated(index.row());
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListGrid::sortBy);
}

ListGrid::~ListGrid()
{
    // The view and its headers are destroyed after this part of the object:
    // they must no longer call back into it.
    for (QObject *sender : {static_cast<QObject *>(m_view->verticalHeader()),
                            static_cast<QObject *>(m_view->horizontalHeader()),
                            static_cast<QObject *>(m_view->verticalScrollBar())})
        QObject::disconnect(sender, nullptr, this, nullptr);
    // The views being destroyed still send events to this filter (and to
    // the filters of the window around the grid): neither may reach a view
    // that is half gone, nor a pointer to one that is gone.
    m_view->removeEventFilter(this);
    m_view->viewport()->removeEventFilter(this);
    if (m_frozen) m_frozen->viewport()->removeEventFilter(this);
    // The member is nulled before the view is deleted, so code reached by events during the
    // deletion sees no frozen view instead of a dying one.
    delete std::exchange(m_frozen, nullptr);
}

// A click on a sortable header sorts ascending, and a click on the column already sorted ascending
// turns it round. Other columns ignore the click.
void ListGrid::sortBy(int column)
{
    if (!m_model || !m_sortable.contains(column)) return;
    // Worked out once before the loop, because the loop changes the very indicator it is read
    // from.
    const Qt::SortOrder order = m_view->horizontalHeader()->sortIndicatorSection() == column &&
                                        m_view->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    // The frozen view covers the left headers of the main one, so both must show the same arrow.
    for (QTableView *view : {m_view, m_frozen}) {
        if (!view) continue;
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->horizontalHeader()->setSortIndicator(column, order);
    }
    m_model->sort(column, order);
}

// The model must not be null. The order matters: the view makes a new selection model when its
// model is set, so the connection to currentRowChanged and the sharing with the frozen view come
// afterwards.
void ListGrid::setModel(ListModel *model)
{
    m_model = model;
    m_footer->setModel(model);
    m_view->setModel(model);
    // A view does not own its delegate; the view is given as parent so that the delegate goes with
    // it.
    m_view->setItemDelegate(new PickDelegate(model, m_view));
    applyColumns();
    // A reset may bring other columns, so widths and hiding are laid on again.
    connect(model, &QAbstractItemModel::modelReset, this, &ListGrid::applyColumns);
    connect(model, &ListModel::footersChanged, this, &ListGrid::fitFooters);
    // Changed cells matter for the widths only while figures are kept whole; footer texts have
    // their own signal above.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (m_figuresWhole) fitFooters();
    });
    m_footer->setVisible(model->hasFooter());
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Leaving a row under edit posts it. The flag keeps the programmed move in
                // setCurrentRow() from posting again, and a move within the edited row, between
                // its cells, posts nothing.
                if (m_reverting || !m_model || !previous.isValid()) return;
                const int editing = m_model->editingRow();
                if (editing < 0 || editing == current.row()) return;
                if (m_model->post()) return;
                // The row was refused: go back to it.
                const int back = m_model->refusedRow() >= 0 ? m_model->refusedRow() : previous.row();
                // Delayed to the next turn of the event loop, because the view is still in the
                // middle of changing its current cell.
                QTimer::singleShot(0, this,
                                   [this, back, column = previous.column()] { setCurrentRow(back, column); });
            });
    attachFrozen();
}

// Lays the model's column definitions on the views. Widths the user dragged are replaced by the
// defined ones, after which fitFooters() widens where needed.
void ListGrid::applyColumns()
{
    if (!m_model) return;
    const auto &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        m_view->setColumnHidden(c, columns[c].hidden);
        m_view->setColumnWidth(c, columns[c].width);
    }
    m_footer->setVisible(m_model->hasFooter());
    if (m_frozen) {
        for (int c = 0; c < columns.size(); ++c) {
            // The frozen view holds the whole model and hides what lies beyond the frozen count; a
            // column hidden in the model stays hidden in both.
            m_frozen->setColumnHidden(c, c >= m_frozenCount || columns[c].hidden);
            m_frozen->setColumnWidth(c, columns[c].width);
        }
    }
    // Runs before placeFrozen(), whose width is the sum of the final column widths.
    fitFooters();
    if (m_frozen) placeFrozen();
}

void ListGrid::setFiguresWhole(bool on)
{
    // Turning this off stops further widening but does not narrow columns that have already grown.
    m_figuresWhole = on;
    fitFooters();
}

// Only ever widens. A sum 72 pixels long needs 82: a column of 70 grows to 82, one of 100 stays as
// it is.
void ListGrid::fitFooters()
{
    if (!m_model) return;
    // A sum is never cut: its column widens until every digit shows; so is
    // a figure of a cell where the grid keeps figures whole.
    const QFontMetrics metrics = m_footer->fontMetrics();
    const QFontMetrics cellMetrics = m_view->fontMetrics();
    bool widened = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_view->isColumnHidden(c)) continue;
        const QString text = m_model->footerText(c);
        int needed = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + 10;
        // The flag stands in the loop condition, so without it no cell is read and the cost stays
        // at one text per column.
        for (int r = 0; m_figuresWhole && r < m_model->rowCount(); ++r) {
            const QString cell = m_model->data(m_model->index(r, c), Qt::DisplayRole).toString();
            if (GridPrintLayout::IsFigure(cell))
                needed = std::max(needed, cellMetrics.horizontalAdvance(cell) + 10);
        }
        // Zero means that neither a footer text nor a figure asks for room.
        if (needed == 0 || m_view->columnWidth(c) >= needed) continue;
        m_view->setColumnWidth(c, needed);
        if (m_frozen) m_frozen->setColumnWidth(c, needed);
        widened = true;
    }
    if (widened && m_frozen) placeFrozen();
    m_footer->update();
}

// ---- frozen columns: a second view over the same model and selection, laid
// over the left edge of the grid, scrolling up and down with it.

void ListGrid::setFrozenColumns(int count)
{
    // A negative count is taken as 0, which removes the frozen view.
    m_frozenCount = std::max(0, count);
    if (m_frozenCount == 0) {
        delete std::exchange(m_frozen, nullptr);
        m_footer->update();
        return;
    }
    // Made once; a later call with another positive count only changes which columns it shows.
    if (!m_frozen) {
        m_frozen = new QTableView(m_view);
        // The keyboard stays with the main view, so Enter and the arrow keys are handled in one
        // place.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->viewport()->installEventFilter(this);
        m_frozen->verticalHeader()->hide();
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setHighlightSections(false);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(m_view->verticalScrollMode());
        m_frozen->setSelectionBehavior(m_view->selectionBehavior());
        m_frozen->setSelectionMode(m_view->selectionMode());
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(mid); }"));
        // The frozen edge cuts columns at any pixel, so the main view must not scroll by whole
        // columns.
        m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view->viewport()->stackUnder(m_frozen);
        // The two scroll bars drive each other. This does not run in circles, because a scroll bar
        // emits valueChanged only when its value really changes.
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
            // A column dragged wider in the main view must grow in the frozen one too, and the
            // frozen view with it.
            if (c < m_frozenCount) {
                m_frozen->setColumnWidth(c, size);
                placeFrozen();
            }
        });
        connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
        connect(m_frozen, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
            if (!(index.flags() & Qt::ItemIsEditable)) Q_EMIT rowActivated(index.row());
        });
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListGrid::sortBy);
        for (QHeaderView *header : {m_view->verticalHeader(), m_view->horizontalHeader()})
            connect(header, &QHeaderView::geometriesChanged, this, &ListGrid::placeFrozen);
        m_frozen->show();
    }
    attachFrozen();
}

// Called from both setModel() and setFrozenColumns(), so the two may come in either order; nothing
// happens until there is a model as well as a frozen view.
void ListGrid::attachFrozen()
{
    if (!m_frozen || !m_model) return;
    if (m_frozen->model() != m_model) {
        m_frozen->setModel(m_model);
        m_frozen->setItemDelegate(new PickDelegate(m_model, m_frozen));
    }
    // Must follow setModel(), which gives the view a selection model of its own. Sharing the main
    // view's makes the current cell and the selection one for both.
    m_frozen->setSelectionModel(m_view->selectionModel());
    m_frozen->setEditTriggers(m_view->editTriggers());
    m_frozen->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    applyColumns();
}

int ListGrid::frozenWidth() const
{
    int width = 0;
    // Hidden columns take no room, and a frozen count above the number of columns ends at the last
    // one.
    for (int c = 0; c < m_frozenCount && m_model && c < m_model->columnCount(); ++c)
        if (!m_view->isColumnHidden(c)) width += m_view->columnWidth(c);
    return width;
}

// Lays the frozen view exactly over the left columns, headers included. With a frame of 1 and a
// row header 30 wide it starts at 31, and its height is that of the viewport plus the column
// header.
void ListGrid::placeFrozen()
{
    if (!m_frozen) return;
    const int left = m_view->frameWidth() +
                     (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    m_frozen->horizontalHeader()->setFixedHeight(m_view->horizontalHeader()->height());
    m_frozen->setGeometry(left, m_view->frameWidth(), frozenWidth(),
                          m_view->viewport()->height() + m_view->horizontalHeader()->height());
    m_footer->update();
}

int ListGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListGrid::setCurrentRow(int row, int column)
{
    if (!m_model || row < 0 || row >= m_model->rowCount()) return;
    // A negative column keeps the present one; without a current cell that reads -1 and becomes 0.
    if (column < 0) column = std::max(0, m_view->currentIndex().column());
    // Tells the currentRowChanged handler that this move comes from the program, so no edited row
    // is posted because of it.
    m_reverting = true;
    m_view->setCurrentIndex(m_model->index(row, column));
    m_reverting = false;
    m_view->scrollTo(m_model->index(row, column));
}

void ListGrid::setSortableColumns(const QList<int> &columns)
{
    m_sortable = columns;
}

void ListGrid::setReadOnly(bool readOnly)
{
    m_view->setEditTriggers(readOnly
                                ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // A frozen view made later copies the triggers in attachFrozen(), so the order of the calls
    // does not matter.
    if (m_frozen) m_frozen->setEditTriggers(m_view->editTriggers());
}

// Goes right and then down to the next row, skipping hidden columns. With four columns of which
// column 3 is hidden, column 2 of row 0 leads to column 0 of row 1. From the last visible cell it
// stays put. Entering a new row posts the edited one through the currentRowChanged handler.
void ListGrid::moveToNextCell()
{
    if (!m_model) return;
    QModelIndex i = m_view->currentIndex();
    if (!i.isValid()) return;
    int row = i.row(), col = i.column();
    do {
        if (++col >= m_model->columnCount()) {
            col = 0;
            if (++row >= m_model->rowCount()) return;
        }
    } while (m_view->isColumnHidden(col));
    m_view->setCurrentIndex(m_model->index(row, col));
}

// Serves three kinds of objects: the viewports, to catch new editors; the editors, for Enter; and
// the main view, for Enter without an editor and for layout changes.
bool ListGrid::eventFilter(QObject *watched, QEvent *event)
{
    for (QTableView *view : {m_view, m_frozen}) {
        if (!view) continue;
        // An editor is polished once its delegate's filter is on it; this one,
        // installed after it, sees Enter before the delegate does.
        if (watched == view->viewport() && event->type() == QEvent::ChildPolished) {
            if (auto *editor = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                editor->installEventFilter(this);
        }
        auto *editor = qobject_cast<QWidget *>(watched);
        // An editor is recognised by its parent, the viewport it was made in.
        if (editor && editor->parentWidget() == view->viewport() && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & ~Qt::KeypadModifier)) {
                if (QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex())) {
                    EnterInEditor(delegate, editor, [this] { moveToNextCell(); });
                    // Keeps the delegate's own filter from committing and closing the editor a
                    // second time.
                    return true;
                }
            }
        }
    }
    if (watched == m_view && m_frozen &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, &ListGrid::placeFrozen);
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Without an open editor there is nothing to commit, so the current cell moves at
            // once.
            moveToNextCell();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Writes the text being typed into the model without closing the editor, for callers that need the
// value before the focus leaves. Does nothing when the focus is outside both viewports.
void ListGrid::commitEditor()
{
    QWidget *editor = QApplication::focusWidget();
    for (QTableView *view : {m_view, m_frozen}) {
        if (!view || !editor || !view->viewport()->isAncestorOf(editor)) continue;
        // The editor itself or a part of it (a spin box's line edit).
        QWidget *top = editor;
        while (top->parentWidget() && top->parentWidget() != view->viewport())
            top = top->parentWidget();
        // commitData is a protected slot of the view, so it is called by name. It expects the
        // widget the delegate made, which is why the loop climbs to the viewport's direct child.
        QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget *, top));
    }
}

QList<int> ListGrid::columnOrder() const
{
    // Columns moved on screen are printed and exported where they stand.
    QList<int> order;
    const int columns = m_model ? m_model->columnCount() : 0;
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = m_view->horizontalHeader()->logicalIndex(visual);
        // With the third column dragged to the front the order is 2, 0, 1. A position the header
        // does not know gives -1 and falls back to itself.
        order << (logical < 0 ? visual : logical);
    }
    return order;
}

GridSnapshot ListGrid::rowsView() const
{
    if (!m_model) return {};
    const QList<int> order = columnOrder();
    GridSnapshot s = m_model->rowsView(order);
    // The widths follow the reordered columns, so index i is a position on screen. Hidden columns
    // keep the width the model gave them.
    for (int i = 0; i < order.size(); ++i)
        if (!m_view->isColumnHidden(order[i])) s.widths[i] = m_view->columnWidth(order[i]);
    return s;
}

GridSnapshot ListGrid::snapshot(bool colours)
{
    if (!m_model) return {};
    // Must come before the rows are taken, or those not fetched yet would be left out.
    m_model->fetchAll();
    GridSnapshot s = rowsView();
    s.copyRows();
    // Uses the same column order as the rows, so that the colours match their cells.
    if (colours) s.takeColours(*m_model, columnOrder());
    return s;
}
