/*
 * Gives footpath tiles their rails and, where they are raised, a deck with supports beneath. Build
 * makes three child structures and two batches; AddPathFittings then runs tile by tile, picks a
 * style by the path's variant and spreads the geometry over children and batches; Finish commits
 * the two batches, and Draw shows a batch only once it is committed. Decks share a batch with the
 * box columns, so the column's index pattern must be in place before the first tile is added.
 * World heights are map heights times 2, or times 4 when the document is of the second game.
 */
#include "scene/PathSupports.h"

#include <cstring>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MatrixHelpers.h"
#include "render/PrimitiveGroup.h"
#include "scene/PathBuilder.h"

namespace {

constexpr int kRailMaterial = 65;
constexpr int kDeckTexture = 61;  // "pathbase"

struct Style {
    int material;  // of the supports and the deck
    int railTexture;
};
// By the footpath's variant: 0 a box block, 1 two box columns, 2 two square posts, 3 two tubes.
constexpr Style kStyles[4] = {{71, 60}, {71, 63}, {70, 64}, {73, 62}};

// The height of the high-side corners of a sloped footpath: slope 4 the -x side, 5 the +z side,
// 6 the +x side, 7 the -z side. xSide and zSide name the corner (0 the low coordinate).
float CornerRise(int slope, int xSide, int zSide) {
    // Two corners rise and two stay: with slope 4 and the path at 28, both low-x corners lie at 36
    // and both high-x corners at 28. Other slope values are flat.
    switch (slope) {
    case 4: return xSide == 0 ? 8.0f : 0.0f;
    case 5: return zSide == 1 ? 8.0f : 0.0f;
    case 6: return xSide == 1 ? 8.0f : 0.0f;
    case 7: return zSide == 0 ? 8.0f : 0.0f;
    default: return 0.0f;
    }
}

SceneVertex Vertex(const D3DXVECTOR3& p, const D3DXVECTOR3& n, float u, float v) {
    return SceneVertex{p, n, u, v};
}

}  // namespace

CPathSupports::~CPathSupports() { CPathSupports::Release(); }

void CPathSupports::Build(const SupportContext& owner, const SupportedRide* /*ride*/) {
    // Drops the children of an earlier build, so the structure can be built again for another
    // scene.
    Release();
    CSupportSet::Build(owner, nullptr);
    Release();
    m_rails = m_decks = m_supports = 0;
    m_blocks = std::make_unique<CBoxSupports>();
    m_boxColumn = std::make_unique<CBoxColumn>(1.0f);
    m_tubeColumn = std::make_unique<CSquareTubeColumn>(0.5f);
    m_blocks->Build(owner, nullptr);
    m_boxColumn->Build(owner, nullptr);
    m_tubeColumn->Build(owner, nullptr);
    CD3DEnvironment* env = owner.environment;
    // Without an environment both batches stay null; Finish, Draw, the pattern copy and the deck
    // each test for that.
    m_boxBatch = env ? env->NewSceneBatch() : nullptr;
    m_tubeBatch = env ? env->NewSceneBatch() : nullptr;
    // Each column draws from index position 0 of its batch.
    auto putPattern = [](CGeometryBatch* batch, CSupportColumn& column) {
        if (!batch || column.GetIndexCount() == 0)
            return;
        // The position handed back is not used: the batch is new, so the pattern lands at 0.
        // Anything allocated in the batch before this would shift it and the columns would draw
        // with the wrong indices.
        uint32_t first = 0;
        uint16_t* out = batch->AllocIndices(column.GetIndexCount(), first);
        std::memcpy(out, column.GetIndices(), column.GetIndexCount() * sizeof(uint16_t));
    };
    putPattern(m_boxBatch, *m_boxColumn);
    putPattern(m_tubeBatch, *m_tubeColumn);
}

// Can be called repeatedly or before any Build, as children that are already gone are skipped.
void CPathSupports::Release() {
    for (CSupport* child : {static_cast<CSupport*>(m_blocks.get()), static_cast<CSupport*>(m_boxColumn.get()),
                            static_cast<CSupport*>(m_tubeColumn.get())})
        if (child)
            child->Release();
    m_blocks.reset();
    m_boxColumn.reset();
    m_tubeColumn.reset();
}

void CPathSupports::Finish() {
    // The test lets Finish be called twice without committing a batch again.
    if (m_boxBatch && !m_boxBatch->IsFinished())
        m_boxBatch->Commit("PathBoxSupport", false);
    if (m_tubeBatch && !m_tubeBatch->IsFinished())
        m_tubeBatch->Commit("PathTubeSupport", false);
}

void CPathSupports::Draw(CRenderBatch* pathsBatch) {
    if (m_boxBatch && m_boxBatch->IsFinished())
        m_boxBatch->Draw();
    if (m_tubeBatch && m_tubeBatch->IsFinished())
        m_tubeBatch->Draw();
    if (pathsBatch && pathsBatch->IsFinished())
        pathsBatch->Draw();
    if (m_blocks)
        m_blocks->Render(0.0f);
}

// e must point into the document's own element list for this tile, because the ground is found by
// stepping back from it with e - 1 and e - 2.
void CPathSupports::AddPathFittings(const int* column, const int* row, const MapElement* e, int raised) {
    const CMovakDoc* doc = m_owner.document;
    if (!m_blocks || !column || !row || !e || !doc || doc->m_tileRows.empty())
        return;
    const int c = *column, r = *row;
    // Checked before the tile table is indexed further down.
    if (c < 0 || r < 0 || c > doc->m_maxX || r > doc->m_maxY)
        return;
    const int k = doc->IsSecondGame() ? 2 : 1;
    const float h = static_cast<float>(e->GetBaseHeight() * k * 2);
    const int edges = e->GetPathEdges();
    const int slope = e->GetPathSlope();
    // The mask keeps the index within the four styles.
    const Style& style = kStyles[e->GetPathVariant() & 3];

    // The centre of the tile at the deck's underside, 1 below the path: column 3 gives x = 56.
    const D3DXVECTOR3 P(16.0f * c + 8.0f, h - 1.0f, 16.0f * r + 8.0f);
    // The ground: what lies just below the footpath in its tile's element list. The walk stays in
    // the tile: a footpath that is its tile's first element (or stands on a wall that is) has
    // nothing under it to stand on.
    const MapElement* first = doc->m_tileRows[static_cast<size_t>(r)][static_cast<size_t>(c)];
    float ground = h;
    bool found = false;
    if (first && e > first) {
        const MapElement* below = e - 1;
        if (below->GetType() == MapElement::TYPE_SURFACE) {
            ground = static_cast<float>(below->GetBaseHeight() * k * 2);
            found = true;
        } else if (below->GetType() == MapElement::TYPE_WALL) {
            // A wall is passed over and the top of the element under it taken as ground; a wall
            // that comes first in the tile leaves found unset.
            if (below > first) {
                ground = static_cast<float>((below - 1)->GetClearanceHeight() * k * 2);
                found = true;
            }
        } else {
            ground = static_cast<float>(below->GetClearanceHeight() * k * 2);
            found = true;
        }
    }
    // Clearing raised drops the deck and supports only; the rails below are still made.
    if (!found || !(ground < h - 1.0f + 4.0f))
        raised = 0;

    // The supports stand across the path.
    const D3DXMATRIX* M = DirectionMatrix((edges & 4) ? 2 : 1);
    // Half of the 8 units a sloped path climbs, which is its rise at the middle of the tile, where
    // the supports stand.
    const float lift = slope != 0 ? 4.0f : 0.0f;
    float nx = 0, ny = 1, nz = 0;
    PathSurfaceNormal(slope, nx, ny, nz);

    if (raised) {
        const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
        const int variant = e->GetPathVariant() & 3;
        if (variant == 0) {
            m_blocks->AddSupportBlock(&P, &none, M, 0, 0, style.material, M);
            ++m_supports;
        } else {
            // Distance of each support from the tile's centre, before M turns the pair: 4.5 puts
            // them at 3.5 and 12.5 across the tile, 6 at 2 and 14.
            const float spread = variant == 2 ? 4.5f : 6.0f;
            for (float side : {-spread, spread}) {
                const D3DXVECTOR3 offset(side, 0.0f, 0.0f);
                D3DXVECTOR3 turned;
                D3DXVec3TransformCoord(&turned, &offset, M);
                const float x = P.x + turned.x, z = P.z + turned.z;
                // Each column type must go to the batch that holds its own index pattern.
                // AddSquarePost takes the top height before z, unlike AddColumn.
                if (variant == 1)
                    m_boxColumn->AddColumn(m_boxBatch, x, z, ground, h - 1.0f + lift, style.material);
                else if (variant == 3)
                    m_tubeColumn->AddColumn(m_tubeBatch, x, z, ground, h - 1.0f + lift, style.material);
                else
                    AddSquarePost(x, h - 1.0f + lift, z, ground, style.material);
                ++m_supports;
            }
        }

        // The deck: a slab over the whole tile from the path's surface down by 1.
        if (m_boxBatch) {
            // A connection on either x side (bits 1 and 4) swaps u and v, so that v runs along x
            // instead of z.
            const bool exchange = (edges & 5) != 0;
            const D3DXVECTOR3 up(nx, ny, nz), down(0.0f, -ny, 0.0f);
            SceneVertex top[2][2], bottom[2][2];
            for (int xs = 0; xs < 2; ++xs)
                for (int zs = 0; zs < 2; ++zs) {
                    const float x = 16.0f * c + 16.0f * xs, z = 16.0f * r + 16.0f * zs;
                    const float y = h + CornerRise(slope, xs, zs);
                    const float u = exchange ? static_cast<float>(zs) : static_cast<float>(xs);
                    const float v = exchange ? static_cast<float>(xs) : static_cast<float>(zs);
                    top[xs][zs] = Vertex(D3DXVECTOR3(x, y, z), up, u, v);
                    bottom[xs][zs] = Vertex(D3DXVECTOR3(x, y - 1.0f, z), down, u, v);
                }
            // Six faces of two triangles make exactly 36 vertices; another triangle would need a
            // larger array.
            SceneVertex v[36];
            int n = 0;
            auto tri = [&](const SceneVertex& a, const SceneVertex& b, const SceneVertex& d) {
                v[n++] = a;
                v[n++] = b;
                v[n++] = d;
            };
            const auto &t00 = top[0][0], &t01 = top[0][1], &t10 = top[1][0], &t11 = top[1][1];
            const auto &b00 = bottom[0][0], &b01 = bottom[0][1], &b10 = bottom[1][0], &b11 = bottom[1][1];
            // The corner order makes all twelve triangles face out of the slab; swapping two
            // corners would turn one inward. The side faces reuse the top and bottom vertices,
            // normals included.
            tri(t00, t01, t10);
            tri(t01, t11, t10);
            tri(b01, b00, b10);
            tri(b10, b11, b01);
            tri(t00, b00, b01);
            tri(b01, t01, t00);
            tri(t10, b10, b00);
            tri(b00, t00, t10);
            tri(t11, b11, b10);
            tri(b10, t10, t11);
            tri(t01, b01, b11);
            tri(b11, t11, t01);
            AddTriangleList(*m_boxBatch,
                            m_owner.environment ? m_owner.environment->CreateRenderState(style.material, kDeckTexture)
                                                : nullptr,
                            v, static_cast<size_t>(n));
            ++m_decks;
        }
    }

    // Rails along the open sides, at the path's surface and 4 high.
    const float left = (edges & 1) ? 0.0f : 2.0f, right = (edges & 4) ? 16.0f : 14.0f;
    const float top = (edges & 8) ? 0.0f : 2.0f, bottom = (edges & 2) ? 16.0f : 14.0f;
    auto corner = [&](float lx, float lz, float u, float v, float above) {
        // The point takes the full rise of the nearest tile corner, not a height in between: with
        // slope 4, lx = 2 is raised by 8.
        const int xs = lx >= 8.0f ? 1 : 0, zs = lz >= 8.0f ? 1 : 0;
        SceneVertex out{};
        out.position = D3DXVECTOR3(16.0f * c + lx, h + CornerRise(slope, xs, zs) + above, 16.0f * r + lz);
        out.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        out.u = u;
        out.v = v;
        return out;
    };
    auto rail = [&](float ax, float az, float bx, float bz) {
        AddQuadFromCorners(corner(ax, az, 0, 0, 0), corner(bx, bz, 1, 0, 0), corner(ax, az, 0, 1, 4),
                           corner(bx, bz, 1, 1, 4), kRailMaterial, style.railTexture);
        ++m_rails;
    };
    // A rail stands where the edge bit is clear: edges 0 gives a closed ring of four, 15 gives
    // none.
    if (!(edges & 8))
        rail(left, top, right, top);
    if (!(edges & 2))
        rail(right, bottom, left, bottom);
    if (!(edges & 1))
        rail(left, top, left, bottom);
    if (!(edges & 4))
        rail(right, bottom, right, top);
}
