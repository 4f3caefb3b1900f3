// D3DX's mesh in our graphics layer: an indexed triangle list with one attribute (subset number)
// per face, loaded from .x models, optimised in place, cloned to another vertex format or onto the
// device, and drawn subset by subset. A mesh in system memory keeps its data on the CPU and draws
// from there; a device mesh draws from vertex and index buffers of its device.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/gfx/D3D8.h"

// Mesh options. The system-memory and write-only values are pairs of a vertex-buffer and an
// index-buffer bit.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_VB_WRITEONLY = 0x040;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_IB_WRITEONLY = 0x400;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;
constexpr DWORD D3DXMESH_WRITEONLY = 0x440;

// OptimizeInplace flags.
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;

// A face with this attribute is dropped by compaction.
constexpr DWORD D3DX_UNUSED_ATTRIBUTE = 0xFFFFFFFF;
// An edge without a neighbour in an adjacency array.
constexpr DWORD D3DX_NO_NEIGHBOUR = 0xFFFFFFFF;

struct D3DXMATERIAL {
  D3DMATERIAL8 MatD3D;
  char* pTextureFilename;  // null when the material names no texture
};

struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

// A reference-counted block of bytes (adjacency, materials, remaps).
class ID3DXBuffer : public IUnknown {
 public:
  ULONG AddRef() override;
  ULONG Release() override;
  void* GetBufferPointer() { return data_.data(); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(data_.size()); }

 private:
  friend HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer);
  explicit ID3DXBuffer(size_t size) : data_(size) {}
  ~ID3DXBuffer() override = default;
  std::atomic<ULONG> refs_{1};
  std::vector<uint8_t> data_;
};

// A zero-filled buffer of that size with one reference.
HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer);

class ID3DXMesh : public IUnknown {
 public:
  ULONG AddRef() override;
  ULONG Release() override;

  DWORD GetNumFaces() const { return static_cast<DWORD>(attributes_.size()); }
  DWORD GetNumVertices() const { return stride_ ? static_cast<DWORD>(vertices_.size() / stride_) : 0; }
  DWORD GetFVF() const { return fvf_; }
  DWORD GetNumBytesPerVertex() const { return stride_; }
  DWORD GetOptions() const { return options_; }
  // The device given when the mesh was made, with a reference taken; null for none.
  HRESULT GetDevice(IDirect3DDevice8** ppDevice);
  // A device mesh's buffers, with a reference taken; a system-memory mesh has none.
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** ppVB);
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** ppIB);

  // A system-memory mesh hands out its own arrays; a device mesh locks its device buffers.
  // Indices are 16-bit, or 32-bit with D3DXMESH_32BIT.
  HRESULT LockVertexBuffer(DWORD Flags, BYTE** ppData);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(DWORD Flags, BYTE** ppData);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(DWORD Flags, DWORD** ppData);
  HRESULT UnlockAttributeBuffer();

  // pAttribTable null: *pAttribTableSize receives the number of entries (0 before an attribute
  // sort). Otherwise copies up to *pAttribTableSize entries.
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize);
  // Three entries per face: the face across edges (0,1), (1,2) and (2,0), matched by equal
  // positions (the epsilon is accepted for shape), D3DX_NO_NEIGHBOUR where there is none.
  HRESULT GenerateAdjacency(float Epsilon, DWORD* pAdjacency);

  // Compaction drops faces of attribute D3DX_UNUSED_ATTRIBUTE and vertices no face uses; the
  // attribute sort orders faces by attribute (stable), vertices by first use, and builds the
  // attribute table. Vertex-cache ordering keeps the face order within a subset. Adjacency and
  // remaps out are filled when asked for (face remap: new face -> old face; vertex remap: a
  // buffer of new vertex -> old vertex).
  HRESULT OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                          DWORD* pFaceRemap, ID3DXBuffer** ppVertexRemap);
  // A copy with the vertex format fvf (components present in both are copied, new ones zero) and
  // the given options. Options without system-memory bits make a device mesh on pDevice.
  HRESULT CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice8* pDevice, ID3DXMesh** ppCloneMesh);
  // Draws the faces of one attribute as an indexed triangle list. It sets the mesh's vertex format,
  // stream 0 and indices on the device and leaves them set. An attribute no face has draws nothing.
  HRESULT DrawSubset(DWORD AttribId);

  // Makes a system-memory (or, with a device and no system-memory option bits, device) mesh from
  // vertex data in format fvf, three indices per face and one attribute per face. For the loaders.
  static HRESULT Create(DWORD options, DWORD fvf, IDirect3DDevice8* device,
                        std::vector<uint8_t> vertices, std::vector<uint32_t> indices,
                        std::vector<DWORD> attributes, ID3DXMesh** ppMesh);

 private:
  ID3DXMesh() = default;
  ~ID3DXMesh() override;
  DWORD IndexAt(size_t i) const;
  HRESULT Upload();
  // The faces of one attribute, from the attribute table or, before a sort, as runs of faces.
  std::vector<D3DXATTRIBUTERANGE> RangesOf(DWORD attribId) const;

  std::atomic<ULONG> refs_{1};
  DWORD options_ = 0;
  DWORD fvf_ = 0;
  DWORD stride_ = 0;
  std::vector<uint8_t> vertices_;
  std::vector<uint8_t> indexData_;  // three indices per face, 2 or 4 bytes each
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* vb_ = nullptr;
  IDirect3DIndexBuffer8* ib_ = nullptr;
  bool deviceMesh_ = false;
};

// Loads a .x model (text, or uncompressed binary) and flattens it into one mesh: every mesh of the
// file, its vertices moved by the frames around it, materials concatenated in file order. Faces
// are triangulated as fans; a vertex is split where its corners use different normals.
// ppAdjacency (3 DWORDs per face), ppMaterials (an array of D3DXMATERIAL whose names live in the
// same buffer) and pNumMaterials may be null. D3DXERR_INVALIDDATA for a damaged file; without
// D3DXMESH_32BIT more than 65535 vertices give D3DERR_INVALIDCALL.
HRESULT D3DXLoadMeshFromXInMemory(const void* Memory, DWORD SizeOfMemory, DWORD Options,
                                  IDirect3DDevice8* pDevice, ID3DXBuffer** ppAdjacency,
                                  ID3DXBuffer** ppMaterials, DWORD* pNumMaterials,
                                  ID3DXMesh** ppMesh);
// The file at that path; a missing or unreadable file gives D3DERR_NOTFOUND.
HRESULT D3DXLoadMeshFromX(const char* pFilename, DWORD Options, IDirect3DDevice8* pDevice,
                          ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials,
                          DWORD* pNumMaterials, ID3DXMesh** ppMesh);
// The program's resource of that name and type (only "RCDATA" resources hold models; the name is
// found without regard to case). hModule is accepted for shape. D3DERR_NOTFOUND when absent.
HRESULT D3DXLoadMeshFromXResource(void* hModule, const char* Name, const char* Type, DWORD Options,
                                  IDirect3DDevice8* pDevice, ID3DXBuffer** ppAdjacency,
                                  ID3DXBuffer** ppMaterials, DWORD* pNumMaterials,
                                  ID3DXMesh** ppMesh);
