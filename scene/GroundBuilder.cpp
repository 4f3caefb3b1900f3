/*
 * Turns a document's terrain tables into two device batches. Cliff faces are cut into pieces
 * around their openings, and each piece is built here from single triangles. Ground patches arrive
 * as finished vertices and indices, copied whole, so that a patch only names its ranges in the
 * shared buffers. The selection callback steers both halves: a selected ride opens the faces
 * listed for it and drops the patches marked with its shaft, while an empty callback counts as no
 * ride selected. The halves share no state, and each commits its own batch.
 */
#include "scene/GroundBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "park/MovakDoc.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"

// With both bottoms 0, both tops 32 and a footpath opening at 16, the pieces are 0 to 16 and 24 to
// 32. With the opening at 24 the next bottom is already 32, so the loop ends without a top piece.
// With no usable opening the face comes back as one piece, even if it has no height.
std::vector<CliffPiece> CutCliffFace(const CliffFace& face, const OpeningNode* openings,
                                     const RideSelected& selected) {
    std::vector<CliffPiece> pieces;
    const int t0 = face.corners[0][1], t1 = face.corners[1][1];
    int b0 = face.corners[2][1], b1 = face.corners[3][1];
    const OpeningNode* cursor = openings;
    do {
        CliffPiece piece{t0, t1, b0, b1};
        const OpeningNode* node = cursor;
        // After a cut this also passes over an opening less than 8 units above the last one,
        // because it lies inside the gap already cut.
        while (node && !(node->height >= b0 && (node->ride < 0 || (selected && selected(node->ride)))))
            node = node->next;
        if (node) {
            piece.top0 = piece.top1 = node->height;
            b0 = b1 = node->height + 8;
            // The search resumes behind the opening just used, so a pass either moves along the
            // list or sets the bottoms to the tops in the other branch. That is what ends the
            // loop.
            cursor = node->next;
        } else {
            b0 = t0;
            b1 = t1;
        }
        // A piece bounded by an opening never reaches above its own top: on a sloped face the
        // opening can pass the lower end's top, and that end then closes to a point. The whole face
        // stays as it is, also where its two tiles' edges cross (each end then has the other side
        // higher, and the quad fills the gap between both edges).
        if (node || !pieces.empty()) {
            piece.bottom0 = std::min(piece.bottom0, piece.top0);
            piece.bottom1 = std::min(piece.bottom1, piece.top1);
        }
        pieces.push_back(piece);
    } while (b0 < t0 || b1 < t1);
    return pieces;
}

namespace {

const D3DXVECTOR3 kSideNormals[4] = {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};

// Texture v of a height: repeats every 8 height units, counted from the whole multiple of 8 at or
// below the end's bottom.
float TexV(int height, int bottom) {
    // A top of 20 over a bottom of 12 gives 2.5 - 1 = 1.5, and the bottom itself 0.5. Only whole
    // repeats are taken off, so pieces cut at different heights keep the texture aligned.
    return static_cast<float>(height) / 8.0f - std::floor(static_cast<float>(bottom) / 8.0f);
}

void BuildEdges(const CMovakDoc& doc, const RideSelected& selected, CD3DEnvironment& environment,
                CGeometryBatch& edges) {
    for (const CliffFace& face : doc.m_cliffFaces) {
        CPrimitiveGroup group;
        CRenderState* state = environment.CreateRenderState(face.material, 0);
        const D3DXVECTOR3 normal = kSideNormals[face.side & 3];
        // A step of one in the corner's x or z is 16 world units and a height unit is 2, so the 8
        // height units of a texture repeat are as tall as one step is wide.
        const float x0 = 16.0f * face.corners[2][0], z0 = 16.0f * face.corners[2][2];
        const float x1 = 16.0f * face.corners[3][0], z1 = 16.0f * face.corners[3][2];
        const bool alongX = face.side == 1 || face.side == 3;
        const float s = alongX ? static_cast<float>(face.corners[3][0] - face.corners[2][0])
                               : static_cast<float>(face.corners[3][2] - face.corners[2][2]);
        const OpeningNode* openings =
            (face.flags & CliffFace::kHasOpenings) ? doc.GetTileOpenings(face.tileX, face.tileY, face.side) : nullptr;
        for (const CliffPiece& p : CutCliffFace(face, openings, selected)) {
            group.m_state = state;
            const SceneVertex a{D3DXVECTOR3(x0, 2.0f * p.top0, z0), normal, 0.0f, TexV(p.top0, p.bottom0)};
            const SceneVertex b{D3DXVECTOR3(x1, 2.0f * p.top1, z1), normal, s, TexV(p.top1, p.bottom1)};
            const SceneVertex c{D3DXVECTOR3(x1, 2.0f * p.bottom1, z1), normal, s, TexV(p.bottom1, p.bottom1)};
            const SceneVertex d{D3DXVECTOR3(x0, 2.0f * p.bottom0, z0), normal, 0.0f, TexV(p.bottom0, p.bottom0)};
            bool drawn = true;
            // An end whose top equals its bottom has two coinciding corners, which leaves one
            // triangle. All the triangles listed here turn the same way round, so keep the corner
            // order when changing a case. The test is for inequality, not for a higher top, so
            // that faces with crossing edges are still drawn.
            if (p.top0 != p.bottom0 && p.top1 != p.bottom1) {
                edges.AddTriangle(group, d, a, c, nullptr);
                edges.AddTriangle(group, a, b, c, nullptr);
            } else if (p.top1 == p.bottom1 && p.top0 > p.bottom0) {
                edges.AddTriangle(group, d, a, c, nullptr);
            } else if (p.top0 == p.bottom0 && p.top1 > p.bottom1) {
                edges.AddTriangle(group, c, d, b, nullptr);
            } else {
                drawn = false;
            }
            if (drawn)
                group.m_bounds = std::make_unique<CQuadBounds>(d.position, a.position, c.position, b.position, normal);
            edges.CloseGroup(group, nullptr);
        }
    }
    edges.Commit("Edges", false);
}

void BuildPatches(const CMovakDoc& doc, const RideSelected& selected, CD3DEnvironment& environment,
                  CGeometryBatch& ground) {
    const auto& vertices = doc.m_groundVertices;
    const auto& indices = doc.m_groundIndices;
    bool haveVertices = false, haveIndices = false;
    if (!vertices.empty()) {
        if (void* out = ground.CreateVertexBuffer(static_cast<uint32_t>(vertices.size()), sizeof(SceneVertex))) {
            std::memcpy(out, vertices.data(), vertices.size() * sizeof(SceneVertex));
            haveVertices = true;
        }
    }
    if (!indices.empty()) {
        if (uint16_t* out = ground.CreateIndexBuffer(static_cast<uint32_t>(indices.size()))) {
            std::memcpy(out, indices.data(), indices.size() * sizeof(uint16_t));
            haveIndices = true;
        }
    }
    if (ground.m_indexBuffer && ground.m_indexLock) {
        ground.m_indexBuffer->Unlock();
        ground.m_indexLock = nullptr;
    }
    if (ground.m_vertexBuffer && ground.m_vertexLock) {
        ground.m_vertexBuffer->Unlock();
        ground.m_vertexLock = nullptr;
    }
    // Without the vertex buffer nothing can be drawn; without the index buffer only the flat
    // patches, which need none.
    for (const GroundPatch& p : doc.m_groundPatches) {
        if (!haveVertices)
            break;
        // Leaves the ground open where a selected ride's shaft patch would lie. A negative index
        // marks a patch that is kept whatever is selected.
        if (p.shaftRide >= 0 && selected && selected(p.shaftRide))
            continue;
        CRenderState* state = environment.CreateRenderState(p.style, 0);
        const SceneVertex* v = &vertices[static_cast<size_t>(p.firstVertex)];
        if (p.IsFlat()) {
            CPrimitiveGroup group;
            group.m_state = state;
            group.m_type = D3DPT_TRIANGLESTRIP;
            group.m_primitiveCount = 2;
            group.m_start = static_cast<uint32_t>(p.firstVertex);
            group.m_bounds = std::make_unique<CQuadBounds>(v[0].position, v[1].position, v[2].position,
                                                           v[3].position, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
            ground.CloseGroup(group, nullptr);
            continue;
        }
        if (!haveIndices)
            continue;
        // Neighbouring cells share corners: 4 columns by 3 rows need 5 x 4 = 20 vertices and make
        // 2 x 4 x 3 = 24 triangles.
        const auto columns = static_cast<uint32_t>(p.Columns()), rows = static_cast<uint32_t>(p.Rows());
        const uint32_t count = (columns + 1) * (rows + 1);
        CIndexedPrimitiveGroup group;
        group.m_state = state;
        group.m_type = D3DPT_TRIANGLELIST;
        group.m_primitiveCount = 2 * columns * rows;
        group.m_start = static_cast<uint32_t>(p.firstIndex);
        group.m_vertexCount = count;
        group.m_rebase = 1;
        group.m_minIndex = static_cast<uint32_t>(p.firstVertex);
        D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
        float radius = 0.0f;
        // Reads count whole vertices from the patch's first one, so a patch's vertices must be
        // contiguous, and the FVF code must match SceneVertex for the stride to fit.
        D3DXComputeBoundingSphere(&v[0].position, count, kSceneVertexFvf, &centre, &radius);
        group.m_bounds = std::make_unique<CSphereBounds>(centre.x, centre.y, centre.z, radius);
        ground.CloseGroup(group, nullptr);
    }
    ground.m_flags |= CRenderBatch::kTwoSided;
    ground.Commit("Ground", false);
}

}  // namespace

void BuildGround(const CMovakDoc& doc, const RideSelected& selected, CD3DEnvironment& environment,
                 CGeometryBatch* edges, CGeometryBatch* ground) {
    if (edges)
        BuildEdges(doc, selected, environment, *edges);
    if (ground)
        BuildPatches(doc, selected, environment, *ground);
}
