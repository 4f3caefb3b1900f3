/*
 * Turns builders' triangles into pooled vertices or indices with draw records, joins neighbouring
 * triangles into strips, and draws the records through the environment's state cache. A builder
 * keeps passing one working record to the Add methods and ends with CloseGroup, without which the
 * last run is not stored. A run reaches from the record's start to the end of the pool, so nothing
 * else may allocate from that pool while a record is open. Finish converts groups made by shared
 * builders and sorts everything by look; CE1AlphaBatch::DrawSorted orders its records by distance
 * from the eye instead.
 */
#include "edition1/render/E1GeometryBatch.h"

#include <algorithm>
#include <cmath>

#include "edition1/render/E1Environment.h"
#include "render/CullBounds.h"
#include "render/PointList.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"

namespace {

// A zero vector stays zero: degenerate triangles (strip joins, slices that meet in a point) give
// no direction rather than NaN.
D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated comparison also catches NaN, and isfinite catches a length that overflowed to
    // infinity.
    if (!(length > 0.0f) || !std::isfinite(length))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(v.x / length, v.y / length, v.z / length);
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z);
}

bool SameNormal(const SceneVertex& a, const SceneVertex& b)
{
    return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z;
}

// Indices a record of this type and primitive count draws.
uint32_t IndexCount(const CE1DrawRecord& record)
{
    // Four triangles take 12 indices as a list and 6 as a strip.
    return record.IsList() ? record.primitiveCount * 3 : record.primitiveCount + 2;
}

} // namespace

int CompareDrawGroups(const CE1DrawRecord& a, const CE1DrawRecord& b)
{
    const bool ta = a.Is(CE1DrawRecord::kTransparent), tb = b.Is(CE1DrawRecord::kTransparent);
    // Transparency outweighs the rest: a transparent record in slot 3 still sorts after an opaque
    // one in slot 50.
    if (ta != tb)
        return ta ? 1 : -1;
    if (a.textureSlot != b.textureSlot)
        return a.textureSlot < b.textureSlot ? -1 : 1;
    if (a.material != b.material)
        return a.material < b.material ? -1 : 1;
    return 0;
}

CE1GeometryBatch::CE1GeometryBatch(CE1Environment* environment) : CGeometryBatch(environment), m_e1(environment) {}

CE1GeometryBatch::~CE1GeometryBatch() = default;

// ---- Building ---------------------------------------------------------------------------------

void CE1GeometryBatch::StartGroup(CE1DrawRecord& record, const SceneVertex& a, const SceneVertex& b,
                                  const SceneVertex& c, CPointList* points)
{
    uint32_t first = 0;
    SceneVertex* out = AllocVertices(3, first);
    out[0] = a;
    out[1] = b;
    out[2] = c;
    if (points)
        points->AddVertexPositions(out, 3);
    // CloseGroup later takes the pool's size minus this start as the vertex count.
    record.start = first;
    record.primitiveCount = 1;
}

// In a strip one more vertex makes one more triangle with the two before it, hence the single
// increment. The record must be the last one that allocated vertices.
void CE1GeometryBatch::AppendVertex(CE1DrawRecord& record, const SceneVertex& v, CPointList* points)
{
    uint32_t first = 0;
    SceneVertex* out = AllocVertices(1, first);
    *out = v;
    if (points)
        points->AddVertexPositions(out, 1);
    ++record.primitiveCount;
}

void CE1GeometryBatch::AddTriangle(CE1DrawRecord& record, SceneVertex a, SceneVertex b, SceneVertex c,
                                   CPointList* points, bool makeNormals)
{
    if (record.primitiveCount == 0) {
        StartGroup(record, a, b, c, points);
        return;
    }
    auto addToList = [&] {
        uint32_t first = 0;
        SceneVertex* out = AllocVertices(3, first);
        out[0] = a;
        out[1] = b;
        out[2] = c;
        if (points)
            points->AddVertexPositions(out, 3);
        ++record.primitiveCount;
    };
    if (record.IsList()) {
        addToList();
        return;
    }

    // The strip's next triangle is (P, L, new) after an even number of vertices and (L, P, new)
    // after an odd one; a caller's (P, new, L) or (P, L, new) keeps that winding. Generated
    // normals replace whatever the vertices carry, so then only positions need to match.
    const size_t count = VertexPoolCount();
    const bool compareUv = m_environment && m_environment->m_compareTexCoords != 0;
    auto same = [&](const SceneVertex& x, const SceneVertex& y) {
        return SameVertex(x, y, compareUv) && (makeNormals || SameNormal(x, y));
    };
    if (record.start + 3 <= count) {
        // k counts this strip's own vertices, while count covers the whole pool. Take a strip v0,
        // v1, v2: k is 3, so the triangle (v1, new, v2) appends its middle corner. With that
        // vertex as v3, k is 4 and (v2, v3, new) appends its last corner. The triangle must start
        // at the last vertex but one; the same triangle given from another corner does not join.
        const size_t k = count - record.start;
        const SceneVertex p = VertexPool()[count - 2];
        const SceneVertex l = VertexPool()[count - 1];
        if (same(a, p)) {
            if (k % 2 == 0 && same(b, l)) {
                AppendVertex(record, c, points);
                return;
            }
            if (k % 2 == 1 && same(c, l)) {
                AppendVertex(record, b, points);
                return;
            }
        }
    }
    // The three vertices already stored read the same as a list of one triangle, so changing the
    // type is enough. The record then stays a list, taking three vertices per triangle, until it
    // is closed.
    if (count == 3) {
        // Only the batch's very first triangle so far: the record becomes a list instead.
        record.SetType(D3DPT_TRIANGLELIST);
        addToList();
        return;
    }
    // The old run is stored before the new vertices are allocated, because CloseGroup counts
    // everything up to the end of the pool as part of the run.
    CloseGroup(record, points, makeNormals);
    StartGroup(record, a, b, c, points);
}

// Needs vertexCount, which CloseGroup sets just before. A list gets one flat normal per triangle;
// a strip gets smooth normals averaged over the faces that share each vertex.
void CE1GeometryBatch::GenerateNormals(const CE1DrawRecord& record)
{
    SceneVertex* v = MutableVertexPool() + record.start;
    const uint32_t n = record.vertexCount;
    if (record.IsList()) {
        for (uint32_t i = 0; i + 2 < n; i += 3) {
            const D3DXVECTOR3 face =
                Unit(Cross(Minus(v[i + 1].position, v[i].position), Minus(v[i + 2].position, v[i].position)));
            v[i].normal = v[i + 1].normal = v[i + 2].normal = face;
        }
        return;
    }
    // n is unsigned, so with fewer than three vertices n - 2 would be no face at all or wrap to a
    // huge size.
    if (n < 3)
        return;
    // Face i of a strip is wound one way for even i and the other for odd i, so that every face
    // normal points to the strip's front.
    std::vector<D3DXVECTOR3> faces(n - 2);
    for (uint32_t i = 0; i + 2 < n; ++i) {
        const D3DXVECTOR3 e1 = Minus(v[i + 1].position, v[i].position);
        const D3DXVECTOR3 e2 = Minus(v[i + 2].position, v[i].position);
        faces[i] = Unit(i % 2 == 0 ? Cross(e1, e2) : Cross(e2, e1));
    }
    // Vertex i lies in faces i - 2, i - 1 and i (those that exist).
    for (uint32_t i = 0; i < n; ++i) {
        D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
        // Five vertices make faces 0 to 2: vertex 0 sums face 0 alone, vertex 2 sums all three,
        // and vertex 4 sums face 2 alone. The faces are unit vectors, so a large face weighs no
        // more than a small one and a degenerate face adds nothing.
        for (uint32_t f = (i >= 2 ? i - 2 : 0); f <= i && f < n - 2; ++f) {
            sum.x += faces[f].x;
            sum.y += faces[f].y;
            sum.z += faces[f].z;
        }
        v[i].normal = Unit(sum);
    }
}

// Stores the open run and leaves the record ready for the next one as a strip. An empty record
// stores nothing and only has its type reset, so closing twice does no harm. Normals are generated
// for non-indexed runs only.
void CE1GeometryBatch::CloseGroup(CE1DrawRecord& record, CPointList* points, bool makeNormals)
{
    if (record.primitiveCount > 0) {
        if (record.Is(CE1DrawRecord::kIndexed)) {
            // This is a count of indices for now; CreateDrawGroup replaces it with the span of
            // vertices the indices cover.
            record.vertexCount = static_cast<uint32_t>(IndexPoolCount()) - record.start;
            CreateDrawGroup(record, points);
            // CreateDrawGroup clears the flag, and it is set again so that the working record goes
            // on as an indexed one.
            record.flags |= CE1DrawRecord::kIndexed;
            record.SetType(D3DPT_TRIANGLESTRIP);
            return;
        }
        record.vertexCount = static_cast<uint32_t>(VertexPoolCount()) - record.start;
        // Has to happen before the record is stored, since CreateDrawGroup sets vertexCount back
        // to 0.
        if (makeNormals)
            GenerateNormals(record);
        CreateDrawGroup(record, points);
    }
    record.SetType(D3DPT_TRIANGLESTRIP);
}

void CE1GeometryBatch::CreateDrawGroup(CE1DrawRecord& record, CPointList* points)
{
    if (record.primitiveCount == 0)
        return;
    // A rebased record brings its own range, and once an index buffer exists the range is left as
    // given.
    if (record.Is(CE1DrawRecord::kIndexed) && !record.Is(CE1DrawRecord::kRebased) && !m_indexBuffer) {
        // The index range the record's draw covers.
        const uint32_t first = record.start;
        const uint32_t count = IndexCount(record);
        if (first + count <= IndexPoolCount() && count > 0) {
            const uint16_t* indices = IndexPool() + first;
            // The indices 8, 10, 9, 8, 11, 10 give minIndex 8 and vertexCount 11 + 1 - 8 = 4.
            const auto [low, high] = std::minmax_element(indices, indices + count);
            record.minIndex = *low;
            record.vertexCount = static_cast<uint32_t>(*high) + 1u - *low;
        }
    }
    // Resolved before storing, because both the transparency test and the sort by slot need the
    // slot that is really drawn.
    if (record.textureSlot == 0)
        record.textureSlot = m_e1->ResolveSlot(record.material, 0);
    // The sphere covers the points gathered for this run, and the list is then emptied so that the
    // next sphere starts afresh. Without points the record is not culled by a sphere. The
    // transparent pass also sorts by the centre, so its records need points or a centre set by the
    // builder.
    if (points && !points->IsEmpty()) {
        D3DXComputeBoundingSphere(points->GetData(), static_cast<uint32_t>(points->GetSize()), D3DFVF_XYZ,
                                  &record.centre, &record.radius);
        record.flags |= CE1DrawRecord::kSphereCulled;
        points->RemoveAll();
    }
    AddDrawRecord(record);

    // The working record is reset for the next run, but keeps its material, billboard position and
    // texture matrix. The slot returns to 0, so the next run draws with the material's own slot
    // unless the builder sets another before the run is stored.
    record.vertexCount = 0;
    record.minIndex = CE1DrawRecord::kOpenMinIndex;
    record.primitiveCount = 0;
    record.textureSlot = 0;
    record.flags &= static_cast<uint16_t>(~(CE1DrawRecord::kIndexed | CE1DrawRecord::kSphereCulled));
    record.SetType(D3DPT_TRIANGLESTRIP);
}

void CE1GeometryBatch::AddDrawRecord(const CE1DrawRecord& record)
{
    auto copy = std::make_unique<CE1DrawRecord>(record);
    // Decided on the copy from the environment's tables, whatever the working record's flag said.
    if (m_e1->IsTransparent(copy->material, copy->textureSlot))
        copy->flags |= CE1DrawRecord::kTransparent;
    else
        copy->flags &= static_cast<uint16_t>(~CE1DrawRecord::kTransparent);
    m_primitiveTotal += copy->primitiveCount;
    m_records.push_back(std::move(copy));
}

void CE1GeometryBatch::StartIndexedGroup(CE1DrawRecord& record, uint16_t i0, uint16_t i1, uint16_t i2)
{
    uint32_t first = 0;
    uint16_t* out = AllocIndices(3, first);
    out[0] = i0;
    out[1] = i1;
    out[2] = i2;
    record.start = first;
    record.primitiveCount = 1;
}

void CE1GeometryBatch::AddIndexedTriangle(CE1DrawRecord& record, uint16_t i0, uint16_t i1, uint16_t i2,
                                          CPointList* points)
{
    // Set on every call because a record that went through CreateDrawGroup comes back without it.
    // The points are only passed on to CloseGroup; no positions are added here, so the caller has
    // to gather them.
    record.flags |= CE1DrawRecord::kIndexed;
    if (record.primitiveCount == 0) {
        StartIndexedGroup(record, i0, i1, i2);
        return;
    }
    auto append = [&](std::initializer_list<uint16_t> values) {
        uint32_t first = 0;
        uint16_t* out = AllocIndices(values.size(), first);
        std::copy(values.begin(), values.end(), out);
        ++record.primitiveCount;
    };
    if (record.IsList()) {
        append({i0, i1, i2});
        return;
    }
    const size_t n = IndexPoolCount();
    if (n >= record.start + 2) {
        const uint16_t before = IndexPool()[n - 2], last = IndexPool()[n - 1];
        // The joining rule of AddTriangle, applied to index values. After 4, 5, 6 the triangle (5,
        // 7, 6) appends 7, and after that (6, 7, 8) appends 8. Equal vertices stored under
        // different indices do not join.
        const size_t k = n - record.start;
        if (i0 == before) {
            if (k % 2 == 0 && i1 == last) {
                append({i2});
                return;
            }
            if (k % 2 == 1 && i2 == last) {
                append({i1});
                return;
            }
        }
    }
    // n is the size of the whole index pool, so this holds only while the batch has a single
    // indexed triangle.
    if (n == 3) {
        // Only the batch's very first triangle so far: the record becomes a list instead.
        record.SetType(D3DPT_TRIANGLELIST);
        append({i0, i1, i2});
        return;
    }
    CloseGroup(record, points, false);
    StartIndexedGroup(record, i0, i1, i2);
}

// Stores the quad at once as a strip record of its own. The corners go in zigzag order: 0, 1, 2, 3
// draws the triangles 0, 1, 2 and 1, 3, 2, which share the edge from 1 to 2.
void CE1GeometryBatch::AddIndexedQuad(CE1DrawRecord& record, uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3,
                                      CPointList* points)
{
    // Triangles still open in the record are stored first, not overwritten by the quad.
    if (record.primitiveCount > 0)
        CloseGroup(record, points, false);
    record.flags |= CE1DrawRecord::kIndexed;
    record.SetType(D3DPT_TRIANGLESTRIP);
    uint32_t first = 0;
    uint16_t* out = AllocIndices(4, first);
    out[0] = i0;
    out[1] = i1;
    out[2] = i2;
    out[3] = i3;
    record.start = first;
    record.primitiveCount = 2;
    CloseGroup(record, points, false);
}

// ---- Finishing and drawing --------------------------------------------------------------------

void CE1GeometryBatch::AdoptSharedGroups()
{
    // Rewrites each non-empty list or strip group as a draw record, so that one sort and one
    // drawing loop serve both kinds of builder.
    for (const auto& group : m_groups) {
        if (!group || group->m_primitiveCount == 0)
            continue;
        CE1DrawRecord record;
        record.SetType(group->m_type & CE1DrawRecord::kTypeMask);
        record.start = group->m_start;
        record.primitiveCount = group->m_primitiveCount;
        if (!group->IsList() && !group->IsStrip())
            continue; // no builder makes other kinds; a record could not draw one
        if (const auto* indexed = dynamic_cast<const CIndexedPrimitiveGroup*>(group.get())) {
            record.flags |= CE1DrawRecord::kIndexed;
            if (indexed->m_rebase)
                record.flags |= CE1DrawRecord::kRebased;
            record.minIndex = indexed->m_minIndex;
            record.vertexCount = indexed->m_vertexCount;
        } else {
            record.vertexCount = record.IsList() ? 3 * record.primitiveCount : record.primitiveCount + 2;
            record.minIndex = 0;
        }
        // The default state (no row) draws with the all-zero material, as it does in the shared
        // batches: a row past the table stands for it.
        const CRenderState* state = group->m_state;
        record.material = state && state->m_materialRow >= 0 ? static_cast<uint32_t>(state->m_materialRow)
                                                             : kNoMaterial;
        // A signal state names its texture in m_signalSlot, other states in m_textureSlot. A slot
        // of 0 is not resolved further here.
        record.textureSlot = state ? static_cast<uint32_t>(state->IsSignal() ? state->m_signalSlot
                                                                             : state->m_textureSlot)
                                   : 0u;
        // A group with bounds of another kind, or with none, becomes a record that is not culled
        // by a sphere.
        if (const auto* sphere = dynamic_cast<const CSphereBounds*>(group->m_bounds.get())) {
            record.centre = sphere->m_centre;
            record.radius = sphere->m_radius;
            record.flags |= CE1DrawRecord::kSphereCulled;
        }
        AddDrawRecord(record);
    }
    // Emptied so that a group turned into a record is not handled a second time.
    m_groups.clear();
}

void CE1GeometryBatch::Finish()
{
    // Comes before the sort, so that the adopted records take their place among the others.
    AdoptSharedGroups();
    CRenderBatch::Finish();
    // A stable sort keeps the build order among records of one look, so the picture of coplanar
    // records does not change from run to run.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const std::unique_ptr<CE1DrawRecord>& a, const std::unique_ptr<CE1DrawRecord>& b) {
                         return CompareDrawGroups(*a, *b) < 0;
                     });
}

void CE1GeometryBatch::Release()
{
    m_records.clear();
    m_records.shrink_to_fit();
    m_primitiveTotal = 0;
    CRenderBatch::Release();
}

// Returns whether it changed the depth bias, in which case the caller must set it back to 1. A
// batch whose bias is 1 leaves that state untouched.
bool CE1GeometryBatch::Bind()
{
    IDirect3DDevice8* device = m_environment->m_device;
    device->SetVertexShader(m_fvf);
    device->SetStreamSource(0, m_vertexBuffer, sizeof(SceneVertex));
    if (m_indexBuffer)
        device->SetIndices(m_indexBuffer, 0);
    if (m_depthBias != 1) {
        device->SetRenderState(D3DRS_ZBIAS, static_cast<DWORD>(m_depthBias));
        return true;
    }
    return false;
}

HRESULT CE1GeometryBatch::Submit(const CE1DrawRecord& record)
{
    IDirect3DDevice8* device = m_environment->m_device;
    const auto type = static_cast<D3DPRIMITIVETYPE>(record.Type());
    HRESULT hr;
    if (!record.Is(CE1DrawRecord::kIndexed)) {
        hr = device->DrawPrimitive(type, record.start, record.primitiveCount);
    } else if (!m_indexBuffer) {
        return D3DERR_INVALIDCALL;
    } else if (record.Is(CE1DrawRecord::kRebased)) {
        // The indices of a rebased record count from minIndex: with minIndex 500, index 3 fetches
        // vertex 503. The lowest index passed to the draw call is therefore 0.
        device->SetIndices(m_indexBuffer, record.minIndex);
        hr = device->DrawIndexedPrimitive(type, 0, record.vertexCount, record.start, record.primitiveCount);
    } else {
        // Every indexed record uses its own base: one left by a rebased record would shift it.
        device->SetIndices(m_indexBuffer, 0);
        hr = device->DrawIndexedPrimitive(type, record.minIndex, record.vertexCount, record.start,
                                          record.primitiveCount);
    }
    // Only triangles the device accepted are counted.
    if (SUCCEEDED(hr))
        m_e1->m_triangleCount += record.primitiveCount;
    return hr;
}

HRESULT CE1GeometryBatch::DrawRecord(const CE1DrawRecord& record)
{
    CE1Environment* env = m_e1;
    // Being out of sight counts as success, so the drawing loop goes on to the next record.
    if (record.Is(CE1DrawRecord::kSphereCulled) && !env->IsSphereVisible(record.centre, record.radius))
        return D3D_OK;
    env->SelectTextureMatrix(record.textureMatrix);
    env->SelectTexture(record.textureSlot, true);
    env->SelectTextureTransform(record.textureSlot);
    // A failed material ends the record here, before it could be drawn with the material of an
    // earlier one.
    if (const HRESULT hr = env->SelectMaterial(record.material); FAILED(hr))
        return hr;
    return Submit(record);
}

HRESULT CE1GeometryBatch::Draw()
{
    CE1Environment* env = m_e1;
    IDirect3DDevice8* device = env ? env->m_device : nullptr;
    if (!device || !m_vertexBuffer)
        return D3D_OK; // never committed, or refused by the device: nothing to draw
    // This flag and sphere belong to the whole batch, not to a record, and are tested before any
    // device state is changed.
    if ((m_flags & kSphereCulled) && !env->IsSphereVisible(m_sphereCentre, m_sphereRadius))
        return D3D_OK;
    const bool twoSided = (m_flags & kTwoSided) != 0;
    if (twoSided)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const bool biased = Bind();
    env->BeginRecords();
    HRESULT result = D3D_OK;
    for (const auto& record : m_records) {
        result = DrawRecord(*record);
        // The loop is left rather than the method, so that culling and depth bias are put back
        // below even after a failure.
        if (FAILED(result))
            break;
    }
    env->EndRecords();
    if (twoSided)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (biased)
        device->SetRenderState(D3DRS_ZBIAS, 1);
    return result;
}

// ---- The transparent batch ----------------------------------------------------------------------

CE1AlphaBatch::CE1AlphaBatch(CE1Environment* environment) : CE1GeometryBatch(environment)
{
    // Makes the inherited Draw turn culling off as well; DrawSorted does so by itself.
    m_flags |= kTwoSided;
}

CE1AlphaBatch::~CE1AlphaBatch()
{
    m_workList.clear();
}

// Selects only texture and material, since DrawSorted has set blending and the colour operation
// for the whole pass. Neither the record's sphere nor its texture matrix is used.
HRESULT CE1AlphaBatch::DrawTransparentRecord(const CE1DrawRecord& record)
{
    CE1Environment* env = E1();
    env->SelectTexture(record.textureSlot, false);
    if (const HRESULT hr = env->SelectMaterial(record.material); FAILED(hr))
        return hr;
    return Submit(record);
}

HRESULT CE1AlphaBatch::DrawSorted()
{
    CE1Environment* env = E1();
    IDirect3DDevice8* device = env ? env->m_device : nullptr;
    // Records left from a frame whose drawing failed would be drawn twice.
    m_workList.clear();
    if (!device || !m_vertexBuffer)
        return D3D_OK;

    // Has to precede the state changes below: when it forgets the cache, it turns blending and the
    // colour operation off on the device.
    env->BeginRecords();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Tells the cache about the call above, so that a later opaque record knows it has to switch
    // blending off.
    env->m_cachedAlphaBlend = 1;
    const bool biased = Bind();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

    const D3DXPLANE& plane = env->m_eyePlane;
    for (const auto& record : m_records) {
        const D3DXVECTOR3& c = record->centre;
        // Only the centre is tested, and a centre exactly on the plane counts as behind. With the
        // plane (0, 0, 1, -10), z = 10 gives 0 and is left out, while z = 12 gives 2 and is kept.
        if (plane.a * c.x + plane.b * c.y + plane.c * c.z + plane.d <= 0.0f) {
            record->flags |= CE1DrawRecord::kBehindEye;
            continue;
        }
        record->flags &= static_cast<uint16_t>(~CE1DrawRecord::kBehindEye);
        // The work list borrows pointers to records that m_records owns, so it must not outlive
        // them.
        m_workList.push_back(record.get());
    }
    const D3DXVECTOR3 eye = env->m_eye;
    // Squared distances sort in the same order as distances and need no square root: an offset of
    // (3, 4, 0) gives 25.
    auto distance2 = [&eye](const CE1DrawRecord* r) {
        const float dx = r->centre.x - eye.x, dy = r->centre.y - eye.y, dz = r->centre.z - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // Farthest first; records at equal distance keep their batch order.
    std::stable_sort(m_workList.begin(), m_workList.end(),
                     [&](const CE1DrawRecord* a, const CE1DrawRecord* b) { return distance2(a) > distance2(b); });

    HRESULT result = D3D_OK;
    bool billboardSet = false;
    for (const CE1DrawRecord* record : m_workList) {
        if (record->Is(CE1DrawRecord::kBillboard)) {
            D3DXMATRIX billboard;
            if (m_billboardMatrix)
                billboard = *m_billboardMatrix;
            else
                D3DXMatrixIdentity(&billboard);
            // The fourth row holds the translation, so the shared matrix supplies the orientation
            // and each record its own place. The change is made on a copy, leaving the caller's
            // matrix as it was.
            billboard._41 = record->billboardPosition.x;
            billboard._42 = record->billboardPosition.y;
            billboard._43 = record->billboardPosition.z;
            device->SetTransform(D3DTS_WORLD, &billboard);
            billboardSet = true;
        } else if (billboardSet) {
            // The world matrix is put back only when a billboard came just before, which spares
            // runs of ordinary records the call.
            device->SetTransform(D3DTS_WORLD, &env->m_world);
            billboardSet = false;
        }
        result = DrawTransparentRecord(*record);
        if (FAILED(result))
            break;
    }
    m_workList.clear();

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (biased)
        device->SetRenderState(D3DRS_ZBIAS, 1);
    if (env->m_cachedTextureTransform) {
        // Cache and device change together, so that the next SelectTextureTransform compares with
        // what is really set.
        env->m_cachedTextureTransform = 0;
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    // Set without a test, because the loop may have ended, or broken off, on a billboard.
    device->SetTransform(D3DTS_WORLD, &env->m_world);
    D3DXMatrixMultiply(&env->m_worldView, &env->m_world, &env->m_view);
    env->EndRecords();
    return result;
}
