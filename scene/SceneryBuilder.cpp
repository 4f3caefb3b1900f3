/*
 * Sorts the document's scenery items into three batches: models become instances, trees become
 * billboard quads in the alpha batch, and bases, walls and roofs are stretched from fixed
 * templates into the scenery batch. A first pass over the items sizes the one vertex buffer that
 * the second pass fills. Items that share a parameter block also share its loaded model or tree
 * quad. Only the scenery batch is committed here; the instance and alpha batches stay open for the
 * caller.
 */
#include "scene/SceneryBuilder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "park/MovakDoc.h"
#include "platform/gfx/D3DX8Math.h"
#include "render/AlphaBatch.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "render/SceneVertex.h"
#include "scene/SceneryTemplates.h"

namespace {

// The second game's colour materials: park colour c is drawn with material 111 + c.
constexpr int kParkColourMaterials = 111;
constexpr int kParkColourCount = 32;

// Rotation about the vertical axis by a map direction, as row vector x matrix:
// 0: (x, y, z) -> (-z, y, x); 1: identity; 2: (z, y, -x); 3: (-x, y, -z).
D3DXMATRIX DirectionMatrix(int direction) {
    D3DXMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._22 = 1.0f;
    m._44 = 1.0f;
    switch (direction & 3) {
    case 0: m._13 = 1.0f; m._31 = -1.0f; break;
    case 1: m._11 = 1.0f; m._33 = 1.0f; break;
    case 2: m._13 = -1.0f; m._31 = 1.0f; break;
    default: m._11 = -1.0f; m._33 = -1.0f; break;
    }
    return m;
}

// A block colour of -1 leaves the choice to the item. Its colour wraps at 32, so item colour 35
// counts as 3 and gives material 114.
int RoleColour(int blockColour, uint8_t itemColour) {
    if (blockColour != -1)
        return blockColour;
    return kParkColourMaterials + (itemColour % kParkColourCount);
}

// How one kind of template shape is laid out: its template, its one or two groups and its scales.
struct ShapeLayout {
    const SceneryTemplateVertex* vertices;
    size_t vertexCount;
    uint32_t group1Vertices, group1FirstIndex, group1Triangles;
    uint32_t group2Vertices, group2FirstIndex, group2Triangles;  // 0 vertices: no second group
};

// The index ranges follow one another in the shared template index buffer: the box's 12 triangles
// fill 0 to 35, the lean-to starts at 36 and 54, the gabled roof at 60 and 72. Changing a triangle
// count moves each range behind it. Null means the kind has no template, as for models and trees.
const ShapeLayout* LayoutOf(uint32_t kind) {
    static const ShapeLayout kBox{kBoxTemplate, kBoxVertexCount, 24, 0, 12, 0, 0, 0};
    static const ShapeLayout kLeanTo{kLeanToTemplate, kRoofVertexCount, 14, 36, 6, 4, 54, 2};
    static const ShapeLayout kGabled{kGabledTemplate, kRoofVertexCount, 10, 60, 4, 8, 72, 4};
    switch (kind) {
    case SceneryParams::KIND_BASE:
    case SceneryParams::KIND_WALL: return &kBox;
    case SceneryParams::KIND_LEANTO: return &kLeanTo;
    case SceneryParams::KIND_GABLED: return &kGabled;
    default: return nullptr;
    }
}

// Slope normals depend on the height, so they are worked out here instead of being read from the
// template. With h = 8 the lean-to gives (0, 256, -256), a slope of 45 degrees; a gable side,
// twice as steep for the same height, reaches that at h = 4.
D3DXVECTOR3 TemplateNormal(const SceneryTemplateVertex& t, float h) {
    D3DXVECTOR3 n(t.nx, t.ny, t.nz);
    switch (t.normal) {
    case SceneryTemplateVertex::LEANTO_SLOPE: n = D3DXVECTOR3(0.0f, 256.0f, -32.0f * h); break;
    case SceneryTemplateVertex::GABLE_SLOPE_1: n = D3DXVECTOR3(0.0f, 128.0f, -32.0f * h); break;
    case SceneryTemplateVertex::GABLE_SLOPE_2: n = D3DXVECTOR3(0.0f, 128.0f, 32.0f * h); break;
    default: return n;
    }
    D3DXVec3Normalize(&n, &n);
    return n;
}

void CloseShapeGroup(CGeometryBatch& batch, CRenderState* state, uint32_t firstIndex, uint32_t triangles,
                     uint32_t vertexCount, uint32_t baseVertex) {
    CIndexedPrimitiveGroup group;
    group.m_type = D3DPT_TRIANGLELIST;
    group.m_primitiveCount = triangles;
    group.m_start = firstIndex;
    group.m_vertexCount = vertexCount;
    group.m_minIndex = baseVertex;
    group.m_rebase = 1;
    group.m_state = state;
    batch.CloseGroup(group, nullptr);
}

}  // namespace

// The field need not be zero-terminated, hence the explicit length of 8. Trailing spaces are
// padding and are dropped, while spaces inside the name stay.
std::string SceneryModelFileName(const char (&id)[8]) {
    std::string name(id, 8);
    // An id shorter than its field may also end at a zero byte.
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name + ".x";
}

// Returns a mesh that is both loaded and on the device, or null. On either failure
// DestroyWithRoles runs before the pointer deletes the object.
std::unique_ptr<CMeshObject> LoadSceneryMesh(CD3DEnvironment& environment, const std::string& fileName) {
    auto mesh = std::make_unique<CSceneryMesh>();
    if (FAILED(mesh->Create(&environment, fileName.c_str()))) {
        mesh->DestroyWithRoles();
        return nullptr;
    }
    if (FAILED(mesh->RestoreDeviceObjects(environment.m_device))) {
        // A mesh that is not on the device would draw nothing.
        mesh->DestroyWithRoles();
        return nullptr;
    }
    return mesh;
}

void BuildScenery(CD3DEnvironment& environment, const CMovakDoc& doc, bool hideScenery,
                  const SceneryBatches& batches, const SceneryMeshLoader& loadMesh) {
    // The scenery batch is required: without it models and trees are not built either, whereas a
    // missing alpha or instance batch only skips its own kind.
    if (hideScenery || !batches.scenery)
        return;
    CGeometryBatch& scenery = *batches.scenery;

    bool shapesOk = false;
    if (uint16_t* indices = scenery.CreateIndexBuffer(kSceneryTemplateIndexCount)) {
        std::memcpy(indices, kSceneryTemplateIndices, sizeof kSceneryTemplateIndices);
        scenery.m_indexBuffer->Unlock();
        scenery.m_indexLock = nullptr;
        shapesOk = true;
    }

    // This count must select the same items as the fill loop below, which writes through out
    // without a bounds check. A kind added to LayoutOf is counted here and must be filled there.
    size_t total = 0;
    for (const SceneryItem& item : doc.m_sceneryItems) {
        if (!item.params)
            continue;
        if (const ShapeLayout* layout = LayoutOf(item.params->kind))
            total += layout->vertexCount;
    }
    SceneVertex* out = nullptr;
    if (total > 0 && shapesOk)
        out = static_cast<SceneVertex*>(scenery.CreateVertexBuffer(static_cast<uint32_t>(total), sizeof(SceneVertex)));
    shapesOk = shapesOk && out != nullptr;
    uint32_t nextVertex = 0;

    // What this build has made of each object: its loaded model, or its tree quad's number.
    std::map<const SceneryParams*, CMeshObject*> models;
    // Numbers start at 1, because a new map entry is 0 and that means no quad yet. Keeping a
    // number instead of a pointer stays valid when the vector grows.
    std::map<const SceneryParams*, size_t> treeNumbers;
    std::vector<TreeQuad> trees;

    for (const SceneryItem& item : doc.m_sceneryItems) {
        const SceneryParams* params = item.params;
        if (!params)
            continue;
        const float ix = item.x, iy = item.y, iz = item.z;
        const int colour1 = RoleColour(params->colour1, item.colour1);
        const int colour2 = RoleColour(params->colour2, item.colour2);
        const int colour3 = RoleColour(params->colour3, item.colour3);
        const D3DXMATRIX rotation = DirectionMatrix(item.direction);

        if (params->kind == SceneryParams::KIND_MODEL) {
            if (!batches.instances || !loadMesh)
                continue;
            CMeshObject*& model = models[params];
            if (!model) {
                // Tried again for each item of an object whose model did not load.
                if (std::unique_ptr<CMeshObject> mesh = loadMesh(SceneryModelFileName(params->name)))
                    model = batches.instances->AddMesh(std::move(mesh));
            }
            if (!model)
                continue;
            // With row vectors the translation sits in the fourth row, so the model turns about
            // its own origin first and then moves to the item's place.
            D3DXMATRIX world = rotation;
            world._41 = ix;
            world._42 = iy;
            world._43 = iz;
            batches.instances->AddMeshInstance(model, world, colour1, colour2, colour3);
            continue;
        }

        if (params->kind == SceneryParams::KIND_TREE) {
            if (!batches.alpha)
                continue;
            size_t& number = treeNumbers[params];
            if (number == 0) {
                // The width is measured from the middle, so the quad is 2w wide and h high, with
                // its foot at the origin. The corners are in triangle strip order.
                const float h = params->height, w = params->width;
                uint32_t first = 0;
                SceneVertex* v = batches.alpha->AllocVertices(4, first);
                const float corners[4][4] = {{-w, 0, 0, 1}, {-w, h, 0, 0}, {w, 0, 1, 1}, {w, h, 1, 0}};
                for (int i = 0; i < 4; ++i) {
                    v[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
                    v[i].normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
                    v[i].u = corners[i][2];
                    v[i].v = corners[i][3];
                }
                trees.push_back({0.0f, h / 2.0f, 0.0f, std::max(w, h / 2.0f), static_cast<int>(first)});
                number = trees.size();
            }
            const TreeQuad& quad = trees[number - 1];
            CPrimitiveGroup group;
            group.m_type = D3DPT_TRIANGLESTRIP;
            group.m_primitiveCount = 2;
            group.m_start = static_cast<uint32_t>(quad.firstVertex);
            group.m_state = environment.CreateRenderState(params->colour1, params->texture1);
            // The shared quad stays at the origin, so these bounds are the only part of the group
            // that carries the item's position.
            group.m_bounds = std::make_unique<CBillboardBounds>(ix + quad.x, iy + quad.y, iz + quad.z, quad.radius,
                                                                ix, iy, iz);
            batches.alpha->CloseGroup(group, nullptr);
            continue;
        }

        const ShapeLayout* layout = LayoutOf(params->kind);
        if (!layout || !shapesOk)
            continue;
        const float h = params->height;
        const float run = item.run, count = item.count;
        float scale[3], uRepeat, vRepeat;
        D3DXVECTOR3 at(ix, iy, iz);
        switch (params->kind) {
        case SceneryParams::KIND_BASE:
            scale[0] = 8.0f * run;
            scale[1] = 2.0f * h;
            scale[2] = 8.0f * count;
            uRepeat = run;
            vRepeat = count;
            // Directions 0 and 2 turn the shape by a quarter, which exchanges x and z. Swapping
            // first cancels that, so run lies along world x and count along world z in all four
            // directions.
            if ((item.direction & 1) == 0) {
                std::swap(scale[0], scale[2]);
                std::swap(uRepeat, vRepeat);
            }
            break;
        case SceneryParams::KIND_WALL: {
            scale[0] = 8.0f * run;
            // Here count multiplies the height: h = 8 with count 3 gives a vertical scale of 48
            // and 48 / 16 = 3 texture repeats.
            scale[1] = 2.0f * h * count;
            scale[2] = 0.5f;
            uRepeat = run;
            vRepeat = 2.0f * h * count / 16.0f;
            // The wall stands half its thickness inside its tile's edge.
            static constexpr float kInset[4][2] = {{0.5f, 0.0f}, {0.0f, -0.5f}, {-0.5f, 0.0f}, {0.0f, 0.5f}};
            // Applied to the world position, after the rotation, which is why the table has a row
            // for each direction.
            at.x += kInset[item.direction & 3][0];
            at.z += kInset[item.direction & 3][1];
            break;
        }
        default:  // roofs
            scale[0] = 8.0f * run;
            scale[1] = 2.0f * h;
            scale[2] = 8.0f;
            uRepeat = run;
            vRepeat = 1.0f;
            break;
        }

        const uint32_t first = nextVertex;
        for (size_t i = 0; i < layout->vertexCount; ++i) {
            const SceneryTemplateVertex& t = layout->vertices[i];
            SceneVertex& v = out[nextVertex++];
            const D3DXVECTOR3 normal = TemplateNormal(t, h);
            D3DXVec3TransformNormal(&v.normal, &normal, &rotation);
            // Scaling comes before the rotation, so the factors act along the shape's own axes and
            // the normals need only the rotation.
            const D3DXVECTOR3 local(t.x * scale[0], t.y * scale[1], t.z * scale[2]);
            D3DXVec3TransformCoord(&v.position, &local, &rotation);
            v.position += at;
            // Only coordinates of 1 or more are repeated: with uRepeat 3 a 1 becomes 3, while 0
            // and fractions such as 0.5 stay as they are.
            v.u = t.u >= 1.0f ? t.u * uRepeat : t.u;
            v.v = t.v >= 1.0f ? t.v * vRepeat : t.v;
        }
        CloseShapeGroup(scenery, environment.CreateRenderState(colour1, params->texture1), layout->group1FirstIndex,
                        layout->group1Triangles, layout->group1Vertices, first);
        // The second group's vertices follow directly after the first group's, and it takes the
        // second colour and texture.
        if (layout->group2Vertices > 0)
            CloseShapeGroup(scenery, environment.CreateRenderState(colour2, params->texture2),
                            layout->group2FirstIndex, layout->group2Triangles, layout->group2Vertices,
                            first + layout->group1Vertices);
    }
    scenery.Commit("Scenery", false);
}
