/*
 * Shows the bill on the cashier desk as grid pages for services, products, consumables and
 * ratings, and passes edits back to the desk. A grid row stores just its index into the desk's
 * list, under IDX; cell values are read from the bill when asked for, so the model holds no second
 * copy to keep in step. Edits leave through the `edited` callback, and sync() brings the grid in
 * line with the bill afterwards. While an edit is being handed over, sync() holds back a reload
 * and setData announces it later. The drop-down lists in LinePicks are shared by the pages, and
 * the delegate opens a picker for staff cells.
 */
#include "cashier/forms/LinePages.h"

#include "cashier/SaleCommission.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
// A drop-down list with an empty first choice, which clears the cell.
QList<PickList::Item> WithEmpty(QList<PickList::Item> items)
{
    items.prepend({QString(), QString()});
    return items;
}

ListColumn Number(const QString &field, const QString &title, int width, int decimals = -1)
{
    ListColumn c = ListColumn::Text(field, title, width);
    c.decimals = decimals;
    return c;
}
} // namespace

// The lists are refilled in place: the columns keep the pointers they were built with, so new
// items reach them without rebuilding the pages.
void LinePicks::fillItems(const CashierDesk &desk, const QSqlDatabase &db)
{
    const CashierDesk::LineLists lists = desk.FillLineLists();
    services->setItems(lists.services);
    serviceNames->setItems(lists.serviceNames);
    saleGoods->setItems(lists.saleGoods);
    consumables->setItems(lists.consumables);
    units->setItems(lists.units);
    staffShown->setItems(Pickers::EmployeeItems(db, false, QStringLiteral(":")));
}

// Fills the lists staff are chosen from and tells the caller which of the three slots may not be
// edited.
std::array<bool, 3> LinePicks::fillStaff(const CashierDesk &desk)
{
    const CashierDesk::EmployeeLists lists = desk.FillEmployeeLists();
    staff->setItems(WithEmpty(lists.all));
    std::array<bool, 3> readOnly{};
    for (int s = 0; s < 3; ++s) {
        // The desk numbers the slots from 1, the arrays from 0, so readOnly[0] answers for
        // TC_MAN1. A read-only slot gets an empty list, without even the clearing choice.
        readOnly[s] = lists.slotReadOnly(s + 1);
        slotStaff[s]->setItems(readOnly[s] ? QList<PickList::Item>{} : WithEmpty(lists.serviceSlots[s]));
    }
    return readOnly;
}

// ---- the model ---------------------------------------------------------------------------

LinePageModel::LinePageModel(CashierDesk &desk, Page page, const LinePicks &picks, QObject *parent)
    : ListModel(QSqlDatabase(), page == Consumables ? QStringLiteral("XS_XHS") : QStringLiteral("XS_CPS"), parent),
      m_desk(desk), m_page(page)
{
    // Column order matters below: m_shownBy is keyed by column position, so inserting a column
    // within a staff group means adjusting the offset used there.
    QList<ListColumn> columns;
    auto slotTitle = [](const char *group, int n, const QString &sub) -> QString {
        return QString::fromUtf8(group) + QString::number(n) + QLatin1Char('|') + sub;
    };
    // Services and products share these four columns in the same places, which puts the first
    // staff column at index 6 on both pages.
    auto priced = [&columns] {
        columns << Number(QStringLiteral("CP_JG"), QStringLiteral("单价(元)"), 62, 2)
                << Number(QStringLiteral("CP_COU"), QStringLiteral("数量"), 40).count()
                << Number(QStringLiteral("CP_YH"), QStringLiteral("折扣"), 40)
                << Number(QStringLiteral("CP_HJ"), QStringLiteral("合计(元)"), 66, 2).sum();
    };
    switch (page) {
    case Services:
        columns << ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("服务项目"), picks.services, 150)
                       .foot(QStringLiteral("合计"))
                << ListColumn::Pick(QStringLiteral("CP_DW"), QStringLiteral("单位"), picks.units, 44).hide();
        priced();
        for (int n = 1; n <= 3; ++n) {
            const QString s = QString::number(n);
            ListColumn commission = Number(QStringLiteral("TC") + s, slotTitle("提成", n, QStringLiteral("提成")), 58, 2);
            // Without the right the column is hidden but still added, so the positions counted
            // below stay the same for every user.
            if (!DM->HasSpecialRight(6)) commission.hide();
            columns << ListColumn::Pick(QStringLiteral("TC_MAN") + s, SaleCommission::CommissionColumnTitle(n),
                                        picks.slotStaff[n - 1], 92)
                    << ListColumn::Check(QStringLiteral("TC_KD") + s, slotTitle("提成", n, QStringLiteral("点客")), 1, 0, 40)
                    << Number(QStringLiteral("YJ") + s, slotTitle("提成", n, QStringLiteral("业绩比率")), 60).hide()
                    << commission;
            // Four columns were just added, TC_MAN first: after the first round there are 10, and
            // 10 - 4 = 6 is its index. Its names then come from staffShown instead of the slot's
            // own choices.
            m_shownBy.insert(int(columns.size()) - 4, picks.staffShown);
        }
        columns << ListColumn::Pick(QStringLiteral("JCXF"), QStringLiteral("计次"), picks.countPaid, 40).ro();
        // Lines paid from counts in dark red.
        rowColor = [this](const ListRow &row) {
            const BillRow *line = rowAt(row.get(QStringLiteral("IDX")).toInt());
            return line && line->whole("JCXF") == 1 ? QColor(0x80, 0, 0) : QColor();
        };
        break;
    case Products:
        columns << ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("产品名称"), picks.saleGoods, 150)
                       .foot(QStringLiteral("合计"))
                << ListColumn::Pick(QStringLiteral("CP_DW"), QStringLiteral("单位"), picks.units, 44).ro();
        priced();
        for (int n = 1; n <= 3; ++n) {
            const QString s = QString::number(n);
            columns << ListColumn::Pick(QStringLiteral("TC_MAN") + s, slotTitle("提成", n, QStringLiteral("员工") + s),
                                        picks.staff, 92)
                    << Number(QStringLiteral("TC") + s, slotTitle("提成", n, QStringLiteral("分享%")), 52);
            // Two columns per employee here, so TC_MAN is second from the end: 8 - 2 = 6, then 8
            // and 10.
            m_shownBy.insert(int(columns.size()) - 2, picks.staffShown);
        }
        break;
    case Consumables:
        columns << ListColumn::Pick(QStringLiteral("CP_BM"), QStringLiteral("产品名称"), picks.consumables, 150).ro()
                << ListColumn::Pick(QStringLiteral("CP_DW"), QStringLiteral("单位"), picks.units, 50)
                << Number(QStringLiteral("CP_JG"), QStringLiteral("单价"), 62, 2).ro()
                << Number(QStringLiteral("CP_COU"), QStringLiteral("数量"), 50)
                << ListColumn::Pick(QStringLiteral("LY_BM"), QStringLiteral("领用人员"), picks.staff, 110);
        m_shownBy.insert(int(columns.size()) - 1, picks.staffShown);
        break;
    // The employees are fixed on this page and the PJ ratings are the only columns not read-only.
    // TC_MAN already uses staffShown as its list, so it needs no m_shownBy entry.
    case Ratings:
        columns << ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("服务项目名称"), picks.serviceNames, 150).ro()
                << ListColumn::Pick(QStringLiteral("CP_DW"), QStringLiteral("单位"), picks.units, 44).ro();
        for (int n = 1; n <= 3; ++n) {
            const QString s = QString::number(n);
            columns << ListColumn::Pick(QStringLiteral("TC_MAN") + s, slotTitle("评价", n, QStringLiteral("员工") + s),
                                        picks.staffShown, 92)
                           .ro()
                    << ListColumn::Pick(QStringLiteral("PJ") + s, slotTitle("评价", n, QStringLiteral("评价")),
                                        picks.ratings, 76);
        }
        break;
    }
    // Every cell is read from the desk's row when shown.
    for (ListColumn &c : columns) {
        // The field name is copied into the function because the column it came from is moved into
        // the model below.
        c.compute = [this, field = c.field](const ListRow &row) {
            const BillRow *r = rowAt(row.get(QStringLiteral("IDX")).toInt());
            return r ? r->value(field) : QVariant();
        };
    }
    setColumns(std::move(columns));
}

// Gives -1 when the page has no column for the field, so callers must test before using it as an
// index.
int LinePageModel::columnOf(const QString &field) const
{
    for (int c = 0; c < columns().size(); ++c)
        if (columns()[c].field == field) return c;
    return -1;
}

// The pointer leads into the bill's own list, so use it at once: adding or removing lines can
// invalidate it. Null covers no bill and an index past the end, as when the bill has shrunk before
// sync() ran.
const BillRow *LinePageModel::rowAt(int deskIndex) const
{
    const SalesBill *bill = m_desk.bill();
    if (!bill || deskIndex < 0) return nullptr;
    if (m_page == Consumables)
        return deskIndex < bill->consumables().size() ? &bill->consumables()[deskIndex] : nullptr;
    return deskIndex < bill->lines(kind()).size() ? &bill->lines(kind())[deskIndex] : nullptr;
}

QList<int> LinePageModel::deskRows() const
{
    const SalesBill *bill = m_desk.bill();
    if (!bill) return {};
    // On this page the indexes are those of the consumables belonging to the service in m_filter,
    // so they may have gaps, such as 1 and 4.
    if (m_page == Consumables) return m_desk.ConsumablesOfService(m_filter);
    QList<int> rows;
    for (int i = 0; i < bill->lines(kind()).size(); ++i) rows << i;
    return rows;
}

// Returns true when the rows were loaded anew, false when the existing ones were merely repainted.
bool LinePageModel::sync()
{
    const QList<int> rows = deskRows();
    // Once set during an edit the mark stays, even if a later sync() in the same edit finds the
    // rows matching again.
    m_stale = m_stale || (m_committing && rows != m_index);
    // With rows 0, 1, 2 before and after, only values can differ and a repaint is enough; a fourth
    // line makes the lists differ and leads to a reload. During an edit the reload is put off,
    // because the view is still working with the cell's index.
    if ((rows == m_index && rowCount() == rows.size()) || m_committing) {
        if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        Q_EMIT footersChanged();
        return false;
    }
    // Set before setRows, so that cells asked for during the reload are already mapped to the new
    // desk rows.
    m_index = rows;
    QList<QVariantList> values;
    for (int i : rows) values.append(QVariantList{i});
    setRows({QStringLiteral("IDX")}, values);
    return true;
}

// Answers from the bill's current row for check marks, staff names and edit values, and leaves the
// other roles to ListModel.
QVariant LinePageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_index.size()) return {};
    const ListColumn &c = columns()[index.column()];
    const BillRow *row = rowAt(m_index[index.row()]);
    if (!row) return {};
    const QVariant v = row->value(c.field);
    switch (role) {
    case Qt::CheckStateRole:
        if (!c.check) return {};
        // Null reads as 0 and shows unchecked.
        return v.toLongLong() == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
        if (c.check) return {};
        // The name is looked up in staffShown and not in the cell's drop-down, so an employee who
        // can no longer be chosen there can still be shown.
        if (const auto names = m_shownBy.value(index.column())) return v.isNull() ? QString() : names->nameOf(v);
        break;
    case Qt::EditRole:
        // Numbers are typed as text: the desk checks them.
        if (!c.pick && v.typeId() == QMetaType::Double) return Rounding::PlainText(v.toDouble());
        if (!c.pick) return v.toString();
        // A drop-down gets the stored code itself, by which the entry is found, not the name on
        // display.
        return v;
    default:
        break;
    }
    return ListModel::data(index, role);
}

Qt::ItemFlags LinePageModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ListColumn &c = columns()[index.column()];
    // A column may be fixed by its definition or locked by field name; past both, the desk or the
    // bill's state decides.
    if (c.readOnly || m_locked.contains(c.field)) return f;
    const bool editable = m_page == Consumables
                              ? m_desk.bill() && m_desk.bill()->state() != SalesBill::State::Settled
                              : m_desk.CellEditable(kind(), c.field);
    if (!editable) return f;
    return f | (c.check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool LinePageModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_index.size() || !edited) return false;
    // Asked again here because setData can be called without the view having checked the flags.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const ListColumn &c = columns()[index.column()];
    QString text;
    // A check mark is handed over as "1" or "0", so the desk receives text for every kind of cell.
    if (role == Qt::CheckStateRole && c.check)
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // A drop-down left on the value it had changes nothing.
    if (c.pick && role == Qt::EditRole) {
        // Counts as done without calling `edited`, so merely opening and closing a list does not
        // set off the desk's handling of a change.
        const BillRow *row = rowAt(m_index[index.row()]);
        if (row && row->text(c.field) == text) return true;
    }
    // The desk may call sync() from within `edited`; this flag makes it repaint without replacing
    // the rows.
    m_committing = true;
    edited(m_index[index.row()], c.field, text);
    m_committing = false;
    if (m_stale) {
        m_stale = false;
        // Queued, so it runs from the event loop after setData has returned and the view has
        // finished with this index.
        QMetaObject::invokeMethod(this, &LinePageModel::rowsStale, Qt::QueuedConnection);
    }
    // True says the text was handed over; `edited` reports nothing back, and the cell shows
    // whatever the bill holds afterwards.
    return true;
}

QVariant LinePageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // "提成1|员工1": the group above, the column below.
    const QVariant title = ListModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole) return title;
    return title.toString().replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// ---- the staff picker cell ----------------------------------------------------------------

StaffButtonDelegate::StaffButtonDelegate(std::function<void(const QModelIndex &)> pick, QObject *parent)
    : QStyledItemDelegate(parent), m_pick(std::move(pick))
{
}

QWidget *StaffButtonDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    auto *editor = new QWidget(parent);
    // Paints over the cell, whose own text would otherwise show through behind the editor.
    editor->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *name = new QLineEdit(editor);
    name->setReadOnly(true);
    name->setFrame(false);
    auto *button = new QToolButton(editor);
    button->setText(QStringLiteral("…"));
    // Clicking the button leaves the keyboard focus in the name field; the focus proxy below sends
    // focus given to the container there as well.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(name, 1);
    row->addWidget(button);
    editor->setFocusProxy(name);
    auto *self = const_cast<StaffButtonDelegate *>(this);
    // The persistent index follows its row if rows move and turns invalid if the row goes. The
    // editor is closed before the picker starts, so that the picker changes a cell without an open
    // editor, and the validity is tested after closing.
    connect(button, &QToolButton::clicked, self, [self, editor, cell = QPersistentModelIndex(index)] {
        Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (cell.isValid() && self->m_pick) self->m_pick(cell);
    });
    return editor;
}

void StaffButtonDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The display role gives the employee's name; the edit role would give the stored code.
    if (auto *name = editor->findChild<QLineEdit *>()) name->setText(index.data(Qt::DisplayRole).toString());
}

void StaffButtonDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The picker writes through the desk; the editor only shows the name.
}
