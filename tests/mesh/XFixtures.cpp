/*
 * Builds small .x models in memory: the text ones are streamed piece by piece, with MaterialText
 * supplying each material block, and the binary one is appended token by token through
 * TokenWriter. Counts come before the items they count, so a count and its items must change
 * together. No state is kept between calls.
 */
#include "XFixtures.h"

#include <cstring>
#include <sstream>

namespace xfix {

namespace {

// Only the alpha and the texture vary; the colour, power and specular values are fixed, and the
// mesh tests compare against them. An empty texture leaves the whole TextureFilename block out
// instead of writing an empty name.
std::string MaterialText(const std::string& texture, float alpha) {
    std::ostringstream s;
    s << "  Material {\n   0.5;0.6;0.7;" << alpha << ";;\n   8.0;\n   0.1;0.1;0.1;;\n   0.0;0.0;0.0;;\n";
    if (!texture.empty())
        s << "   TextureFilename { \"" << texture << "\"; }\n";
    s << "  }\n";
    return s.str();
}

}  // namespace

std::string Quad(const std::string& texture0, const std::string& texture1, float alpha1) {
    std::ostringstream s;
    s << "xof 0303txt 0032\n"
         "template Dummy { <00000000-0000-0000-0000-000000000000> DWORD x; }\n"
         "// a comment\n"
         "Frame Root {\n"
         " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
         " Mesh Quad {\n"
         "  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
         "  2; 3;0,1,2;, 3;0,2,3;;\n"
         "  MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }\n"
         "  MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }\n"
         "  MeshMaterialList { 2; 2; 0, 1;;\n"
      << MaterialText(texture0, 1.0f) << MaterialText(texture1, alpha1)
      << "  }\n"
         " }\n"
         "}\n";
    return s.str();
}

// alphas is indexed by the positions of textures, so it needs at least as many entries. Triangle i
// owns vertices 3i to 3i+2 and shares none: triangle 1 uses vertices 3, 4 and 5, at (2,0), (3,0)
// and (2,1).
std::string Strip(const std::vector<std::string>& textures, const std::vector<float>& alphas) {
    const size_t n = textures.size();
    std::ostringstream s;
    s << "xof 0303txt 0032\nMesh Strip {\n " << 3 * n << ";\n";
    for (size_t i = 0; i < n; ++i)
        s << "  " << i * 2 << ";0;0;, " << i * 2 + 1 << ";0;0;, " << i * 2 << ";1;0;" << (i + 1 < n ? "," : ";") << "\n";
    s << " " << n << ";\n";
    for (size_t i = 0; i < n; ++i)
        s << "  3;" << 3 * i << "," << 3 * i + 1 << "," << 3 * i + 2 << ";" << (i + 1 < n ? "," : ";") << "\n";
    s << " MeshMaterialList { " << n << "; " << n << "; ";
    for (size_t i = 0; i < n; ++i) s << i << (i + 1 < n ? "," : ";;\n");
    for (size_t i = 0; i < n; ++i) s << MaterialText(textures[i], alphas[i]);
    s << " }\n}\n";
    return s.str();
}

namespace {

// Token codes take two bytes and lengths four, both copied in the machine's own byte order. Names,
// strings and lists take their length from the argument, so it cannot disagree with the data that
// follows.
class TokenWriter {
public:
    void Word(uint16_t v) { Put(&v, 2); }
    void Dword(uint32_t v) { Put(&v, 4); }
    void Name(const std::string& n) { Word(1); Dword(static_cast<uint32_t>(n.size())); Put(n.data(), n.size()); }
    // The closing 20 after a string is four bytes wide, unlike the two-byte 20 that ends the
    // template member in BinaryQuad.
    void String(const std::string& n) {
        Word(2); Dword(static_cast<uint32_t>(n.size())); Put(n.data(), n.size()); Dword(20);
    }
    void Ints(const std::vector<uint32_t>& v) {
        Word(6); Dword(static_cast<uint32_t>(v.size()));
        for (uint32_t x : v) Dword(x);
    }
    void Floats(const std::vector<float>& v) {
        Word(7); Dword(static_cast<uint32_t>(v.size()));
        for (float x : v) Put(&x, 4);
    }
    void Open() { Word(10); }
    void Close() { Word(11); }
    std::vector<uint8_t> bytes;

private:
    void Put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

}  // namespace

std::vector<uint8_t> BinaryQuad() {
    TokenWriter w;
    const std::string header = "xof 0303bin 0032";
    w.bytes.assign(header.begin(), header.end());
    // A template declaration first, as exporters write them: template Dummy { <guid> DWORD x; }
    w.Word(31); w.Name("Dummy"); w.Open(); w.Word(5);
    // The guid's 16 bytes follow their token directly, with no length in front.
    for (int i = 0; i < 16; ++i) w.bytes.push_back(0);
    w.Word(41); w.Name("x"); w.Word(20); w.Close();
    w.Name("Frame"); w.Name("Root"); w.Open();
    w.Name("FrameTransformMatrix"); w.Open();
    w.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    w.Close();
    w.Name("Mesh"); w.Open();
    w.Ints({4});
    w.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // One integer list holds the face count and both faces: 2, then 3 with corners 0,1,2, then 3
    // with corners 0,2,3.
    w.Ints({2, 3, 0, 1, 2, 3, 0, 2, 3});
    w.Name("MeshMaterialList"); w.Open();
    // One material and one face index for two faces, so the second face has to take over the index
    // of the first.
    w.Ints({1, 1, 0});
    w.Name("Material"); w.Open();
    w.Floats({0.5f, 0.6f, 0.7f, 1.0f, 8.0f, 0.1f, 0.1f, 0.1f, 0, 0, 0});
    w.Name("TextureFilename"); w.Open(); w.String("a.bmp"); w.Close();
    w.Close();
    w.Close();
    w.Close();
    w.Close();
    return w.bytes;
}

}  // namespace xfix
