/*
 * Checks the .x loader and the mesh object it returns. The loader tests feed text or binary models
 * from memory through Load into a Loaded, which releases the results, and then read the vertices,
 * indices and attributes back through the locking helpers. Damaged and cut-off models must fail
 * without handing out a mesh. The later tests build meshes directly with MakeMesh or
 * ID3DXMesh::Create, or clone loaded ones, to check optimising, index width, format conversion and
 * drawing on a recording device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XFixtures.h"
#include "platform/gfx/D3DXMesh.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

using plat::gfx::RecordingDevice;

// Owns what one load returns and releases it when the test ends, also when an ASSERT leaves early.
// The pointers start as null and the count as 0, so a failed load that touches no output still
// leaves a state that can be checked and released.
struct Loaded {
    HRESULT hr = E_FAIL;
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    ~Loaded() {
        SafeRelease(mesh);
        SafeRelease(adjacency);
        SafeRelease(materials);
    }
    // Needs a materials buffer and an index below count; neither is checked here. A model without
    // materials gives a null buffer, so tests assert count first.
    const D3DXMATERIAL& Material(DWORD i) const {
        return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[i];
    }
};

void Load(const std::vector<uint8_t>& bytes, Loaded& out, IDirect3DDevice8* device = nullptr) {
    out.hr = D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), D3DXMESH_SYSTEMMEM,
                                       device, &out.adjacency, &out.materials, &out.count, &out.mesh);
}

void Load(const std::string& text, Loaded& out) { Load(xfix::Bytes(text), out); }

// Mirrors the layout of position, normal and one texture coordinate pair: eight floats, 32 bytes,
// no padding. VerticesOf copies raw buffer bytes into it, so the order of the fields must follow
// the vertex format.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Works only for meshes that have both normals and texture coordinates; with another format the
// stride differs from Vertex and the copy would be misread. The copy lets callers look at the data
// after the buffer is unlocked.
std::vector<Vertex> VerticesOf(ID3DXMesh* mesh) {
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    BYTE* p = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<Vertex> v(mesh->GetNumVertices());
    std::memcpy(v.data(), p, v.size() * sizeof(Vertex));
    mesh->UnlockVertexBuffer();
    return v;
}

// Reads two bytes per index, three indices per face, so it must not be used on a mesh made with
// D3DXMESH_32BIT.
std::vector<uint16_t> IndicesOf(ID3DXMesh* mesh) {
    BYTE* p = nullptr;
    EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<uint16_t> v(mesh->GetNumFaces() * 3);
    std::memcpy(v.data(), p, v.size() * 2);
    mesh->UnlockIndexBuffer();
    return v;
}

std::vector<DWORD> AttributesOf(ID3DXMesh* mesh) {
    DWORD* p = nullptr;
    EXPECT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<DWORD> v(p, p + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
    return v;
}

TEST(XMesh, TextQuadIsFlattenedThroughItsFrameWithMaterialsAndAdjacency) {
    Loaded m;
    Load(xfix::Quad("Body.BMP", "wheelRight_2.bmp", 0.5f), m);
    ASSERT_EQ(m.hr, D3D_OK);
    ASSERT_EQ(m.mesh->GetNumFaces(), 2u);
    const std::vector<Vertex> v = VerticesOf(m.mesh);
    ASSERT_EQ(v.size(), 4u);  // every corner uses normal 0: no split
    // The frame's translation by 10 is already in the vertices: corner 0 moves from x = 0 to 10
    // and corner 1 from 1 to 11, while y stays as written.
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[1].x, 11.0f);
    EXPECT_FLOAT_EQ(v[2].y, 1.0f);
    EXPECT_FLOAT_EQ(v[1].nz, -1.0f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[1].v, 1.0f);
    EXPECT_EQ(IndicesOf(m.mesh), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // One attribute per face, taken from the material list's indices 0 and 1.
    EXPECT_EQ(AttributesOf(m.mesh), (std::vector<DWORD>{0, 1}));

    ASSERT_EQ(m.count, 2u);
    EXPECT_STREQ(m.Material(0).pTextureFilename, "Body.BMP");  // passed on as written
    EXPECT_STREQ(m.Material(1).pTextureFilename, "wheelRight_2.bmp");
    EXPECT_FLOAT_EQ(m.Material(0).MatD3D.Diffuse.g, 0.6f);
    EXPECT_FLOAT_EQ(m.Material(1).MatD3D.Diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(m.Material(0).MatD3D.Power, 8.0f);
    EXPECT_FLOAT_EQ(m.Material(0).MatD3D.Specular.r, 0.1f);
    EXPECT_FLOAT_EQ(m.Material(0).MatD3D.Ambient.r, 0.0f);

    // Face 0's edge (2,0) is face 1's edge (0,1).
    const auto* adj = static_cast<const DWORD*>(m.adjacency->GetBufferPointer());
    // Adjacency holds three entries per face, where entry face * 3 + edge names the face across
    // that edge. Edge 2 of face 0 runs from its last corner back to its first, so entry 2 holds
    // face 1 and entry 3 holds face 0.
    EXPECT_EQ(adj[0 * 3 + 2], 1u);
    EXPECT_EQ(adj[1 * 3 + 0], 0u);
    // Edge (0,1) of face 0 lies on the outside of the quad, so it has no neighbour.
    EXPECT_EQ(adj[0 * 3 + 0], D3DX_NO_NEIGHBOUR);
}

TEST(XMesh, BinaryFileGivesTheSameMeshAsText) {
    Loaded m;
    Load(xfix::BinaryQuad(), m);
    ASSERT_EQ(m.hr, D3D_OK);
    // This model has no normals or texture coordinates, so the loader leaves them out of the
    // format and a vertex is just three floats. VerticesOf cannot be used here, as it expects the
    // 32-byte format.
    EXPECT_EQ(m.mesh->GetFVF(), D3DFVF_XYZ);
    EXPECT_EQ(m.mesh->GetNumFaces(), 2u);
    ASSERT_EQ(m.mesh->GetNumVertices(), 4u);
    BYTE* p = nullptr;
    m.mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
    float xyz[12];
    std::memcpy(xyz, p, sizeof xyz);
    m.mesh->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(xyz[0], 10.0f);
    // Element 6 is the x of vertex 2: three floats per vertex, and 1 from the model plus 10 from
    // the frame makes 11.
    EXPECT_FLOAT_EQ(xyz[6], 11.0f);
    ASSERT_EQ(m.count, 1u);
    EXPECT_STREQ(m.Material(0).pTextureFilename, "a.bmp");
    EXPECT_FLOAT_EQ(m.Material(0).MatD3D.Diffuse.b, 0.7f);
}

TEST(XMesh, CornersWithDifferentNormalsSplitTheirVertex) {
    // Face 0 uses normal 0 at all its corners and face 1 uses normal 1. The faces share corners 0
    // and 2, so each of those needs two vertices: 4 + 2 = 6.
    const std::string text =
        "xof 0303txt 0032\n"
        "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
        " 2; 3;0,1,2;, 3;0,2,3;;\n"
        " MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 3;0,0,0;, 3;1,1,1;; }\n"
        " MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }\n"
        " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n"
        "}\n";
    Loaded m;
    Load(text, m);
    ASSERT_EQ(m.hr, D3D_OK);
    const std::vector<Vertex> v = VerticesOf(m.mesh);
    ASSERT_EQ(v.size(), 6u);  // corners 0 and 2 appear with both normals
    // Vertices are numbered as the faces first need them: face 0 takes 0, 1 and 2, so the first
    // new vertex of face 1, its copy of corner 0, is number 3.
    EXPECT_FLOAT_EQ(v[3].ny, 1.0f);
    EXPECT_FLOAT_EQ(v[3].x, 0.0f);  // the second copy of corner 0
}

TEST(XMesh, FramesNestAndNormalsFollowTheRotationOnly) {
    // Outer frame: a quarter turn about z (x -> y); inner frame: a translation by 5 along x,
    // applied first. The normal (1,0,0) turns to (0,1,0) and is not moved.
    const std::string text =
        "xof 0303txt 0032\n"
        "Frame Outer { FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }\n"
        " Frame Inner { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 5,0,0,1;; }\n"
        "  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
        "   MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; }\n"
        "   MeshTextureCoords { 3; 0;0;, 0;0;, 0;0;; }\n"
        "   MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } } }\n";
    Loaded m;
    Load(text, m);
    ASSERT_EQ(m.hr, D3D_OK);
    const std::vector<Vertex> v = VerticesOf(m.mesh);
    ASSERT_EQ(v.size(), 3u);
    // (1,0,0) scaled by 2 and moved to (7,0,0), then turned to (0,7,0).
    EXPECT_NEAR(v[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(v[1].y, 7.0f, 1e-5f);
    // The mesh origin shows the order of the two frames: inner first gives (5,0,0), and the
    // quarter turn makes it (0,5,0). In the other order it would end at (5,0,0).
    EXPECT_NEAR(v[0].y, 5.0f, 1e-5f);
    EXPECT_NEAR(v[0].nx, 0.0f, 1e-5f);
    EXPECT_NEAR(v[0].ny, 1.0f, 1e-5f);  // unit length again after the scale
}

TEST(XMesh, FewerMaterialIndicesThanFacesRepeatTheLastAndReferencesResolve) {
    // The list announces two materials but a single face index, 1, for three faces. The materials
    // are declared outside the mesh and only named in braces, so the loader must look them up by
    // name.
    const std::string text =
        "xof 0303txt 0032\n"
        "Material Red { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"red.bmp\"; } }\n"
        "Material Blue { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }\n"
        "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,2,1;, 3;1,0,2;;\n"
        " MeshMaterialList { 2; 1; 1;; { Red } { Blue } } }\n";
    Loaded m;
    Load(text, m);
    ASSERT_EQ(m.hr, D3D_OK);
    EXPECT_EQ(AttributesOf(m.mesh), (std::vector<DWORD>{1, 1, 1}));
    ASSERT_EQ(m.count, 2u);
    EXPECT_STREQ(m.Material(0).pTextureFilename, "red.bmp");
    // A material without a TextureFilename gives a null pointer, not an empty string, so users of
    // the materials must test for null.
    EXPECT_EQ(m.Material(1).pTextureFilename, nullptr);
    EXPECT_FLOAT_EQ(m.Material(1).MatD3D.Diffuse.b, 1.0f);
    EXPECT_EQ(m.mesh->GetFVF(), D3DFVF_XYZ);
}

TEST(XMesh, PolygonsAreFannedAndModelsWithoutMaterialsHaveNone) {
    // One face with five corners becomes 5 - 2 = 3 triangles, all starting at corner 0: (0,1,2),
    // (0,2,3) and (0,3,4).
    const std::string text =
        "xof 0303txt 0032\n"
        "Mesh { 5; 0;0;0;, 1;0;0;, 2;1;0;, 1;2;0;, 0;1;0;; 1; 5;0,1,2,3,4;; }\n";
    Loaded m;
    Load(text, m);
    ASSERT_EQ(m.hr, D3D_OK);
    EXPECT_EQ(m.count, 0u);
    // A successful load can still leave the materials buffer null, so a caller has to go by the
    // count before reading it.
    EXPECT_EQ(m.materials, nullptr);
    EXPECT_EQ(IndicesOf(m.mesh), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

// One broken model and its label. The label also becomes the test's name, so labels must stay
// different from each other after punctuation and spaces turn into underscores.
struct DamagedCase {
    const char* what;
    std::string text;
};

// A complete triangle whose Mesh brace is left open, so a case can append a damaged child object
// and must then close the mesh itself. Used alone, it is the unclosed object case.
const char* kMeshHead = "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n";

// Opens and closes the same number of frames, so the braces balance whatever the depth.
std::string Nested(int depth) {
    std::string s = "xof 0303txt 0032\n";
    for (int i = 0; i < depth; ++i) s += "Frame {\n";
    for (int i = 0; i < depth; ++i) s += "}\n";
    return s;
}

class DamagedX : public ::testing::TestWithParam<DamagedCase> {};

// Every output is checked, not just the result: a loader that fills in the adjacency or the count
// before it finds the damage would be caught here.
TEST_P(DamagedX, GivesAnErrorAndNoMesh) {
    Loaded m;
    Load(GetParam().text, m);
    EXPECT_TRUE(FAILED(m.hr)) << GetParam().what;
    EXPECT_EQ(m.mesh, nullptr);
    EXPECT_EQ(m.adjacency, nullptr);
    EXPECT_EQ(m.materials, nullptr);
    EXPECT_EQ(m.count, 0u);
}

// Most cases break one rule in an otherwise well-formed model. The mesh head has vertices 0 to 2,
// one face and three corners, so a face index of 3, a normal face with 4 corners or a list of only
// 2 texture coordinates is just past what fits. The huge counts, such as 4000000000 faces, must be
// refused against the data that is there.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedX,
    ::testing::Values(
        DamagedCase{"empty", ""},
        DamagedCase{"short header", "xof 0303txt"},
        DamagedCase{"bad magic", "xyz 0303txt 0032\nMesh { 0; 0; }"},
        DamagedCase{"compressed", "xof 0303tzip0032\x01\x02\x03"},
        DamagedCase{"bad float size", "xof 0303txt 0016\n"},
        DamagedCase{"no mesh", "xof 0303txt 0032\nHeader { 1; 0; 1; }\n"},
        DamagedCase{"unclosed object", std::string(kMeshHead)},
        DamagedCase{"stray close", std::string(kMeshHead) + "}}\n"},
        DamagedCase{"stray character", "xof 0303txt 0032\nMesh { 3; @ }"},
        DamagedCase{"unterminated string", std::string(kMeshHead) +
                                               "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
                                               "TextureFilename { \"a.bmp; } } } }"},
        DamagedCase{"unterminated guid", "xof 0303txt 0032\nMesh { <1234 3; }"},
        DamagedCase{"vertex count past the data", "xof 0303txt 0032\nMesh { 1000000; 0;0;0;; 1; 3;0,0,0;; }"},
        DamagedCase{"face count past the data", "xof 0303txt 0032\nMesh { 1; 0;0;0;; 4000000000; 3;0,0,0;; }"},
        DamagedCase{"face corner count past the data", "xof 0303txt 0032\nMesh { 1; 0;0;0;; 1; 99;0,0,0;; }"},
        DamagedCase{"negative count", "xof 0303txt 0032\nMesh { -1; 0;0;0;; 1; 3;0,0,0;; }"},
        DamagedCase{"fractional count", "xof 0303txt 0032\nMesh { 2.5; 0;0;0;, 0;0;0;; 1; 3;0,0,0;; }"},
        DamagedCase{"face index out of range", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }"},
        DamagedCase{"material index out of range",
                    std::string(kMeshHead) + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        DamagedCase{"fewer materials than counted",
                    std::string(kMeshHead) + "MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        DamagedCase{"short material", std::string(kMeshHead) + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1; } } }"},
        DamagedCase{"unknown material reference", std::string(kMeshHead) + "MeshMaterialList { 1; 1; 0;; { Nowhere } } }"},
        DamagedCase{"normal faces differ from faces",
                    std::string(kMeshHead) + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
        DamagedCase{"normal index out of range", std::string(kMeshHead) + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"},
        DamagedCase{"normal face with other corner count",
                    std::string(kMeshHead) + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }"},
        DamagedCase{"too few texture coordinates", std::string(kMeshHead) + "MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        DamagedCase{"vertex colour index out of range",
                    std::string(kMeshHead) + "MeshVertexColors { 1; 7; 1;1;1;1;; } }"},
        DamagedCase{"short frame matrix", "xof 0303txt 0032\nFrame { FrameTransformMatrix { 1,0,0; } }"},
        DamagedCase{"not a number", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1e999;0;; 1; 3;0,1,2;; }"},
        DamagedCase{"nesting too deep", Nested(200)}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) {
        // Test names may hold only letters, digits and underscores, so "bad float size" becomes
        // "bad_float_size". The cast keeps isalnum defined for characters with a negative value.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(XMesh, EveryTruncationOfAValidFileFailsCleanly) {
    for (const std::vector<uint8_t>& whole : {xfix::Bytes(xfix::Quad("a.bmp", "")), xfix::BinaryQuad()}) {
        // Starts at 0, an empty input, and stops one byte short of the whole file. Loaded is made
        // anew for each length, so every result is released before the next load.
        for (size_t n = 0; n < whole.size(); ++n) {
            // A copy of exactly n bytes, so that the sanitizers catch any read past the end.
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
            Loaded m;
            Load(part, m);
            if (SUCCEEDED(m.hr)) {
                // A text file cut after its last brace is still whole.
                EXPECT_NE(m.mesh, nullptr) << n;
            } else {
                EXPECT_EQ(m.mesh, nullptr) << n;
            }
        }
    }
}

TEST(XMesh, MissingFileOrResourceIsNotFound) {
    // One pointer serves both calls; it must still be null after the second, so neither failed
    // lookup may store a mesh. The optional outputs are passed as null.
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromX("/nonexistent/model.x", D3DXMESH_SYSTEMMEM, nullptr, nullptr, nullptr, nullptr,
                                &mesh),
              D3DERR_NOTFOUND);
    EXPECT_EQ(D3DXLoadMeshFromXResource(nullptr, "no-such-model.x", "RCDATA", D3DXMESH_SYSTEMMEM, nullptr, nullptr,
                                        nullptr, nullptr, &mesh),
              D3DERR_NOTFOUND);
    EXPECT_EQ(mesh, nullptr);
}

// ---- the mesh itself --------------------------------------------------------------------------

// Positions only: vertex i at (i, 0, 0).
ID3DXMesh* MakeMesh(size_t vertices, std::vector<uint32_t> indices, std::vector<DWORD> attributes,
                    DWORD options = D3DXMESH_SYSTEMMEM, IDirect3DDevice8* device = nullptr) {
    // Twelve bytes per vertex, zeroed, with only x filled in. All positions differ, so adjacency
    // found with a tolerance of 0 joins faces only where they use the same vertices. The caller
    // owns the returned mesh and must release it.
    std::vector<uint8_t> bytes(vertices * 12, 0);
    for (size_t i = 0; i < vertices; ++i) {
        const float x = static_cast<float>(i);
        std::memcpy(&bytes[i * 12], &x, 4);
    }
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(ID3DXMesh::Create(options, D3DFVF_XYZ, device, std::move(bytes), std::move(indices),
                                std::move(attributes), &mesh),
              D3D_OK);
    return mesh;
}

TEST(XMesh, OptimiseCompactsSortsAndBuildsTheAttributeTable) {
    // Five faces; face 2 is unused and vertex 7 is used by no face.
    ID3DXMesh* mesh = MakeMesh(8, {4, 5, 6, 0, 1, 2, 6, 6, 6, 4, 6, 3, 1, 3, 2},
                               {1, 0, D3DX_UNUSED_ATTRIBUTE, 1, 0});
    ASSERT_NE(mesh, nullptr);
    // Three entries for each of the five original faces. The output array keeps that size,
    // although fewer faces remain after compaction.
    DWORD adjacencyIn[15];
    mesh->GenerateAdjacency(0.0f, adjacencyIn);
    DWORD adjacencyOut[15];
    DWORD faceRemap[5] = {};
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                    adjacencyIn, adjacencyOut, faceRemap, &vertexRemap),
              D3D_OK);
    EXPECT_EQ(mesh->GetNumFaces(), 4u);
    EXPECT_EQ(mesh->GetNumVertices(), 7u);
    EXPECT_EQ(AttributesOf(mesh), (std::vector<DWORD>{0, 0, 1, 1}));
    // Entry n names the old face that became face n. Faces with attribute 0 (old 1 and 4) come
    // first, then those with attribute 1 (old 0 and 3), each group in its old order.
    EXPECT_EQ(std::vector<DWORD>(faceRemap, faceRemap + 4), (std::vector<DWORD>{1, 4, 0, 3}));
    ASSERT_NE(vertexRemap, nullptr);
    // The vertex remap runs the same way, from new number to old. Vertex 7 is dropped and the
    // others keep their numbers.
    const auto* oldOf = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    EXPECT_EQ(std::vector<DWORD>(oldOf, oldOf + 7), (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6}));
    vertexRemap->Release();

    DWORD size = 0;
    // The first call, without a table, only asks for the number of ranges; the second fills an
    // array of that size.
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
    ASSERT_EQ(size, 2u);
    D3DXATTRIBUTERANGE table[2];
    mesh->GetAttributeTable(table, &size);
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceStart, 0u);
    EXPECT_EQ(table[0].FaceCount, 2u);
    EXPECT_EQ(table[0].VertexStart, 0u);
    // Attribute 0 uses vertices 0 to 3 and attribute 1 uses 3 to 6. Vertex 3 belongs to both, so
    // the two ranges overlap and their counts add up to 8 for 7 vertices.
    EXPECT_EQ(table[0].VertexCount, 4u);
    EXPECT_EQ(table[1].FaceStart, 2u);
    EXPECT_EQ(table[1].VertexStart, 3u);
    EXPECT_EQ(table[1].VertexCount, 4u);

    // Adjacency follows the faces to their new numbers: old faces 1 and 4 share edge (1,2).
    EXPECT_EQ(adjacencyOut[0 * 3 + 1], 1u);
    EXPECT_EQ(adjacencyOut[1 * 3 + 2], 0u);
    mesh->Release();
}

TEST(XMesh, IndicesBeyondSixteenBitsNeedTheWideOption) {
    ID3DXMesh* mesh = nullptr;
    // With 65536 vertices the mesh is refused although its highest index, 65535, would still fit
    // in 16 bits. The same data is accepted once D3DXMESH_32BIT is given.
    EXPECT_EQ(ID3DXMesh::Create(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, nullptr, std::vector<uint8_t>(65536 * 12),
                                {0, 1, 65535}, {0}, &mesh),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(ID3DXMesh::Create(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ, nullptr,
                                std::vector<uint8_t>(65536 * 12), {0, 1, 65535}, {0}, &mesh),
              D3D_OK);
    ASSERT_NE(mesh, nullptr);
    mesh->Release();
    EXPECT_EQ(ID3DXMesh::Create(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, nullptr, std::vector<uint8_t>(3 * 12), {0, 1, 3},
                                {0}, &mesh),
              D3DERR_INVALIDCALL);  // an index past the vertices
}

TEST(XMesh, CloneConvertsTheVertexFormat) {
    Loaded m;
    Load(xfix::Quad("", ""), m);
    ASSERT_EQ(m.hr, D3D_OK);
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(m.mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, nullptr, &clone),
              D3D_OK);
    // The stride is 12 bytes of position, 4 of diffuse colour and 8 of texture coordinates. The
    // reads below take vertex 1, which starts at byte 24, with its colour at offset 12 and its u
    // at offset 16.
    ASSERT_EQ(clone->GetNumBytesPerVertex(), 24u);
    BYTE* p = nullptr;
    clone->LockVertexBuffer(D3DLOCK_READONLY, &p);
    float x, u;
    DWORD diffuse;
    std::memcpy(&x, p + 24 + 0, 4);
    std::memcpy(&diffuse, p + 24 + 12, 4);
    std::memcpy(&u, p + 24 + 16, 4);
    clone->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(x, 11.0f);
    EXPECT_EQ(diffuse, 0u);  // not in the source: zero
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_EQ(IndicesOf(clone), IndicesOf(m.mesh));
    clone->Release();
}

TEST(XMesh, DeviceCloneUploadsWriteOnlyBuffersAndDrawsItsSubsets) {
    RecordingDevice* device = RecordingDevice::Create(64, 48);
    Loaded m;
    Load(xfix::Bytes(xfix::Quad("", "")), m, device);
    ASSERT_EQ(m.hr, D3D_OK);
    // Sorting by attribute turns each subset into a run of faces. Subset 1 is then face 1 alone,
    // which is why the draw below starts at index 3 with one primitive.
    ASSERT_EQ(m.mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Earlier calls are dropped so that call 0 is the first one made by the clone.
    device->ClearCalls();
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(m.mesh->CloneMeshFVF(D3DXMESH_WRITEONLY, m.mesh->GetFVF(), device, &clone), D3D_OK);
    ASSERT_EQ(device->CountCalls("CreateVertexBuffer"), 1u);
    const auto& create = device->Calls()[0];
    EXPECT_EQ(create.op, "CreateVertexBuffer");
    // Four vertices of 32 bytes each.
    EXPECT_EQ(create.args[0], 4u * 32u);
    EXPECT_EQ(create.args[1], D3DUSAGE_WRITEONLY);
    EXPECT_EQ(create.args[2], D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);

    device->ClearCalls();
    ASSERT_EQ(clone->DrawSubset(1), D3D_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    const auto& draw = device->Draws()[0].request;
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(draw.primitiveCount, 1u);
    EXPECT_EQ(draw.startIndex, 3u);
    EXPECT_NE(draw.vertexBuffer, nullptr);
    EXPECT_EQ(clone->DrawSubset(7), D3D_OK);  // no such subset: nothing drawn
    EXPECT_EQ(device->Draws().size(), 1u);

    // A system-memory mesh draws from its own arrays.
    ASSERT_EQ(m.mesh->DrawSubset(0), D3D_OK);
    EXPECT_EQ(device->CountCalls("DrawIndexedPrimitiveUP"), 1u);
    clone->Release();

    device->FailCalls("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    // clone still holds the pointer released above, so the null check after this call shows that a
    // failing clone clears its output, even when the vertex buffer was requested before the index
    // buffer failed.
    EXPECT_EQ(m.mesh->CloneMeshFVF(D3DXMESH_WRITEONLY, m.mesh->GetFVF(), device, &clone), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(m.mesh->CloneMeshFVF(D3DXMESH_WRITEONLY, m.mesh->GetFVF(), nullptr, &clone), D3DERR_INVALIDCALL);
    // Released here and not left to Loaded, whose destructor runs only after the device has been
    // given up.
    SafeRelease(m.mesh);
    device->Release();
}

}  // namespace
