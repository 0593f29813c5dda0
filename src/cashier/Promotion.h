#pragma once
#include "core/ListModel.h"

#include <QDate>
#include <QString>

// The promotion: a switch, a period and, per service item and product, a
// factor on the list price (FJZK) and a target (FCXDX).
namespace Promotion {
enum class Kind { Service, Product };

struct Settings
{
    bool on = false;
    QDate start;
    QDate end;
};
// CX_FA, CX_ST and CX_ED; a missing or unreadable date is today.
Settings Load();
void Save(const Settings &settings);

// A typed factor: the value taken and the message to show (empty when the
// text was taken). A text that is not a plain decimal number (".5" is not)
// and a number above 1 or below 0 become 1.
struct Factor
{
    double value = 1;
    QString message;
};
Factor CheckFactor(const QString &text);

// "0" 全部, "1" 会员, "2" 散客.
std::shared_ptr<PickList> Targets();

// The list of one page: the in-use rows of the table, each written when it
// is posted. The factor column is edited as text and checked as typed.
class ItemList : public ListModel
{
public:
    ItemList(const QSqlDatabase &db, Kind kind, std::shared_ptr<PickList> categories,
             std::shared_ptr<PickList> units, QObject *parent = nullptr);
    Kind kind() const { return m_kind; }
    // The in-use rows of the category (every category when empty) ordered by
    // code; the row in edit is dropped. Raises DbError.
    void load(const QString &category);
    // Gives every listed row the factor and target of the first row; each
    // row is written as the walk leaves it, the last stays in edit. Errors
    // stop the walk quietly.
    void applyFirstToAll();

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    Kind m_kind;
    int m_factorColumn = -1;
};
} // namespace Promotion
