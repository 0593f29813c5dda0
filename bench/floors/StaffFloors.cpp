#include "HandFloors.h"

namespace HandFloors {

void AddStaff(QHash<int, Floor> &floors)
{
    Q_UNUSED(floors);
}

} // namespace HandFloors
