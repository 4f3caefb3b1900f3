/*
 * Gathers the constant look tables, sky slots and camera far plane into the one profile this
 * program hands out.
 */
#include "render/RenderProfile.h"

#include "render/CullBounds.h"
#include "render/RenderTables.h"
#include "render/SkyTables.h"

const RenderProfile& ProgramRenderProfile()
{
    // Built on the first call; later calls return the same object.
    static const RenderProfile profile{
        RenderTables::TextureDescs(),
        RenderTables::MaterialDescs(),
        RenderTables::kTextureSlotCount,
        RenderTables::kMaterialCount,
        RenderTables::kFirstSignalSlot,
        RenderTables::kSignalSlotCount,
        SkyTables::FaceSlots(),
        CCullCamera::kProjectionFar,
        false,
    };
    return profile;
}
