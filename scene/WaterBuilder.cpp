#include "scene/WaterBuilder.h"

#include <cstring>
#include <memory>

#include "park/MovakDoc.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/SceneVertex.h"

namespace {

// Material of the translucent water colour.
constexpr int kWaterMaterial = 64;

// Steep slopes whose water covers one half of the tile.
constexpr int kShore17 = 0x17;  // the run ends on the tile's diagonal at the top edge
constexpr int kShore1B = 0x1B;  // the run ends on the diagonal at the bottom edge
constexpr int kShore1D = 0x1D;  // the run starts on the diagonal at the bottom edge
constexpr int kShore1E = 0x1E;  // the run starts on the diagonal at the top edge

const MapElement* Surface(const CMovakDoc& doc, int x, int y) {
    if (x < 0 || y < 0 || x > doc.m_maxX || y > doc.m_maxY || static_cast<size_t>(y) >= doc.m_surfaceRows.size())
        return nullptr;
    const auto& row = doc.m_surfaceRows[static_cast<size_t>(y)];
    return static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : nullptr;
}

int WaterLevel(const CMovakDoc& doc, int x, int y) {
    const MapElement* surface = Surface(doc, x, y);
    return surface ? surface->GetWaterLevel() : 0;
}

// Whether span n of the current row continues span o of the row above on both sides.
bool LinesUp(const WaterSpan& n, const WaterSpan& o) {
    bool start = false;
    if (n.startCode == 0 || n.startCode == kShore1D) {
        start = (n.x0 == o.x0 && (o.startCode == 0 || o.startCode == kShore1E)) ||
                (n.x0 == o.x0 + 1 && o.startCode == kShore1D);
    } else if (n.startCode == kShore1E) {
        start = (n.x0 == o.x0 - 1 && (o.startCode == 0 || o.startCode == kShore1E)) ||
                (n.x0 == o.x0 && o.startCode == kShore1D);
    }
    if (!start)
        return false;
    if (n.endCode == 0 || n.endCode == kShore1B) {
        return (n.x1 == o.x1 && (o.endCode == 0 || o.endCode == kShore17)) ||
               (n.x1 == o.x1 - 1 && o.endCode == kShore1B);
    }
    if (n.endCode == kShore17) {
        return (n.x1 == o.x1 + 1 && (o.endCode == 0 || o.endCode == kShore17)) ||
               (n.x1 == o.x1 && o.endCode == kShore1B);
    }
    return false;
}

void ChainOrAppend(std::vector<WaterSpan>& spans, const WaterSpan& span) {
    for (size_t i = 0; i < spans.size(); ++i) {
        WaterSpan& o = spans[i];
        if (o.y == span.y - 1 && LinesUp(span, o)) {
            o.chainEnd = 0;
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1, span);
            return;
        }
    }
    spans.push_back(span);
}

// The x of a span's edge ends, in world units.
float TopLeft(const WaterSpan& s) { return 16.0f * static_cast<float>(s.startCode == kShore1E ? s.x0 + 1 : s.x0); }
float BottomLeft(const WaterSpan& s) { return 16.0f * static_cast<float>(s.startCode == kShore1D ? s.x0 + 1 : s.x0); }
float TopRight(const WaterSpan& s) { return 16.0f * static_cast<float>(s.endCode == kShore17 ? s.x1 : s.x1 + 1); }
float BottomRight(const WaterSpan& s) { return 16.0f * static_cast<float>(s.endCode == kShore1B ? s.x1 : s.x1 + 1); }

SceneVertex WaterVertex(float x, float height, float z) {
    SceneVertex v;
    v.position = D3DXVECTOR3(x, height, z);
    v.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    v.u = x / 16.0f;
    v.v = z / 16.0f;
    return v;
}

}  // namespace

int WaterShoreCode(const CMovakDoc& doc, int x, int y) {
    const MapElement* surface = Surface(doc, x, y);
    if (!surface)
        return 0;
    const int slope = surface->GetSlope();
    const int k = doc.m_parkFormat == 3 ? 2 : 1;
    if (slope >= 0x10 && 4 * surface->GetWaterLevel() - k * surface->GetBaseHeight() <= 4)
        return slope;
    return 0;
}

std::vector<WaterSpan> FindWaterSpans(const CMovakDoc& doc) {
    std::vector<WaterSpan> spans;
    for (int y = 1; y < doc.m_maxY; ++y) {
        for (int x = 1; x < doc.m_maxX; ++x) {
            const int level = WaterLevel(doc, x, y);
            if (level == 0)
                continue;
            const int c0 = WaterShoreCode(doc, x, y);
            int x1 = x;
            // A run ends before the border column: water that reaches the map's edge is drawn up to
            // the last inner tile rather than lost with its whole run.
            if (c0 != kShore1B && c0 != kShore17)
                while (x1 + 1 < doc.m_maxX && WaterLevel(doc, x1 + 1, y) == level)
                    ++x1;
            const WaterSpan span{x, y, x1, y, c0, WaterShoreCode(doc, x1, y), 1};
            ChainOrAppend(spans, span);
            x = x1;
        }
    }
    return spans;
}

void BuildWater(CD3DEnvironment& environment, const CMovakDoc& doc, CGeometryBatch& batch) {
    const std::vector<WaterSpan> spans = FindWaterSpans(doc);
    if (spans.empty())
        return;
    size_t chains = 0;
    for (const WaterSpan& s : spans)
        chains += s.chainEnd != 0 ? 1 : 0;

    // Upper bounds: every span may add one quad, every chain one pair of vertices more.
    const size_t vertexSlots = 2 * spans.size() + 2 * chains;
    const size_t indexSlots = 4 * spans.size();
    auto* vertices = static_cast<SceneVertex*>(
        batch.CreateVertexBuffer(static_cast<uint32_t>(vertexSlots), sizeof(SceneVertex)));
    uint16_t* indices = vertices ? batch.CreateIndexBuffer(static_cast<uint32_t>(indexSlots)) : nullptr;
    if (!vertices || !indices) {
        // Groups without both buffers would draw nothing sound: the batch stays empty.
        batch.Release();
        return;
    }
    CRenderState* state = environment.CreateRenderState(kWaterMaterial, 0);

    // 16-bit indices reach this many vertices.
    constexpr size_t kIndexLimit = 0x10000;
    size_t b = 0;  // first vertex of the current pair
    size_t p = 0;  // next index position
    auto addQuad = [&]() {
        indices[p + 0] = static_cast<uint16_t>(b);
        indices[p + 1] = static_cast<uint16_t>(b + 2);
        indices[p + 2] = static_cast<uint16_t>(b + 1);
        indices[p + 3] = static_cast<uint16_t>(b + 3);
        D3DXVECTOR3 corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = vertices[b + static_cast<size_t>(i)].position;
        CIndexedPrimitiveGroup group;
        group.m_type = D3DPT_TRIANGLESTRIP;
        group.m_primitiveCount = 2;
        group.m_start = static_cast<uint32_t>(p);
        group.m_vertexCount = 4;
        group.m_minIndex = static_cast<uint32_t>(b);
        group.m_rebase = 0;
        group.m_state = state;
        group.m_bounds = std::make_unique<CSphereBounds>(corners, 4);
        batch.CloseGroup(group, nullptr);
        p += 4;
    };

    size_t first = 0;
    while (first < spans.size()) {
        size_t last = first;
        while (spans[last].chainEnd == 0 && last + 1 < spans.size())
            ++last;
        // Each chain writes at most 2 + 2 x its span count vertices from b on.
        if (b + 2 + 2 * (last - first + 1) > kIndexLimit)
            break;
        const WaterSpan& f = spans[first];
        const float height = 8.0f * static_cast<float>(WaterLevel(doc, f.x0, f.y));
        const float top = 16.0f * static_cast<float>(f.y);
        vertices[b] = WaterVertex(TopLeft(f), height, top);
        vertices[b + 1] = WaterVertex(TopRight(f), height, top);
        const WaterSpan* shape = &f;     // first span of the current shore shape
        const WaterSpan* previous = &f;  // the last span of that shape so far
        auto writeBottom = [&](const WaterSpan& s) {
            const float bottom = 16.0f * static_cast<float>(s.y + 1);
            vertices[b + 2] = WaterVertex(BottomLeft(s), height, bottom);
            vertices[b + 3] = WaterVertex(BottomRight(s), height, bottom);
        };
        for (size_t i = first + 1; i <= last; ++i) {
            const WaterSpan& s = spans[i];
            if (s.startCode != shape->startCode || s.endCode != shape->endCode) {
                // The shape ends at the bottom edge of its own last row, so that each quad covers
                // exactly the rows of one shape.
                writeBottom(*previous);
                addQuad();
                b += 2;
                shape = &s;
            }
            previous = &s;
        }
        writeBottom(spans[last]);
        addQuad();
        b += 4;
        first = last + 1;
    }
    batch.Commit("Water", false);
}
