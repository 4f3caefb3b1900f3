#include "rides/Vehicle.h"

namespace {

// Eye offsets in world units (car space), car spacing in feet, and the mass each class is made
// with.
constexpr VehicleClassInfo kVehicleClasses[] = {
    {"CVInverted", 3, {-1.5f, -6.0f, 1.0f}, 4.0f, 300},
    {"CVMineTrain", 29, {-2.0f, 7.0f, -3.0f}, 6.5f, 300},
    {"CVInvertedCoaster", 80, {-4.0f, -4.0f, 1.0f}, 4.0f, 300},
};

}  // namespace

const VehicleClassInfo* FindVehicleClass(int kind)
{
    for (const VehicleClassInfo& info : kVehicleClasses)
        if (info.kind == kind)
            return &info;
    return nullptr;
}
