/*
 * Gathers the floors of the three groups into one table keyed by report number, and turns a
 * report's conditions into the values a floor binds.
 */
#include "HandFloors.h"

namespace HandFloors {

const QHash<int, Floor> &All()
{
    // Built once, on the first call; later calls return a reference to this same table.
    static const QHash<int, Floor> floors = [] {
        QHash<int, Floor> f;
        AddSales(f);
        AddMembers(f);
        AddStaff(f);
        return f;
    }();
    return floors;
}

Args ArgsFor(const Reports::Conditions &conditions, const QString &now)
{
    Reports::BuildInput in;
    in.conditions = conditions;
    Args a;
    a.dayStart = in.dayStart();
    a.dayEnd = in.dayEnd();
    a.monthStart = in.monthStart();
    a.monthEnd = in.monthEnd();
    a.oneMonthStart = in.oneMonthStart();
    a.oneMonthEnd = in.oneMonthEnd();
    a.card = conditions.cardNo;
    a.item = conditions.item;
    a.now = now;
    a.conditions = conditions;
    return a;
}

} // namespace HandFloors
