// Our own car models, built from boxes and cylinders and written as text .x files: the front,
// ordinary and back cars of the mine train and of both inverted coasters.
//
// Car space: x lateral, y up, z forward, in world units (1.6 per foot), origin at the car's point
// on the track path. Cars are a little shorter than their class's spacing (6.5 ft for the mine
// train, 4 ft for the inverted cars) and put the rider's eye where the class's eye offset is.
// Subsets named "body.bmp" and "trim.bmp" take the ride's vehicle colours when drawn.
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

enum Material { kBody, kTrim, kMetal, kCushion, kLamp, kMaterials };

struct Face {
    std::vector<V3> corners;
    V3 normal;
    Material material;
};

class Model {
public:
    // A flat polygon facing `normal`: its corners are put in the order that makes it a front face
    // for Direct3D (clockwise as seen from outside, so that (b - a) x (c - a) points outwards).
    void Polygon(std::vector<V3> corners, V3 normal, Material m) {
        const V3 n = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        if (Dot(n, normal) < 0) std::reverse(corners.begin() + 1, corners.end());
        faces_.push_back({std::move(corners), normal, m});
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

    // A wheel: a cylinder along x between x0 and x1, centred at (y, z).
    void Wheel(float x0, float x1, float y, float z, float radius, Material m, int segments = 14) {
        const float kPi = 3.14159265f;
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
            const V3 p0{0, y + radius * std::cos(a0), z + radius * std::sin(a0)};
            const V3 p1{0, y + radius * std::cos(a1), z + radius * std::sin(a1)};
            const float am = (a0 + a1) / 2;
            Polygon({{x0, p0.y, p0.z}, {x1, p0.y, p0.z}, {x1, p1.y, p1.z}, {x0, p1.y, p1.z}},
                    {0, std::cos(am), std::sin(am)}, m);
            Polygon({{x0, y, z}, {x0, p0.y, p0.z}, {x0, p1.y, p1.z}}, {-1, 0, 0}, m);
            Polygon({{x1, y, z}, {x1, p0.y, p0.z}, {x1, p1.y, p1.z}}, {1, 0, 0}, m);
        }
    }

    // A wedge under a sloping top: the box lo..hi whose top falls from hi.y at z = lo.z to `low`
    // at z = hi.z (a nose that slopes down towards the front).
    void Wedge(V3 lo, V3 hi, float low, Material m) {
        const V3 a{lo.x, lo.y, lo.z}, b{hi.x, lo.y, lo.z}, c{hi.x, lo.y, hi.z}, d{lo.x, lo.y, hi.z};
        const V3 e{lo.x, hi.y, lo.z}, f{hi.x, hi.y, lo.z}, g{hi.x, low, hi.z}, h{lo.x, low, hi.z};
        const float dy = hi.y - low, dz = hi.z - lo.z;
        const float len = std::sqrt(dy * dy + dz * dz);
        Polygon({a, b, c, d}, {0, -1, 0}, m);
        Polygon({e, f, g, h}, {0, dz / len, dy / len}, m);
        Polygon({a, b, f, e}, {0, 0, -1}, m);
        Polygon({d, c, g, h}, {0, 0, 1}, m);
        Polygon({a, d, h, e}, {-1, 0, 0}, m);
        Polygon({b, c, g, f}, {1, 0, 0}, m);
    }

    std::string Text(const std::string& name) const {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(4);
        s << "xof 0303txt 0032\n// " << name << ": drawn by tools/mkmodels for Quorvane.\n\n";
        s << "Frame Car {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s << " Mesh CarMesh {\n";
        xmesh::WriteFaces(s, faces_, kMaterials);
        // body and trim take the ride's colours; metal, cushions and lamps keep their own.
        s << "   Material { 1.0;1.0;1.0;1.0;; 8.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;; TextureFilename { \"body.bmp\"; } }\n";
        s << "   Material { 1.0;1.0;1.0;1.0;; 8.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;; TextureFilename { \"trim.bmp\"; } }\n";
        s << "   Material { 0.28;0.28;0.30;1.0;; 20.0; 0.6;0.6;0.6;; 0.0;0.0;0.0;; }\n";
        s << "   Material { 0.16;0.11;0.08;1.0;; 2.0; 0.05;0.05;0.05;; 0.0;0.0;0.0;; }\n";
        s << "   Material { 1.0;0.9;0.5;1.0;; 2.0; 0.0;0.0;0.0;; 0.6;0.5;0.2;; }\n";
        s << "  }\n }\n}\n";
        return s.str();
    }

private:
    std::vector<Face> faces_;
};

enum class Position { Front, Middle, Back };

// Mine train: an open wooden tub on a chassis with four wheels, two benches across. Spacing
// 6.5 ft = 10.4 units; the car is 9.6 long and 6.2 wide. The eye (-2, 7, -3) sits above the rear
// bench, 4.2 above its cushion.
Model MineTrainCar(Position where) {
    Model m;
    const float hz = 4.8f;  // half length
    // Chassis: two side beams and cross members, and the axle boxes.
    m.Box({-2.7f, 0.9f, -hz + 0.2f}, {-2.1f, 1.6f, hz - 0.2f}, kTrim);
    m.Box({2.1f, 0.9f, -hz + 0.2f}, {2.7f, 1.6f, hz - 0.2f}, kTrim);
    for (float z : {-3.2f, 0.0f, 3.2f}) m.Box({-2.1f, 1.0f, z - 0.3f}, {2.1f, 1.5f, z + 0.3f}, kTrim);
    for (float z : {-3.2f, 3.2f}) {
        m.Box({-2.1f, 0.6f, z - 0.12f}, {2.1f, 0.84f, z + 0.12f}, kMetal);  // axle
        m.Wheel(-2.6f, -2.05f, 0.72f, z, 0.72f, kMetal);
        m.Wheel(2.05f, 2.6f, 0.72f, z, 0.72f, kMetal);
    }
    // The tub: floor, sides and ends, in planks of the body colour with dark seams between them.
    m.Box({-3.1f, 1.6f, -hz}, {3.1f, 2.0f, hz}, kBody);
    for (int plank = 0; plank < 3; ++plank) {
        const float y0 = 2.0f + plank * 0.82f, y1 = y0 + 0.74f;
        m.Box({-3.1f, y0, -hz}, {-2.75f, y1, hz}, kBody);
        m.Box({2.75f, y0, -hz}, {3.1f, y1, hz}, kBody);
        m.Box({-2.75f, y0, hz - 0.35f}, {2.75f, y1, hz}, kBody);
        m.Box({-2.75f, y0, -hz}, {2.75f, y1, -hz + 0.35f}, kBody);
        // the seam below the plank, set back a little
        const float s0 = y1, s1 = y1 + 0.08f;
        m.Box({-3.05f, s0, -hz + 0.05f}, {-2.8f, s1, hz - 0.05f}, kCushion);
        m.Box({2.8f, s0, -hz + 0.05f}, {3.05f, s1, hz - 0.05f}, kCushion);
    }
    // Corner posts and a top rail in the trim colour.
    for (float x : {-3.15f, 2.8f})
        for (float z : {-hz - 0.05f, hz - 0.3f}) m.Box({x, 1.6f, z}, {x + 0.35f, 4.6f, z + 0.35f}, kTrim);
    m.Box({-3.2f, 4.5f, -hz}, {-2.7f, 4.75f, hz}, kTrim);
    m.Box({2.7f, 4.5f, -hz}, {3.2f, 4.75f, hz}, kTrim);
    // Two benches with backs; the rear one carries the eye.
    for (float z : {-3.0f, 1.2f}) {
        m.Box({-2.7f, 2.0f, z - 0.9f}, {2.7f, 2.8f, z + 0.9f}, kCushion);
        m.Box({-2.7f, 2.8f, z - 1.25f}, {2.7f, 5.2f, z - 0.9f}, kCushion);
        m.Box({-2.7f, 3.4f, z + 1.4f}, {2.7f, 3.7f, z + 1.6f}, kTrim);  // grab bar ahead of the bench
    }
    if (where == Position::Front) {
        // A sloping front board and a lamp.
        m.Wedge({-3.1f, 2.0f, hz}, {3.1f, 4.6f, hz + 0.6f}, 2.6f, kBody);
        m.Box({-0.5f, 3.0f, hz + 0.55f}, {0.5f, 3.8f, hz + 0.75f}, kLamp);
    }
    if (where == Position::Back) {
        // A buffer beam and a red-brown tail lamp.
        m.Box({-2.9f, 1.0f, -hz - 0.35f}, {2.9f, 1.6f, -hz}, kTrim);
        m.Box({-0.4f, 2.6f, -hz - 0.2f}, {0.4f, 3.2f, -hz}, kLamp);
    }
    return m;
}

// Inverted cars hang below the track: the car's point is on the rail, the bogie rides around it
// and a hanger carries a row of seats below, each with a head rest and an over-the-shoulder
// restraint. Spacing 4 ft = 6.4 units; the car is 5.4 long. Eye heights: -6 (inverted) and -4
// (inverted coaster), each 4.2 above the seat cushion.
Model InvertedCar(Position where, const std::vector<float>& seatX, float eyeY) {
    Model m;
    const float hz = 2.7f;
    const float halfRow = seatX.back() + 1.25f;
    // Bogie around the rail: a chassis above the rail and wheels on both sides of it.
    m.Box({-1.6f, 0.9f, -hz + 0.3f}, {1.6f, 1.6f, hz - 0.3f}, kTrim);
    for (float z : {-1.6f, 1.6f}) {
        m.Wheel(-1.45f, -1.0f, 0.3f, z, 0.5f, kMetal);
        m.Wheel(1.0f, 1.45f, 0.3f, z, 0.5f, kMetal);
        m.Box({-0.3f, -0.9f, z - 0.35f}, {0.3f, 0.9f, z + 0.35f}, kMetal);  // upstop arm
    }
    m.Box({-1.6f, -1.5f, -hz + 0.3f}, {1.6f, -0.9f, hz - 0.3f}, kTrim);
    // Hanger down to the seat beam.
    const float cushion = eyeY - 4.2f;  // top of the seat cushion
    const float beamTop = eyeY + 2.8f;  // above the riders' heads
    m.Box({-0.45f, beamTop, -0.45f}, {0.45f, -1.5f, 0.45f}, kTrim);
    m.Box({-halfRow, beamTop - 0.5f, -0.9f}, {halfRow, beamTop, 0.0f}, kTrim);
    for (float x : seatX) {
        const float hw = 1.05f;
        // Shell: seat back with head rest, cushion, sides; the rider faces +z.
        m.Box({x - hw, cushion - 0.5f, -0.3f}, {x + hw, beamTop - 0.5f, 0.15f}, kBody);
        m.Box({x - hw, cushion - 0.5f, 0.15f}, {x + hw, cushion, 2.0f}, kCushion);
        m.Box({x - hw, cushion - 0.9f, -0.3f}, {x + hw, cushion - 0.5f, 2.2f}, kBody);
        m.Box({x - hw - 0.15f, cushion - 0.9f, -0.3f}, {x - hw, cushion + 1.4f, 1.8f}, kBody);
        m.Box({x + hw, cushion - 0.9f, -0.3f}, {x + hw + 0.15f, cushion + 1.4f, 1.8f}, kBody);
        // Over-the-shoulder restraint: a hoop from the head rest over the shoulders, two bars
        // down in front of the chest and a lap pad.
        const float top = eyeY + 1.6f;
        m.Box({x - 0.85f, top, 0.15f}, {x + 0.85f, top + 0.35f, 1.3f}, kTrim);
        for (float side : {-0.7f, 0.45f})
            m.Box({x + side, cushion + 0.9f, 1.1f}, {x + side + 0.25f, top + 0.35f, 1.45f}, kTrim);
        m.Box({x - 0.75f, cushion + 0.4f, 0.9f}, {x + 0.75f, cushion + 1.0f, 1.6f}, kTrim);
        // Foot rest: riders' legs dangle, so only a small bar.
        m.Box({x - 0.8f, cushion - 3.2f, 2.6f}, {x + 0.8f, cushion - 3.0f, 3.0f}, kMetal);
        m.Box({x - 0.1f, cushion - 3.0f, 2.0f}, {x + 0.1f, cushion - 0.9f, 2.6f}, kMetal);
    }
    if (where == Position::Front) {
        // A nose fairing ahead of the bogie, sloping down to the front.
        m.Wedge({-1.6f, -1.5f, hz - 0.3f}, {1.6f, 1.6f, hz + 0.3f}, 0.2f, kBody);
        m.Box({-0.4f, -1.2f, hz + 0.25f}, {0.4f, -0.6f, hz + 0.4f}, kLamp);
    }
    if (where == Position::Back) {
        // A tail fin above the bogie.
        m.Box({-0.12f, 1.6f, -hz + 0.3f}, {0.12f, 2.8f, -hz + 1.4f}, kBody);
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mkmodels OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string out = argv[1];
    struct Item {
        std::string name;
        Model model;
    };
    const std::vector<float> two = {-1.5f, 1.5f};
    const std::vector<float> four = {-4.0f, -1.35f, 1.35f, 4.0f};
    const Item items[] = {
        {"CVMineTrain-f.x", MineTrainCar(Position::Front)},
        {"CVMineTrain-c.x", MineTrainCar(Position::Middle)},
        {"CVMineTrain-b.x", MineTrainCar(Position::Back)},
        {"CVInverted-f.x", InvertedCar(Position::Front, two, -6.0f)},
        {"CVInverted-c.x", InvertedCar(Position::Middle, two, -6.0f)},
        {"CVInverted-b.x", InvertedCar(Position::Back, two, -6.0f)},
        {"CVInvertedCoaster-f.x", InvertedCar(Position::Front, four, -4.0f)},
        {"CVInvertedCoaster-c.x", InvertedCar(Position::Middle, four, -4.0f)},
        {"CVInvertedCoaster-b.x", InvertedCar(Position::Back, four, -4.0f)},
    };
    for (const Item& item : items) {
        std::ofstream file(out + "/" + item.name, std::ios::binary);
        file << item.model.Text(item.name);
        if (!file) {
            std::cerr << "cannot write " << out << "/" << item.name << "\n";
            return 1;
        }
    }
    return 0;
}
