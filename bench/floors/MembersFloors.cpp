#include "HandFloors.h"

namespace HandFloors {

void AddMembers(QHash<int, Floor> &floors)
{
    Q_UNUSED(floors);
}

} // namespace HandFloors
