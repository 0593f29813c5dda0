#pragma once
#include "cashier/CashierDesk.h"
#include "core/ListModel.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStyledItemDelegate>
#include <array>
#include <functional>
#include <memory>

// The code lists the line pages show and offer (code stored, text shown).
struct LinePicks
{
    std::shared_ptr<PickList> services = std::make_shared<PickList>();     // code:name (or bar code:name)
    std::shared_ptr<PickList> serviceNames = std::make_shared<PickList>(); // by name
    std::shared_ptr<PickList> saleGoods = std::make_shared<PickList>();
    std::shared_ptr<PickList> consumables = std::make_shared<PickList>();
    std::shared_ptr<PickList> units = std::make_shared<PickList>();
    std::shared_ptr<PickList> staff = std::make_shared<PickList>();     // in service, with an empty choice
    std::shared_ptr<PickList> staffShown = std::make_shared<PickList>(); // everyone, code:name, for display
    std::shared_ptr<PickList> slotStaff[3] = {std::make_shared<PickList>(), std::make_shared<PickList>(),
                                          std::make_shared<PickList>()};
    std::shared_ptr<PickList> ratings = PickList::Fixed(
        {{"", ""}, {"1001", "非常满意"}, {"1002", "满意"}, {"1003", "不满意"}, {"1004", "很差"}});
    std::shared_ptr<PickList> countPaid = PickList::Fixed({{"0", "否"}, {"1", "是"}});

    // The item lists and everyone's names. Raises DbError.
    void fillItems(const CashierDesk &desk, const QSqlDatabase &db);
    // The staff lists by the bill's state; true for each service slot whose
    // list is empty (that column read-only). Raises DbError.
    std::array<bool, 3> fillStaff(const CashierDesk &desk);
};

// One line page of the cashier window: a grid model over the desk's current
// bill. It reads every cell from the desk's draft as it is shown and hands
// every typed or chosen value to `edited`; it keeps nothing of its own but
// which desk row each grid row shows.
class LinePageModel final : public ListModel
{
    Q_OBJECT
public:
    enum Page { Services, Products, Consumables, Ratings };

    LinePageModel(CashierDesk &desk, Page page, const LinePicks &picks, QObject *parent = nullptr);
    Page page() const { return m_page; }

    // The desk row (line or consumable index) a grid row shows; -1 for none.
    int deskIndex(int row) const { return m_index.value(row, -1); }
    int rowOf(int deskIndex) const { return int(m_index.indexOf(deskIndex)); }
    int columnOf(const QString &field) const;
    // Consumables: only the rows of this service item (empty: all).
    void setServiceFilter(const QString &serviceCode) { m_filter = serviceCode; }
    const QString &serviceFilter() const { return m_filter; }
    // Columns typed by no one whatever the rights (a slot without staff).
    void setLockedFields(const QSet<QString> &fields) { m_locked = fields; }
    // Shows the desk's bill again. True when the rows changed (the model was
    // reset); otherwise only the values were shown again. While a cell's
    // editor is being committed the rows are not reset under it: the values
    // are shown again and rowsStale() follows once the commit is over.
    bool sync();

    // A cell typed or chosen: the desk row, the column's field, the text
    // (a code for a drop-down, "1"/"0" for a check box).
    std::function<void(int deskIndex, const QString &field, const QString &text)> edited;

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // Rows came or went during a commit: call sync() again.
    void rowsStale();

private:
    const BillRow *rowAt(int deskIndex) const;
    QList<int> deskRows() const;
    SalesBill::LineKind kind() const { return m_page == Products ? SalesBill::Product : SalesBill::Service; }

    CashierDesk &m_desk;
    Page m_page;
    QList<int> m_index;
    QString m_filter;
    QSet<QString> m_locked;
    bool m_committing = false;
    bool m_stale = false;
    QHash<int, std::shared_ptr<PickList>> m_shownBy; // column → the names it shows
};

// A staff cell whose employee comes from the staff picker: the cell's editor
// is the name with a "…" button that calls `pick` for the cell.
class StaffButtonDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    StaffButtonDelegate(std::function<void(const QModelIndex &)> pick, QObject *parent);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    std::function<void(const QModelIndex &)> m_pick;
};
