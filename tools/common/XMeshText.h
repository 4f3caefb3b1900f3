// Writing a mesh of flat faces as the body of a text .x "Mesh" object, shared by our model
// generators: the corners of every face as their own vertices, the faces, one normal per face and
// the material index of each face. The caller writes the Mesh header before it and the Material
// blocks and the closing braces after it.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

namespace xmesh {

// Face has `corners` (points with x, y, z), `normal` (x, y, z) and `material` (an index).
template <typename Face>
void WriteFaces(std::ostream& s, const std::vector<Face>& faces, int materialCount) {
    size_t corners = 0;
    for (const Face& f : faces) corners += f.corners.size();
    s << "  " << corners << ";\n";
    size_t k = 0;
    for (const Face& f : faces)
        for (const auto& p : f.corners)
            s << "  " << p.x << ";" << p.y << ";" << p.z << ";" << (++k == corners ? ";" : ",") << "\n";
    s << "  " << faces.size() << ";\n";
    k = 0;
    size_t at = 0;
    for (const Face& f : faces) {
        s << "  " << f.corners.size() << ";";
        for (size_t i = 0; i < f.corners.size(); ++i) s << (i ? "," : "") << at + i;
        at += f.corners.size();
        s << ";" << (++k == faces.size() ? ";" : ",") << "\n";
    }
    s << "  MeshNormals {\n   " << faces.size() << ";\n";
    k = 0;
    for (const Face& f : faces)
        s << "   " << f.normal.x << ";" << f.normal.y << ";" << f.normal.z << ";"
          << (++k == faces.size() ? ";" : ",") << "\n";
    s << "   " << faces.size() << ";\n";
    for (size_t i = 0; i < faces.size(); ++i) {
        s << "   " << faces[i].corners.size() << ";";
        for (size_t c = 0; c < faces[i].corners.size(); ++c) s << (c ? "," : "") << i;
        s << ";" << (i + 1 == faces.size() ? ";" : ",") << "\n";
    }
    s << "  }\n";
    s << "  MeshMaterialList {\n   " << materialCount << ";\n   " << faces.size() << ";\n";
    for (size_t i = 0; i < faces.size(); ++i)
        s << "   " << static_cast<int>(faces[i].material) << (i + 1 == faces.size() ? ";;" : ",") << "\n";
}

}  // namespace xmesh
