#include "HandFloors.h"

namespace HandFloors {

void AddSales(QHash<int, Floor> &floors)
{
    Q_UNUSED(floors);
}

} // namespace HandFloors
