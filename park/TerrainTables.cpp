#include "park/TerrainTables.h"

#include <algorithm>
#include <cmath>

#include "park/MapElement.h"

bool EdgeHeightsEqual(const CliffFace& a, int i, const CliffFace& b, int j) {
    return a.corners[i][0] == b.corners[j][0] && a.corners[i][1] == b.corners[j][1] &&
           a.corners[i][2] == b.corners[j][2];
}

CornerHeightGrid::CornerHeightGrid(int maxX, int maxY)
    : m_stride(static_cast<size_t>(2 * (std::max(maxX, 0) + 1))),
      m_rows(2 * (std::max(maxY, 0) + 1)),
      m_heights(m_stride * static_cast<size_t>(m_rows), 0) {}

void CornerHeightGrid::SetTile(int x, int y, const MapElement& surface, int h) {
    if (!Inside(2 * y + 1, 2 * x + 1) || x < 0 || y < 0)
        return;
    int tl = h, tr = h, bl = h, br = h;
    const int s = surface.b[4];
    const bool steep = (s & 16) != 0;
    if (s & 1)
        br += 4;
    else if (steep)
        tl += 4;
    if (s & 2)
        tr += 4;
    else if (steep)
        bl += 4;
    if (s & 4)
        tl += 4;
    else if (steep)
        br += 4;
    if (s & 8)
        bl += 4;
    else if (steep)
        tr += 4;
    Ref(2 * y, 2 * x) = static_cast<uint16_t>(tl);
    Ref(2 * y, 2 * x + 1) = static_cast<uint16_t>(tr);
    Ref(2 * y + 1, 2 * x) = static_cast<uint16_t>(bl);
    Ref(2 * y + 1, 2 * x + 1) = static_cast<uint16_t>(br);
}

uint16_t CornerHeightGrid::MaxTileCorner(int row, int column) const {
    return std::max({At(2 * row, 2 * column), At(2 * row, 2 * column + 1), At(2 * row + 1, 2 * column),
                     At(2 * row + 1, 2 * column + 1)});
}

uint16_t CornerHeightGrid::MinTileCorner(int row, int column) const {
    return std::min({At(2 * row, 2 * column), At(2 * row, 2 * column + 1), At(2 * row + 1, 2 * column),
                     At(2 * row + 1, 2 * column + 1)});
}

void CornerHeightGrid::GetCornerNormal(int row, int column, D3DXVECTOR3& out) const {
    const int r = 2 * row, c = 2 * column;
    const int p = At(r, c);
    const float a = static_cast<float>(At(r + 1, c) - p);  // rise towards +z across the tile
    const float b = static_cast<float>(At(r, c + 1) - p);  // rise towards +x across the tile
    D3DXVECTOR3 n(-b, 1.0f, -a);
    float count = 1.0f;
    // The tile to the left continues this one along z: its slope joins the average, and so does the
    // tile above when the left tile also runs on smoothly into the one above it.
    if (Inside(r, c - 2) && At(r, c - 2) == p && At(r + 1, c - 2) == At(r + 1, c)) {
        n += D3DXVECTOR3(0.0f, 1.0f, -a);
        count += 1.0f;
        if (Inside(r - 2, c - 2) && At(r, c - 2) == At(r - 2, c - 2) && At(r, c - 1) == At(r - 2, c - 1)) {
            n += D3DXVECTOR3(0.0f, 1.0f, static_cast<float>(At(r - 2, c) - p));
            count += 1.0f;
        }
    }
    // The tile above continues this one along x.
    if (Inside(r - 2, c) && At(r - 2, c) == p && At(r - 2, c + 1) == At(r, c + 1)) {
        n += D3DXVECTOR3(-b, 1.0f, 0.0f);
        count += 1.0f;
    }
    n /= count;
    // Every term has y = 1, so the sum never has zero length.
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    out = D3DXVECTOR3(n.x / length, n.y / length, n.z / length);
}
