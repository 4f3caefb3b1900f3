// Our own scenery models, built from boxes, slabs and sloped faces and written as text .x files:
// the walls and roof pieces that the program draws as models rather than as scaled boxes.
//
// Model space is the item's own frame before its direction turns it: x and z in world units with
// the origin at the item's reference point, y up from its base. Wall models stand on the tile edge
// that faces +z (the edge's middle is the origin, the tile lies towards -z); roof pieces cover the
// tile around the origin, x and z from -8 to 8. Subsets whose texture is named "mat1", "mat2" or
// "mat3" take the item's colours 1 to 3 when drawn.
//
// The station buildings (entrance and exit) stand on their tile around the origin, x and z from -8
// to 8, with the walk-through along z; their subsets "body.bmp" and "trim.bmp" take the ride view's
// building colours, and their faces carry texture coordinates (one repeat per 16 units) so that the
// station's board texture shows on the walls.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/XMeshText.h"

namespace {

struct V3 {
    float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Unit(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

enum Material { kColour1, kColour2, kColour3, kStone, kMaterials };

// The guest figures' own subsets: body and trim take the guest colours when drawn.
enum GuestMaterial { kGuestBody, kGuestTrim, kGuestSkin, kGuestBalloon, kGuestString, kGuestMaterials };

struct Face {
    std::vector<V3> corners;
    V3 normal;
    Material material;
};

class Model {
public:
    // A flat polygon facing `normal`, its corners ordered so that (b - a) x (c - a) points along it
    // (a front face for Direct3D).
    void Polygon(std::vector<V3> corners, V3 normal, Material m) {
        const V3 n = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        if (Dot(n, normal) < 0) std::reverse(corners.begin() + 1, corners.end());
        faces_.push_back({std::move(corners), Unit(normal), m});
    }
    // A polygon whose normal follows from its corners as given (counter-clockwise seen from the
    // side it faces, in this left-handed frame: (b - a) x (c - a)).
    void Facet(std::vector<V3> corners, Material m) {
        const V3 n = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        faces_.push_back({std::move(corners), Unit(n), m});
    }

    void Box(V3 lo, V3 hi, Material m) {
        const float X[2] = {lo.x, hi.x}, Y[2] = {lo.y, hi.y}, Z[2] = {lo.z, hi.z};
        Polygon({{X[0], Y[0], Z[0]}, {X[0], Y[1], Z[0]}, {X[0], Y[1], Z[1]}, {X[0], Y[0], Z[1]}}, {-1, 0, 0}, m);
        Polygon({{X[1], Y[0], Z[0]}, {X[1], Y[1], Z[0]}, {X[1], Y[1], Z[1]}, {X[1], Y[0], Z[1]}}, {1, 0, 0}, m);
        Polygon({{X[0], Y[0], Z[0]}, {X[1], Y[0], Z[0]}, {X[1], Y[0], Z[1]}, {X[0], Y[0], Z[1]}}, {0, -1, 0}, m);
        Polygon({{X[0], Y[1], Z[0]}, {X[1], Y[1], Z[0]}, {X[1], Y[1], Z[1]}, {X[0], Y[1], Z[1]}}, {0, 1, 0}, m);
        Polygon({{X[0], Y[0], Z[0]}, {X[1], Y[0], Z[0]}, {X[1], Y[1], Z[0]}, {X[0], Y[1], Z[0]}}, {0, 0, -1}, m);
        Polygon({{X[0], Y[0], Z[1]}, {X[1], Y[0], Z[1]}, {X[1], Y[1], Z[1]}, {X[0], Y[1], Z[1]}}, {0, 0, 1}, m);
    }

    // A sloped slab across the tile's width (x from -8 to 8) from (z0, y0) to (z1, y1), `t` thick,
    // with its two end caps.
    void Slope(float z0, float y0, float z1, float y1, float t, Material top, Material under) {
        const V3 a{-8, y0, z0}, b{8, y0, z0}, c{8, y1, z1}, d{-8, y1, z1};
        const V3 e{-8, y0 - t, z0}, f{8, y0 - t, z0}, g{8, y1 - t, z1}, h{-8, y1 - t, z1};
        const V3 along = Unit(V3{0, y1 - y0, z1 - z0});
        // The slab's upper side faces up.
        V3 n = Unit(V3{0, along.z, -along.y});
        if (n.y < 0)
            n = V3{0, -n.y, -n.z};
        Polygon({a, b, c, d}, n, top);
        Polygon({e, f, g, h}, {0, -n.y, -n.z}, under);
        Polygon({a, d, h, e}, {-1, 0, 0}, under);
        Polygon({b, c, g, f}, {1, 0, 0}, under);
    }

    // A face of one of the guest materials (the material index is kept as given).
    void GuestPolygon(std::vector<V3> corners, V3 normal, GuestMaterial m) { Polygon(std::move(corners), normal, static_cast<Material>(m)); }
    void GuestBox(V3 lo, V3 hi, GuestMaterial m) { Box(lo, hi, static_cast<Material>(m)); }

    // The guest figures: "body.bmp" and "trim.bmp" name the subsets that take the guest colours.
    std::string GuestText(const std::string& name) const {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(4);
        s << "xof 0303txt 0032\n// " << name << ": drawn by tools/mkscenery for Quorvane.\n\n";
        s << "Frame Guest {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s << " Mesh GuestMesh {\n";
        xmesh::WriteFaces(s, faces_, kGuestMaterials);
        for (const char* role : {"body.bmp", "trim.bmp"})
            s << "   Material { 1.0;1.0;1.0;1.0;; 4.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; TextureFilename { \"" << role
              << "\"; } }\n";
        s << "   Material { 0.93;0.74;0.58;1.0;; 2.0; 0.05;0.05;0.05;; 0.0;0.0;0.0;; }\n";  // skin
        s << "   Material { 0.90;0.12;0.15;1.0;; 8.0; 0.4;0.4;0.4;; 0.0;0.0;0.0;; }\n";    // balloon
        s << "   Material { 0.25;0.25;0.25;1.0;; 2.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";    // string
        s << "  }\n }\n}\n";
        return s.str();
    }

    std::string Text(const std::string& name) const {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(4);
        s << "xof 0303txt 0032\n// " << name << ": drawn by tools/mkscenery for Quorvane.\n\n";
        s << "Frame Scenery {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s << " Mesh SceneryMesh {\n";
        xmesh::WriteFaces(s, faces_, kMaterials);
        // The three colour roles take the item's colours; stone keeps its own grey.
        for (const char* role : {"mat1", "mat2", "mat3"})
            s << "   Material { 1.0;1.0;1.0;1.0;; 4.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; TextureFilename { \"" << role
              << "\"; } }\n";
        s << "   Material { 0.55;0.53;0.50;1.0;; 2.0; 0.05;0.05;0.05;; 0.0;0.0;0.0;; }\n";
        s << "  }\n }\n}\n";
        return s.str();
    }

    // A station building: colour 1 is the body ("body.bmp"), colour 2 the trim ("trim.bmp"),
    // stone a dark floor and fittings; every corner gets texture coordinates projected on the
    // face's own plane.
    std::string StationText(const std::string& name) const {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(4);
        s << "xof 0303txt 0032\n// " << name << ": drawn by tools/mkscenery for Quorvane.\n\n";
        s << "Frame Station {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s << " Mesh StationMesh {\n";
        xmesh::WriteFaces(s, faces_, kMaterials);
        s << "   Material { 1.0;1.0;1.0;1.0;; 8.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;; TextureFilename { \"body.bmp\"; } }\n";
        s << "   Material { 1.0;1.0;1.0;1.0;; 8.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;; TextureFilename { \"trim.bmp\"; } }\n";
        s << "   Material { 0.85;0.80;0.35;1.0;; 4.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; }\n";  // sign
        s << "   Material { 0.25;0.24;0.22;1.0;; 2.0; 0.05;0.05;0.05;; 0.0;0.0;0.0;; }\n";
        s << "  }\n";
        size_t corners = 0;
        for (const Face& f : faces_) corners += f.corners.size();
        s << "  MeshTextureCoords {\n   " << corners << ";\n";
        size_t k = 0;
        for (const Face& f : faces_) {
            const float ax = std::fabs(f.normal.x), ay = std::fabs(f.normal.y), az = std::fabs(f.normal.z);
            for (const V3& p : f.corners) {
                float u, v;
                if (ay >= ax && ay >= az) {
                    u = p.x / 16;
                    v = p.z / 16;
                } else if (ax >= az) {
                    u = p.z / 16;
                    v = 1 - p.y / 16;
                } else {
                    u = p.x / 16;
                    v = 1 - p.y / 16;
                }
                s << "   " << u << ";" << v << ";" << (++k == corners ? ";" : ",") << "\n";
            }
        }
        s << "  }\n }\n}\n";
        return s.str();
    }

private:
    std::vector<Face> faces_;
};

// Walls: 16 wide along x on the +z edge, standing inside the tile (z from -t to 0).
Model BrickWall() {
    Model m;
    m.Box({-8, 0, -1}, {8, 14.5f, 0}, kColour1);
    m.Box({-8, 14.5f, -1.4f}, {8, 16, 0.4f}, kStone);  // coping
    return m;
}

Model CastleWall(float height) {
    Model m;
    const float body = height - 3;
    m.Box({-8, 0, -1.5f}, {8, body, 0}, kColour1);
    for (float x : {-8.0f, -2.0f, 4.0f})
        m.Box({x, body, -1.5f}, {x + 4, height, 0}, kColour1);  // merlons
    return m;
}

Model LatticeFence() {
    Model m;
    for (float x : {-8.0f, 7.4f})
        m.Box({x, 0, -0.6f}, {x + 0.6f, 16, 0}, kColour1);
    for (float y : {1.0f, 5.5f, 10.0f, 14.5f})
        m.Box({-7.4f, y, -0.5f}, {7.4f, y + 0.6f, -0.1f}, kColour2);
    for (float x : {-5.0f, -1.0f, 3.0f})
        m.Box({x, 0, -0.45f}, {x + 0.4f, 16, -0.15f}, kColour2);
    return m;
}

Model PlankFence() {
    Model m;
    for (float x : {-8.0f, -0.4f, 7.2f})
        m.Box({x, 0, -1}, {x + 0.8f, 16, 0}, kColour1);
    for (float y : {1.5f, 6.5f, 11.5f})
        m.Box({-8, y, -0.5f}, {8, y + 3.5f, -0.1f}, kColour2);
    return m;
}

Model GlassWall() {
    Model m;
    m.Box({-8, 0, -1}, {8, 1.5f, 0}, kColour1);
    m.Box({-8, 14.5f, -1}, {8, 16, 0}, kColour1);
    for (float x : {-8.0f, -0.6f, 6.8f})
        m.Box({x, 1.5f, -1}, {x + 1.2f, 14.5f, 0}, kColour1);
    m.Box({-6.8f, 1.5f, -0.6f}, {6.8f, 14.5f, -0.4f}, kColour2);
    return m;
}

Model ArchWall() {
    Model m;
    m.Box({-8, 0, -1.5f}, {-4, 16, 0}, kColour1);
    m.Box({4, 0, -1.5f}, {8, 16, 0}, kColour1);
    m.Box({-4, 11, -1.5f}, {4, 16, 0}, kColour1);
    m.Box({-8.3f, 15, -1.8f}, {8.3f, 16, 0.3f}, kStone);
    return m;
}

Model LowWall() {
    Model m;
    m.Box({-8, 0, -1}, {8, 7, 0}, kColour1);
    for (float x : {-8.0f, 6.8f})
        m.Box({x, 0, -1.3f}, {x + 1.2f, 8, 0.3f}, kStone);
    return m;
}

// Roof pieces over the tile around the origin.
// A curved roof from the low eave at z = 8 up to the top at z = -8, in five flat strips along a
// quarter circle; `back` turns it round, `height` is its rise.
Model CurvedRoof(bool back, float height) {
    Model m;
    constexpr int kStrips = 5;
    const float kPi = 3.14159265f;
    for (int i = 0; i < kStrips; ++i) {
        const float a0 = kPi / 2 * i / kStrips, a1 = kPi / 2 * (i + 1) / kStrips;
        float z0 = 8 - 16 * std::sin(a0), z1 = 8 - 16 * std::sin(a1);
        const float y0 = height * (1 - std::cos(a0)), y1 = height * (1 - std::cos(a1));
        if (back) {
            z0 = -z0;
            z1 = -z1;
        }
        m.Slope(z0, y0 + 0.5f, z1, y1 + 0.5f, 0.5f, kColour1, kColour2);
    }
    return m;
}

// A corner of a hipped roof: rising from the eaves on the +x and +z sides to the corner at -x, -z.
Model CornerRoof(float height, Material top) {
    Model m;
    const V3 apex{-8, height, -8};
    m.Facet({{8, 0, 8}, {8, 0, -8}, apex}, top);
    m.Facet({{-8, 0, 8}, {8, 0, 8}, apex}, top);
    m.Polygon({{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}}, {0, -1, 0}, kColour2);
    m.Polygon({{-8, 0, -8}, {8, 0, -8}, apex}, {0, 0, -1}, kColour2);
    m.Polygon({{-8, 0, -8}, {-8, 0, 8}, apex}, {-1, 0, 0}, kColour2);
    return m;
}

// A pyramid over the whole tile.
Model SummitRoof() {
    Model m;
    const V3 apex{0, 12, 0};
    const V3 c[4] = {{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}};
    const V3 out[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const V3 a = c[i], b = c[(i + 1) % 4];
        const V3 n = Cross(b - a, apex - a);
        m.Polygon({a, b, apex}, Dot(n, out[i]) > 0 ? n : V3{-n.x, -n.y, -n.z}, kColour1);
    }
    m.Polygon({c[0], c[1], c[2], c[3]}, {0, -1, 0}, kColour2);
    m.Box({-0.6f, 12, -0.6f}, {0.6f, 14, 0.6f}, kColour3);  // finial
    return m;
}

// A flat corrugated roof slab with ridges across it.
Model CorrugatedRoof() {
    Model m;
    m.Box({-8, 0, -8}, {8, 1, 8}, kColour1);
    for (float x = -7; x < 8; x += 2)
        m.Box({x - 0.3f, 1, -8}, {x + 0.3f, 1.4f, 8}, kColour1);
    return m;
}

// A standing guest, about a third of a tile tall, feet on the origin, facing +z: trousers and
// shoes in the trim colour, shirt and sleeves in the body colour, hands and head bare.
Model Guest() {
    Model m;
    for (float x : {-0.75f, 0.1f}) {
        m.GuestBox({x, 0, -0.35f}, {x + 0.65f, 0.35f, 0.5f}, kGuestTrim);      // shoe
        m.GuestBox({x, 0.35f, -0.3f}, {x + 0.65f, 2.4f, 0.3f}, kGuestTrim);    // leg
    }
    m.GuestBox({-0.8f, 2.4f, -0.4f}, {0.8f, 4.3f, 0.4f}, kGuestBody);          // shirt
    for (float x : {-1.2f, 0.8f}) {
        m.GuestBox({x, 2.8f, -0.25f}, {x + 0.4f, 4.2f, 0.25f}, kGuestBody);    // sleeve
        m.GuestBox({x + 0.02f, 2.45f, -0.2f}, {x + 0.38f, 2.8f, 0.2f}, kGuestSkin);  // hand
    }
    m.GuestBox({-0.2f, 4.3f, -0.2f}, {0.2f, 4.5f, 0.2f}, kGuestSkin);          // neck
    m.GuestBox({-0.5f, 4.5f, -0.5f}, {0.5f, 5.5f, 0.5f}, kGuestSkin);          // head
    m.GuestBox({-0.55f, 5.2f, -0.55f}, {0.55f, 5.6f, 0.55f}, kGuestTrim);      // cap
    m.GuestBox({-0.55f, 5.2f, 0.55f}, {0.55f, 5.3f, 0.95f}, kGuestTrim);       // its peak, to the front
    return m;
}

// The guest holding a balloon on a string in the right hand.
Model GuestWithBalloon() {
    Model m = Guest();
    const V3 hand{1.0f, 2.65f, 0.0f};
    const V3 knot{1.6f, 8.2f, 0.2f};
    m.GuestBox({hand.x - 0.04f, hand.y, hand.z - 0.04f}, {hand.x + 0.04f, knot.y, hand.z + 0.04f}, kGuestString);
    // A ball of flat facets: 8 around, 6 from bottom to top.
    constexpr int kAround = 8, kUp = 6;
    const float kPi = 3.14159265f;
    const float radius = 1.2f;
    const V3 c{hand.x, knot.y + radius, hand.z};
    auto at = [&](int i, int j) {
        const float a = 2 * kPi * static_cast<float>(i) / kAround;
        const float b = -kPi / 2 + kPi * static_cast<float>(j) / kUp;
        // A little taller than wide, as balloons are.
        return V3{c.x + radius * std::cos(b) * std::cos(a), c.y + 1.15f * radius * std::sin(b),
                  c.z + radius * std::cos(b) * std::sin(a)};
    };
    for (int j = 0; j < kUp; ++j) {
        for (int i = 0; i < kAround; ++i) {
            std::vector<V3> corners{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (j == 0)
                corners.erase(corners.begin());  // the bottom point
            else if (j == kUp - 1)
                corners.pop_back();  // the top point
            V3 mid{0, 0, 0};
            for (const V3& p : corners)
                mid = V3{mid.x + p.x, mid.y + p.y, mid.z + p.z};
            const float n = static_cast<float>(corners.size());
            mid = V3{mid.x / n, mid.y / n, mid.z / n};
            m.GuestPolygon(corners, mid - c, kGuestBalloon);
        }
    }
    return m;
}

// Station buildings: a booth on each side of the walk-through (x beyond +-4), joined overhead.
// The entrance is tall and open, under a pitched roof with a sign board across its front; the exit
// is low and square, under a flat roof, with a barrier rail across its middle, so that the two are
// told apart at a glance.
constexpr Material kBody = kColour1, kTrim = kColour2, kSign = kColour3;

Model StationEntrance() {
    Model m;
    m.Box({-8, 0, -8}, {8, 0.3f, 8}, kStone);  // floor
    for (float side : {-1.0f, 1.0f}) {
        const float in = 4 * side, out = 8 * side;
        m.Box({std::min(in, out), 0.3f, -6}, {std::max(in, out), 14, 6}, kBody);  // booth
        // Corner posts in the trim colour.
        for (float z : {-7.0f, 6.0f})
            m.Box({std::min(out, out - side), 0, z}, {std::max(out, out - side), 15, z + 1}, kTrim);
        // A window band along the booth's inner side.
        m.Box({std::min(in, in - 0.3f * side), 6, -5}, {std::max(in, in - 0.3f * side), 10, 5}, kStone);
    }
    m.Box({-8, 14, -7}, {8, 15, 7}, kTrim);  // the beam joining the booths
    // Pitched roof along z with its gable ends closed.
    const float y0 = 15, y1 = 21;
    m.Facet({{-8.5f, y0, -7.5f}, {-8.5f, y0, 7.5f}, {0, y1, 7.5f}, {0, y1, -7.5f}}, kTrim);
    m.Facet({{8.5f, y0, 7.5f}, {8.5f, y0, -7.5f}, {0, y1, -7.5f}, {0, y1, 7.5f}}, kTrim);
    m.Polygon({{-8.5f, y0, 7.5f}, {8.5f, y0, 7.5f}, {0, y1, 7.5f}}, {0, 0, 1}, kBody);
    m.Polygon({{-8.5f, y0, -7.5f}, {8.5f, y0, -7.5f}, {0, y1, -7.5f}}, {0, 0, -1}, kBody);
    // The sign board over the way in, on both faces.
    m.Box({-5, 10.5f, 6}, {5, 14, 7}, kSign);
    m.Box({-5, 10.5f, -7}, {5, 14, -6}, kSign);
    return m;
}

Model StationExit() {
    Model m;
    m.Box({-8, 0, -8}, {8, 0.3f, 8}, kStone);  // floor
    for (float side : {-1.0f, 1.0f}) {
        const float in = 5 * side, out = 8 * side;
        m.Box({std::min(in, out), 0.3f, -7}, {std::max(in, out), 9, 7}, kBody);  // booth
        // Vertical trim slats down the booth's outer side.
        for (float z = -6; z < 7; z += 3)
            m.Box({std::min(out, out + 0.3f * side), 0.3f, z - 0.4f}, {std::max(out, out + 0.3f * side), 9, z + 0.4f},
                  kTrim);
    }
    m.Box({-8.5f, 9, -7.5f}, {8.5f, 10.5f, 7.5f}, kTrim);  // flat roof
    m.Box({-3, 10.5f, -1}, {3, 13, 1}, kSign);             // a small sign on the roof
    // The barrier rail across the walk-through, on two posts.
    for (float x : {-5.0f, 4.4f})
        m.Box({x, 0.3f, -0.3f}, {x + 0.6f, 4, 0.3f}, kTrim);
    m.Box({-5, 3.4f, -0.25f}, {5, 4, 0.25f}, kTrim);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mkscenery OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string out = argv[1];
    struct Item {
        std::string name;
        Model model;
    };
    const Item items[] = {
        {"WALLBB33.x", BrickWall()},
        {"WALLCFAR.x", CastleWall(16)},
        {"WALLLT32.x", LatticeFence()},
        {"WALLMN32.x", PlankFence()},
        {"WALLSK32.x", GlassWall()},
        {"WALLTN32.x", ArchWall()},
        {"WALLMM16.x", LowWall()},
        {"CWFCRV32.x", CurvedRoof(false, 16)},
        {"CWBCRV32.x", CurvedRoof(true, 16)},
        {"CWFCRV33.x", CurvedRoof(false, 24)},
        {"CWBCRV33.x", CurvedRoof(true, 24)},
        {"BRCRRF1.x", CornerRoof(8, kColour1)},
        {"BRCRRF2.x", CornerRoof(12, kColour1)},
        {"SUMRF.x", SummitRoof()},
        {"CORROOF.x", CorrugatedRoof()},
    };
    const Item guests[] = {
        {"peep.x", Guest()},
        {"peepballoon.x", GuestWithBalloon()},
    };
    for (const Item& item : guests) {
        std::ofstream file(out + "/" + item.name, std::ios::binary);
        file << item.model.GuestText(item.name);
        if (!file) {
            std::cerr << "cannot write " << out << "/" << item.name << "\n";
            return 1;
        }
    }
    for (const Item& item : items) {
        std::ofstream file(out + "/" + item.name, std::ios::binary);
        file << item.model.Text(item.name);
        if (!file) {
            std::cerr << "cannot write " << out << "/" << item.name << "\n";
            return 1;
        }
    }
    const Item stations[] = {
        {"stationentry.x", StationEntrance()},
        {"stationexit.x", StationExit()},
    };
    for (const Item& item : stations) {
        std::ofstream file(out + "/" + item.name, std::ios::binary);
        file << item.model.StationText(item.name);
        if (!file) {
            std::cerr << "cannot write " << out << "/" << item.name << "\n";
            return 1;
        }
    }
    return 0;
}
