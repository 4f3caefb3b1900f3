#include <cstddef>
#include <strings.h>

#include "render/MeshObject.h"

namespace {

// Texture names that give a subset a role, tried in this order. A prefix row matches the first
// `length` characters; a whole-name row needs the name itself. Both without regard to case.
struct RoleName {
    const char* name;
    size_t length;  // 0: the whole name
    MeshRoleInfo info;
};

constexpr RoleName kRoleNames[] = {
    {"mat1", 0, {kRoleColour1, false}},
    {"mat2", 0, {kRoleColour2, false}},
    {"mat3", 0, {kRoleColour3, false}},
    {"body.bmp", 0, {kRoleBody, false}},
    {"trim.bmp", 0, {kRoleTrim, false}},
    {"wheelright", 10, {kRoleWheelRight, true}},
    {"wheel", 5, {kRoleWheel, true}},
};

}  // namespace

MeshRoleInfo ClassifyTextureName(const char* name)
{
    if (!name || !*name)
        return {kRolePlain, false};
    for (const RoleName& row : kRoleNames) {
        const bool match = row.length ? strncasecmp(name, row.name, row.length) == 0
                                      : strcasecmp(name, row.name) == 0;
        if (match)
            return row.info;
    }
    return {kRolePlain, true};
}
