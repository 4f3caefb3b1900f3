// The program's own car models: every class has its front, ordinary and back car, loads from the
// built-in resources with body and trim subsets, and fits its class's spacing and eye position.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/D3DX8Math.h"
#include "render/MeshObject.h"
#include "rides/Vehicle.h"

namespace {

struct Bounds {
    D3DXVECTOR3 lo, hi;
};

Bounds BoundsOf(CMeshObject& mesh) {
    Bounds b{};
    BYTE* p = nullptr;
    EXPECT_EQ(mesh.m_pSysMemMesh->LockVertexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    EXPECT_EQ(D3DXComputeBoundingBox(p, mesh.m_pSysMemMesh->GetNumVertices(), mesh.m_pSysMemMesh->GetFVF(), &b.lo,
                                     &b.hi),
              D3D_OK);
    mesh.m_pSysMemMesh->UnlockVertexBuffer();
    return b;
}

TEST(CarModels, EveryClassHasItsThreeCarsToScale) {
    for (int kind : {3, 29, 80}) {
        const VehicleClassInfo* info = FindVehicleClass(kind);
        ASSERT_NE(info, nullptr);
        const float halfSpacing = info->spacing * 1.6f / 2.0f;  // world units
        const D3DXVECTOR3 eye = info->eyeOffset;
        for (const char* suffix : {"-f.x", "-c.x", "-b.x"}) {
            const std::string name = std::string(info->className) + suffix;
            CMeshObject mesh;
            ASSERT_EQ(mesh.Create(nullptr, name.c_str()), D3D_OK) << name;
            bool body = false, trim = false;
            for (uint32_t role : mesh.m_roles) {
                body |= role == kRoleBody;
                trim |= role == kRoleTrim;
            }
            EXPECT_TRUE(body && trim) << name;
            const Bounds b = BoundsOf(mesh);
            // Neighbouring cars never overlap: only a front car reaches past the front of its
            // slot and only a back car past its back.
            if (suffix[1] != 'f') {
                EXPECT_LE(b.hi.z, halfSpacing) << name;
            }
            if (suffix[1] != 'b') {
                EXPECT_GE(b.lo.z, -halfSpacing) << name;
            }
            EXPECT_LT(b.hi.z - b.lo.z, 2.2f * halfSpacing) << name;
            // The eye is over a seat of the car, above its lowest point.
            EXPECT_GT(eye.x, b.lo.x) << name;
            EXPECT_LT(eye.x, b.hi.x) << name;
            EXPECT_GT(eye.z, b.lo.z) << name;
            EXPECT_LT(eye.z, b.hi.z) << name;
            EXPECT_GT(eye.y, b.lo.y) << name;
            if (kind == 29) {
                // Wheels on the rails at the car's point, the rider's head above the open tub.
                EXPECT_NEAR(b.lo.y, 0.0f, 0.01f) << name;
                EXPECT_GT(eye.y, b.hi.y - 1.0f) << name;
            } else {
                // The bogie rides on the rail at the car's point, the seats hang below it.
                EXPECT_GT(b.hi.y, 0.5f) << name;
                EXPECT_LT(b.lo.y, eye.y - 4.0f) << name;
            }
            mesh.DestroyWithRoles();
        }
    }
}

}  // namespace
