/*
 * Holds indexed triangle meshes in system memory, fills them from .x models and draws them through
 * Direct3D 8 one attribute at a time. Loading and cloning both end in ID3DXMesh::Create, which
 * checks the arrays and, unless a system-memory option is set, has Upload copy them into device
 * buffers that drawing then uses. A model travels from a file or resource to ParseXFile's object
 * tree, then through MeshBuilder, which flattens the frames into one vertex list. The attribute
 * table links the methods: OptimizeInplace builds it, CloneMeshFVF copies it, and RangesOf prefers
 * it when choosing what to draw.
 */
#include "platform/gfx/D3DXMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/gfx/D3DX8Math.h"
#include "platform/gfx/XFile.h"
#include "platform/win32/Resources.h"

// ---- buffers --------------------------------------------------------------------------------

ULONG ID3DXBuffer::AddRef() { return ++refs_; }

// The new count is kept in a local because refs_ can no longer be read once the object has deleted
// itself.
ULONG ID3DXBuffer::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The new buffer is handed to the caller, who gives it up with Release.
HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer) {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  *ppBuffer = new ID3DXBuffer(NumBytes);
  return D3D_OK;
}

namespace {

// Where each component of a flexible vertex format lies in one vertex (-1: absent).
struct VertexLayout {
  int position = -1;
  // Bytes from the start of the vertex to the next component, so blend weights or rhw are counted
  // in: XYZ is 12, XYZB2 is 20.
  int positionSize = 0;
  int normal = -1;
  int psize = -1;
  int diffuse = -1;
  int specular = -1;
  int texCount = 0;
  int tex[8] = {};
  int texFloats[8] = {};
  int stride = 0;
};

// Walks the components in the fixed order Direct3D lays them out, advancing a running byte offset.
// XYZ with a normal and one two-float texture set gives position 0, normal 12, tex[0] 24 and
// stride 32. A format without a known position type keeps position at -1, which CloneMeshFVF
// refuses.
VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout l;
  int at = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.positionSize = 12; break;
    case D3DFVF_XYZRHW: l.positionSize = 16; break;
    case D3DFVF_XYZB1: l.positionSize = 16; break;
    case D3DFVF_XYZB2: l.positionSize = 20; break;
    case D3DFVF_XYZB3: l.positionSize = 24; break;
    case D3DFVF_XYZB4: l.positionSize = 28; break;
    case D3DFVF_XYZB5: l.positionSize = 32; break;
    default: break;
  }
  if (l.positionSize) {
    l.position = 0;
    at = l.positionSize;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = at; at += 12; }
  if (fvf & D3DFVF_PSIZE) { l.psize = at; at += 4; }
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = at; at += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specular = at; at += 4; }
  l.texCount = static_cast<int>(std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8));
  for (int i = 0; i < l.texCount; ++i) {
    // Each texture set has two bits in the format from bit 16 up, and their codes are not in
    // numeric order: 0 means two floats, 1 three, 2 four and 3 one. A format that sets no such
    // bits therefore gets ordinary two-float coordinates.
    static constexpr int kFloats[4] = {2, 3, 4, 1};
    l.texFloats[i] = kFloats[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = at;
    at += 4 * l.texFloats[i];
  }
  l.stride = at;
  return l;
}

// Folds only A to Z, so the result does not depend on the locale. Comparing lengths first lets the
// loop index both strings without running past either.
bool NoCaseEqual(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// ---- the mesh -------------------------------------------------------------------------------

ULONG ID3DXMesh::AddRef() { return ++refs_; }

ULONG ID3DXMesh::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Gives back the buffers made by Upload and the device reference taken in Create.
ID3DXMesh::~ID3DXMesh() {
  SafeRelease(vb_);
  SafeRelease(ib_);
  SafeRelease(device_);
}

// Index i counts corners, not faces, and must lie below three times the face count; nothing is
// checked here. The indices sit in a byte array whose width depends on D3DXMESH_32BIT, so memcpy
// reads them without alignment or aliasing trouble.
DWORD ID3DXMesh::IndexAt(size_t i) const {
  if (options_ & D3DXMESH_32BIT) {
    uint32_t v;
    std::memcpy(&v, &indexData_[i * 4], 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, &indexData_[i * 2], 2);
  return v;
}

// The caller's arrays are taken over by value, and everything is validated before the mesh is
// allocated, so a rejected call has nothing to undo. On any failure past the null check *ppMesh
// stays null.
HRESULT ID3DXMesh::Create(DWORD options, DWORD fvf, IDirect3DDevice8* device,
                          std::vector<uint8_t> vertices, std::vector<uint32_t> indices,
                          std::vector<DWORD> attributes, ID3DXMesh** ppMesh) {
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  const DWORD stride = D3DXGetFVFVertexSize(fvf);
  // Vertices must fill whole strides and each face needs exactly three indices. The stride test
  // for zero also comes first because the modulo would otherwise divide by zero.
  if (stride == 0 || vertices.size() % stride != 0 || indices.size() != attributes.size() * 3)
    return D3DERR_INVALIDCALL;
  const size_t vertexCount = vertices.size() / stride;
  const bool wide = (options & D3DXMESH_32BIT) != 0;
  // With 16-bit indices at most 65535 vertices are accepted, so the highest index stored is 65534
  // and the narrowing cast further down loses nothing.
  if (!wide && vertexCount > 0xFFFF) return D3DERR_INVALIDCALL;
  // Later code uses the indices to address vertices_ and per-vertex arrays without a check of its
  // own, so this loop is what keeps those reads in range.
  for (uint32_t index : indices)
    if (index >= vertexCount) return D3DERR_INVALIDCALL;
  // Either system-memory flag is enough to keep the whole mesh out of device buffers. Such a mesh
  // may have no device at all, but then DrawSubset refuses to draw it.
  const bool deviceMesh = (options & (D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_SYSTEMMEM)) == 0;
  if (deviceMesh && !device) return D3DERR_INVALIDCALL;

  ID3DXMesh* mesh = new ID3DXMesh();
  mesh->options_ = options;
  mesh->fvf_ = fvf;
  mesh->stride_ = stride;
  mesh->vertices_ = std::move(vertices);
  mesh->attributes_ = std::move(attributes);
  const size_t width = wide ? 4 : 2;
  mesh->indexData_.resize(indices.size() * width);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (wide) {
      std::memcpy(&mesh->indexData_[i * 4], &indices[i], 4);
    } else {
      const uint16_t v = static_cast<uint16_t>(indices[i]);
      std::memcpy(&mesh->indexData_[i * 2], &v, 2);
    }
  }
  mesh->device_ = device;
  if (device) device->AddRef();
  mesh->deviceMesh_ = deviceMesh;
  if (deviceMesh) {
    const HRESULT hr = mesh->Upload();
    if (FAILED(hr)) {
      // The mesh already owns its device reference and perhaps a vertex buffer, so it is let go
      // through Release, where the destructor returns them, and not simply dropped.
      mesh->Release();
      return hr;
    }
  }
  *ppMesh = mesh;
  return D3D_OK;
}

// Runs from Create only, after options_, fvf_, device_ and both data arrays are set. A failure
// part way leaves what was already made in vb_ and ib_ for the destructor.
HRESULT ID3DXMesh::Upload() {
  // A mesh without faces has no buffers to make; it draws nothing.
  if (vertices_.empty() || indexData_.empty()) return D3D_OK;
  const DWORD vbUsage = (options_ & D3DXMESH_VB_WRITEONLY) ? D3DUSAGE_WRITEONLY : 0;
  const DWORD ibUsage = (options_ & D3DXMESH_IB_WRITEONLY) ? D3DUSAGE_WRITEONLY : 0;
  // Without the managed flag a buffer goes to the default pool, whose resources Direct3D 8
  // requires to be released before the device is reset.
  const D3DPOOL vbPool = (options_ & D3DXMESH_VB_MANAGED) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  const D3DPOOL ibPool = (options_ & D3DXMESH_IB_MANAGED) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  HRESULT hr = device_->CreateVertexBuffer(static_cast<UINT>(vertices_.size()), vbUsage, fvf_,
                                           vbPool, &vb_);
  if (FAILED(hr) || !vb_) return FAILED(hr) ? hr : E_FAIL;
  BYTE* p = nullptr;
  // Offset and size zero lock the whole buffer, which was created with exactly the size of the
  // array being copied.
  hr = vb_->Lock(0, 0, &p, 0);
  if (FAILED(hr) || !p) return FAILED(hr) ? hr : E_FAIL;
  std::memcpy(p, vertices_.data(), vertices_.size());
  vb_->Unlock();
  const D3DFORMAT format = (options_ & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  hr = device_->CreateIndexBuffer(static_cast<UINT>(indexData_.size()), ibUsage, format, ibPool,
                                  &ib_);
  if (FAILED(hr) || !ib_) return FAILED(hr) ? hr : E_FAIL;
  hr = ib_->Lock(0, 0, &p, 0);
  if (FAILED(hr) || !p) return FAILED(hr) ? hr : E_FAIL;
  std::memcpy(p, indexData_.data(), indexData_.size());
  ib_->Unlock();
  return D3D_OK;
}

// The caller receives its own reference and must release it. A mesh without a device reports
// success with a null pointer.
HRESULT ID3DXMesh::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = device_;
  if (device_) device_->AddRef();
  return D3D_OK;
}

// Fails with a null result when there is no device buffer, which is the case for system-memory
// meshes and for device meshes without faces. Use LockVertexBuffer to reach the data in those
// cases.
HRESULT ID3DXMesh::GetVertexBuffer(IDirect3DVertexBuffer8** ppVB) {
  if (!ppVB) return D3DERR_INVALIDCALL;
  *ppVB = vb_;
  if (vb_) vb_->AddRef();
  return vb_ ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT ID3DXMesh::GetIndexBuffer(IDirect3DIndexBuffer8** ppIB) {
  if (!ppIB) return D3DERR_INVALIDCALL;
  *ppIB = ib_;
  if (ib_) ib_->AddRef();
  return ib_ ? D3D_OK : D3DERR_INVALIDCALL;
}

// Hands out the device buffer's memory if there is one, otherwise a direct pointer into vertices_,
// with Flags ignored. That second pointer goes stale when OptimizeInplace replaces the array, so
// it must not be kept across that call.
HRESULT ID3DXMesh::LockVertexBuffer(DWORD Flags, BYTE** ppData) {
  if (!ppData) return D3DERR_INVALIDCALL;
  if (vb_) return vb_->Lock(0, 0, ppData, Flags);
  *ppData = vertices_.data();
  return D3D_OK;
}

HRESULT ID3DXMesh::UnlockVertexBuffer() { return vb_ ? vb_->Unlock() : D3D_OK; }

HRESULT ID3DXMesh::LockIndexBuffer(DWORD Flags, BYTE** ppData) {
  if (!ppData) return D3DERR_INVALIDCALL;
  if (ib_) return ib_->Lock(0, 0, ppData, Flags);
  *ppData = indexData_.data();
  return D3D_OK;
}

HRESULT ID3DXMesh::UnlockIndexBuffer() { return ib_ ? ib_->Unlock() : D3D_OK; }

// Attributes live only in system memory, one DWORD per face, even for a device mesh. The pointer
// is into attributes_ itself, so unlocking has nothing to copy back.
HRESULT ID3DXMesh::LockAttributeBuffer(DWORD, DWORD** ppData) {
  if (!ppData) return D3DERR_INVALIDCALL;
  *ppData = attributes_.data();
  return D3D_OK;
}

HRESULT ID3DXMesh::UnlockAttributeBuffer() { return D3D_OK; }

// Meant to be called twice: with a null table it reports the number of entries, then with an array
// it copies at most *pAttribTableSize of them and writes back how many were copied. The count is
// zero until a sorting OptimizeInplace has built the table.
HRESULT ID3DXMesh::GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) {
  if (!pAttribTableSize) return D3DERR_INVALIDCALL;
  if (!pAttribTable) {
    *pAttribTableSize = static_cast<DWORD>(table_.size());
    return D3D_OK;
  }
  const DWORD n = std::min<DWORD>(*pAttribTableSize, static_cast<DWORD>(table_.size()));
  std::copy_n(table_.begin(), n, pAttribTable);
  *pAttribTableSize = n;
  return D3D_OK;
}

// Writes three entries per face, so pAdjacency must hold three times the face count. The tolerance
// argument is ignored: positions join only when their coordinates compare equal.
HRESULT ID3DXMesh::GenerateAdjacency(float, DWORD* pAdjacency) {
  if (!pAdjacency) return D3DERR_INVALIDCALL;
  const size_t faces = attributes_.size();
  const size_t vertexCount = GetNumVertices();
  // One representative per distinct position, so that split vertices (same point, other normal
  // or texture coordinate) still join their faces.
  std::vector<uint32_t> rep(vertexCount);
  // emplace leaves an existing entry alone and returns it, so every vertex at a point gets the
  // lowest vertex number found there.
  std::map<std::tuple<float, float, float>, uint32_t> firstAt;
  for (size_t v = 0; v < vertexCount; ++v) {
    float p[3];
    std::memcpy(p, &vertices_[v * stride_], 12);
    rep[v] = firstAt.emplace(std::make_tuple(p[0], p[1], p[2]), static_cast<uint32_t>(v)).first->second;
  }
  std::fill_n(pAdjacency, faces * 3, D3DX_NO_NEIGHBOUR);
  // Neighbours with the same winding run along their shared edge in opposite directions, so an
  // edge a to b looks for a waiting b to a. Faces (0,1,2) and (2,1,3) share 1-2: face 0 leaves
  // (1,2) open as entry 1, face 1 finds it from its edge 2 to 1, and pAdjacency[3] becomes 0 and
  // pAdjacency[1] becomes 1.
  std::map<std::pair<uint32_t, uint32_t>, size_t> open;  // directed edge -> face*3+edge
  for (size_t f = 0; f < faces; ++f) {
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = rep[IndexAt(f * 3 + e)];
      const uint32_t b = rep[IndexAt(f * 3 + (e + 1) % 3)];
      // An edge whose ends share a position has no length and keeps the no-neighbour mark.
      if (a == b) continue;
      auto twin = open.find({b, a});
      if (twin != open.end()) {
        pAdjacency[f * 3 + e] = static_cast<DWORD>(twin->second / 3);
        pAdjacency[twin->second] = static_cast<DWORD>(f);
        // A matched edge is closed, so it pairs two faces at most. A third face on the same edge
        // waits for a partner of its own.
        open.erase(twin);
      } else {
        open.emplace(std::make_pair(a, b), f * 3 + e);
      }
    }
  }
  return D3D_OK;
}

// Works out a new face order, then a new vertex order from it, builds fresh arrays and only then
// replaces the members. The optional outputs describe the same reordering, and pAdjacencyIn may be
// null, in which case adjacency is computed here.
HRESULT ID3DXMesh::OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                   DWORD* pFaceRemap, ID3DXBuffer** ppVertexRemap) {
  if (ppVertexRemap) *ppVertexRemap = nullptr;
  if (deviceMesh_) return D3DERR_INVALIDCALL;  // its buffers would no longer match
  const size_t faces = attributes_.size();
  const size_t vertexCount = GetNumVertices();
  const bool compact = (Flags & D3DXMESHOPT_COMPACT) != 0;
  // Vertex-cache and strip ordering work within subsets, so they imply the attribute sort.
  const bool sort = (Flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE |
                              D3DXMESHOPT_STRIPREORDER)) != 0;

  std::vector<uint32_t> order;
  order.reserve(faces);
  for (size_t f = 0; f < faces; ++f)
    if (!compact || attributes_[f] != D3DX_UNUSED_ATTRIBUTE) order.push_back(static_cast<uint32_t>(f));
  // The stable sort keeps the old order inside each subset: attributes 2,0,2,1 give the face order
  // 1,3,0,2.
  if (sort)
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });

  // New vertex order: by first use along the new face order when sorting, else the old order;
  // unused vertices dropped by compaction, otherwise kept at the end.
  constexpr uint32_t kNone = 0xFFFFFFFF;
  // newOf maps old vertex to new and oldOf maps new to old; both are updated together, and the
  // next new number is always oldOf's current size. If the first face uses vertices 7,3,9 they
  // become 0,1,2, which keeps each subset's vertices close together.
  std::vector<uint32_t> newOf(vertexCount, kNone);
  std::vector<uint32_t> oldOf;
  oldOf.reserve(vertexCount);
  if (sort) {
    for (uint32_t f : order)
      for (int c = 0; c < 3; ++c) {
        const DWORD v = IndexAt(size_t{f} * 3 + c);
        if (newOf[v] == kNone) {
          newOf[v] = static_cast<uint32_t>(oldOf.size());
          oldOf.push_back(v);
        }
      }
  } else {
    // Without compaction each vertex starts as used, so the old numbering survives unchanged. With
    // it, only vertices of the kept faces are numbered, still in their old order.
    std::vector<bool> used(vertexCount, !compact);
    for (uint32_t f : order)
      for (int c = 0; c < 3; ++c) used[IndexAt(size_t{f} * 3 + c)] = true;
    for (size_t v = 0; v < vertexCount; ++v)
      if (used[v]) {
        newOf[v] = static_cast<uint32_t>(oldOf.size());
        oldOf.push_back(static_cast<uint32_t>(v));
      }
  }
  if (!compact)
    for (size_t v = 0; v < vertexCount; ++v)
      if (newOf[v] == kNone) {
        newOf[v] = static_cast<uint32_t>(oldOf.size());
        oldOf.push_back(static_cast<uint32_t>(v));
      }

  std::vector<DWORD> adjacency;
  // This must come before the members are replaced, because GenerateAdjacency reads the current
  // vertices and indices. Taking a copy of pAdjacencyIn also lets the caller pass one array for
  // both input and output.
  if (pAdjacencyOut) {
    adjacency.resize(faces * 3);
    if (pAdjacencyIn)
      std::copy_n(pAdjacencyIn, faces * 3, adjacency.begin());
    else
      GenerateAdjacency(0.0f, adjacency.data());
  }

  std::vector<uint8_t> vertices(oldOf.size() * stride_);
  for (size_t v = 0; v < oldOf.size(); ++v)
    std::memcpy(&vertices[v * stride_], &vertices_[size_t{oldOf[v]} * stride_], stride_);
  std::vector<uint32_t> indices(order.size() * 3);
  std::vector<DWORD> attributes(order.size());
  // Faces dropped by compaction keep kNone here.
  std::vector<uint32_t> newFaceOf(faces, kNone);
  for (size_t nf = 0; nf < order.size(); ++nf) {
    const uint32_t of = order[nf];
    newFaceOf[of] = static_cast<uint32_t>(nf);
    attributes[nf] = attributes_[of];
    for (int c = 0; c < 3; ++c) indices[nf * 3 + c] = newOf[IndexAt(size_t{of} * 3 + c)];
  }

  if (pAdjacencyOut) {
    // A separate pass is needed because a neighbour may come later in the new order, so newFaceOf
    // has to be complete first. Each entry changes twice: its place follows the face that moved,
    // its value follows the neighbour that moved.
    for (size_t nf = 0; nf < order.size(); ++nf)
      for (int e = 0; e < 3; ++e) {
        const DWORD old = adjacency[size_t{order[nf]} * 3 + e];
        pAdjacencyOut[nf * 3 + e] = old < faces ? newFaceOf[old] : D3DX_NO_NEIGHBOUR;
      }
  }
  // The remap runs from new to old: entry i is the former number of face i. One entry is written
  // per face that is kept, so compaction may write fewer than the old face count.
  if (pFaceRemap) std::copy(order.begin(), order.end(), pFaceRemap);
  // Also from new to old, one DWORD per remaining vertex. The buffer belongs to the caller.
  if (ppVertexRemap) {
    D3DXCreateBuffer(static_cast<DWORD>(oldOf.size() * 4), ppVertexRemap);
    std::memcpy((*ppVertexRemap)->GetBufferPointer(), oldOf.data(), oldOf.size() * 4);
  }

  vertices_ = std::move(vertices);
  attributes_ = std::move(attributes);
  const bool wide = (options_ & D3DXMESH_32BIT) != 0;
  indexData_.assign(indices.size() * (wide ? 4 : 2), 0);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (wide) {
      std::memcpy(&indexData_[i * 4], &indices[i], 4);
    } else {
      const uint16_t v = static_cast<uint16_t>(indices[i]);
      std::memcpy(&indexData_[i * 2], &v, 2);
    }
  }

  // An existing table is rebuilt even without sorting, since compaction shifts the face and vertex
  // numbers it holds. Without a sort, one attribute can then own several entries, one for each run
  // of faces.
  if (sort || !table_.empty()) {
    table_.clear();
    for (size_t f = 0; f < attributes_.size();) {
      size_t end = f;
      DWORD lo = 0xFFFFFFFF, hi = 0;
      while (end < attributes_.size() && attributes_[end] == attributes_[f]) {
        for (int c = 0; c < 3; ++c) {
          lo = std::min<DWORD>(lo, indices[end * 3 + c]);
          hi = std::max<DWORD>(hi, indices[end * 3 + c]);
        }
        ++end;
      }
      // Vertex start and count span the lowest to the highest index in the run. Attributes 0,0,3
      // with indices 0 to 3 in the first two faces and 4 to 6 in the last give {0,0,2,0,4} and
      // {3,2,1,4,3}.
      table_.push_back({attributes_[f], static_cast<DWORD>(f), static_cast<DWORD>(end - f), lo,
                        hi - lo + 1});
      f = end;
    }
  }
  return D3D_OK;
}

// Copies the mesh into another vertex format, other options or another device. Face and vertex
// order stay the same, and components that the old format lacks are left at zero.
HRESULT ID3DXMesh::CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice8* pDevice,
                                ID3DXMesh** ppCloneMesh) {
  if (!ppCloneMesh) return D3DERR_INVALIDCALL;
  *ppCloneMesh = nullptr;
  const VertexLayout from = LayoutOf(fvf_);
  const VertexLayout to = LayoutOf(FVF);
  // The offsets from LayoutOf are only usable if it agrees with D3DXGetFVFVertexSize, which Create
  // uses for the stride. A format on which they differ is refused.
  if (to.position < 0 || to.stride != static_cast<int>(D3DXGetFVFVertexSize(FVF)))
    return D3DERR_INVALIDCALL;
  const size_t count = GetNumVertices();
  std::vector<uint8_t> vertices(count * to.stride, 0);
  // Copies one component across all vertices and does nothing when either format lacks it. Sizes
  // are the smaller of the two sides, so two-float coordinates copied into a three-float set leave
  // the third float at zero.
  const auto copy = [&](int src, int dst, int bytes) {
    if (src < 0 || dst < 0 || bytes <= 0) return;
    for (size_t v = 0; v < count; ++v)
      std::memcpy(&vertices[v * to.stride + dst], &vertices_[v * stride_ + src], bytes);
  };
  if (FVF == fvf_) {
    vertices = vertices_;
  } else {
    copy(from.position, to.position, std::min(from.positionSize, to.positionSize));
    copy(from.normal, to.normal, 12);
    copy(from.psize, to.psize, 4);
    copy(from.diffuse, to.diffuse, 4);
    copy(from.specular, to.specular, 4);
    for (int i = 0; i < std::min(from.texCount, to.texCount); ++i)
      copy(from.tex[i], to.tex[i], 4 * std::min(from.texFloats[i], to.texFloats[i]));
  }
  // The indices are widened to 32 bits whatever their width here, because Create takes them that
  // way and narrows them again if the clone's options ask for 16.
  std::vector<uint32_t> indices(indexData_.size() / ((options_ & D3DXMESH_32BIT) ? 4 : 2));
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = IndexAt(i);
  ID3DXMesh* clone = nullptr;
  const HRESULT hr = Create(Options, FVF, pDevice, std::move(vertices), std::move(indices),
                            attributes_, &clone);
  if (FAILED(hr)) return hr;
  // The table remains valid for the clone because no face or vertex has moved.
  clone->table_ = table_;
  *ppCloneMesh = clone;
  return D3D_OK;
}

// Returns the runs of consecutive faces that carry attribId, each drawable with a single call. A
// table, once present, is taken as it stands and attributes_ is not consulted.
std::vector<D3DXATTRIBUTERANGE> ID3DXMesh::RangesOf(DWORD attribId) const {
  std::vector<D3DXATTRIBUTERANGE> ranges;
  if (!table_.empty()) {
    for (const D3DXATTRIBUTERANGE& r : table_)
      if (r.AttribId == attribId && r.FaceCount) ranges.push_back(r);
    return ranges;
  }
  for (size_t f = 0; f < attributes_.size();) {
    if (attributes_[f] != attribId) {
      ++f;
      continue;
    }
    // Without a table the faces are scanned: attributes 1,0,1,1 searched for 1 give one run at
    // face 0 with one face and another at face 2 with two.
    size_t end = f;
    DWORD lo = 0xFFFFFFFF, hi = 0;
    while (end < attributes_.size() && attributes_[end] == attribId) {
      for (int c = 0; c < 3; ++c) {
        lo = std::min(lo, IndexAt(end * 3 + c));
        hi = std::max(hi, IndexAt(end * 3 + c));
      }
      ++end;
    }
    ranges.push_back({attribId, static_cast<DWORD>(f), static_cast<DWORD>(end - f), lo, hi - lo + 1});
    f = end;
  }
  return ranges;
}

// An attribute that no face carries counts as success and leaves the device state untouched. With
// several ranges, drawing stops at the first one that fails.
HRESULT ID3DXMesh::DrawSubset(DWORD AttribId) {
  if (!device_) return D3DERR_INVALIDCALL;
  const std::vector<D3DXATTRIBUTERANGE> ranges = RangesOf(AttribId);
  if (ranges.empty()) return D3D_OK;
  // In Direct3D 8 a vertex format code serves as the shader handle for fixed-function vertices.
  HRESULT hr = device_->SetVertexShader(fvf_);
  if (FAILED(hr)) return hr;
  if (deviceMesh_) {
    if (!vb_ || !ib_) return D3D_OK;
    device_->SetStreamSource(0, vb_, stride_);
    device_->SetIndices(ib_, 0);
    for (const D3DXATTRIBUTERANGE& r : ranges) {
      // The start index counts indices, not faces, hence the factor of three.
      hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount,
                                         r.FaceStart * 3, r.FaceCount);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }
  const bool wide = (options_ & D3DXMESH_32BIT) != 0;
  // The user-pointer call has no start index, so the index pointer itself moves to the range's
  // first face. The vertex pointer stays at the beginning because the indices count from vertex
  // zero.
  for (const D3DXATTRIBUTERANGE& r : ranges) {
    hr = device_->DrawIndexedPrimitiveUP(
        D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount, r.FaceCount,
        indexData_.data() + size_t{r.FaceStart} * 3 * (wide ? 4 : 2),
        wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, vertices_.data(), stride_);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// ---- loading .x models ----------------------------------------------------------------------

namespace {

using plat::gfx::XObject;

// Reads a template's numbers by their counts; every count is checked against what is left, so a
// damaged file fails instead of reading past its data.
class NumberCursor {
 public:
  // Keeps a reference only, so the vector must outlive the cursor.
  explicit NumberCursor(const std::vector<double>& v) : v_(v) {}
  bool ok() const { return ok_; }
  size_t Left() const { return v_.size() - i_; }
  float F() {
    if (i_ >= v_.size()) return Fail();
    const double d = v_[i_++];
    if (!std::isfinite(d)) return Fail();
    return static_cast<float>(d);
  }
  // The test is written so that NaN fails too. Fractions and values outside 32 bits are refused,
  // which makes the cast exact.
  uint32_t U() {
    if (i_ >= v_.size()) return Fail();
    const double d = v_[i_++];
    if (!(d >= 0.0 && d <= 4294967295.0) || d != std::floor(d)) return Fail();
    return static_cast<uint32_t>(d);
  }
  // A count of items of `each` numbers that must all be present.
  uint32_t Count(size_t each) {
    // Dividing what is left avoids the overflow that multiplying n by each could cause. With 10
    // numbers left and 3 per item, a count of 3 passes and 4 fails. Callers size their vectors by
    // this result, so a damaged count cannot ask for more items than the data can hold.
    const uint32_t n = U();
    if (ok_ && each && n > Left() / each) return Fail();
    return ok_ ? n : 0;
  }

 private:
  // The error sticks: with the position moved to the end, each later read fails as well and yields
  // zero. Callers can therefore read a whole batch and test ok() once afterwards.
  uint32_t Fail() {
    ok_ = false;
    i_ = v_.size();
    return 0;
  }
  const std::vector<double>& v_;
  size_t i_ = 0;
  bool ok_ = true;
};

struct LoadedMaterial {
  D3DMATERIAL8 material{};
  bool hasTexture = false;
  std::string texture;
};

// A vertex with room for everything a model can supply. The loader later packs only the components
// that some mesh in the model really had.
struct BuiltVertex {
  float p[3];
  float n[3];
  D3DCOLOR colour;
  float uv[2];
};

class MeshBuilder {
 public:
  // Named top-level materials are gathered before any mesh is visited, so a mesh may refer to one
  // that stands later in the file. If a name occurs twice, the later object wins. named_ points
  // into root, which must stay alive and unchanged while this runs.
  HRESULT Build(const XObject& root) {
    for (const XObject& top : root.children)
      if (NoCaseEqual(top.templateName, "Material") && !top.name.empty()) named_[top.name] = &top;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const XObject& top : root.children) {
      const HRESULT hr = Visit(top, identity);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  // The results of all meshes run together here: three indices and one attribute per triangle,
  // with the attribute serving as an index into materials.
  std::vector<BuiltVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DWORD> attributes;
  std::vector<LoadedMaterial> materials;
  bool anyNormals = false, anyColours = false, anyTexCoords = false;

 private:
  // Descends through the frames, carrying the combined transform down by reference to the parent's
  // matrix. Only frames and meshes are followed.
  HRESULT Visit(const XObject& obj, const D3DXMATRIX& parent) {
    if (NoCaseEqual(obj.templateName, "Frame")) {
      // The frame's matrix is settled in a pass of its own before any child is visited, so it
      // applies to meshes listed ahead of it too.
      D3DXMATRIX world = parent;
      for (const XObject& c : obj.children)
        if (NoCaseEqual(c.templateName, "FrameTransformMatrix")) {
          NumberCursor cur(c.numbers);
          D3DXMATRIX local;
          for (int i = 0; i < 16; ++i) local.m[i / 4][i % 4] = cur.F();
          if (!cur.ok()) return D3DXERR_INVALIDDATA;
          // Local goes first because Direct3D multiplies row vectors from the left: a point passes
          // through its own frame and then through the parents.
          D3DXMatrixMultiply(&world, &local, &parent);
        }
      for (const XObject& c : obj.children) {
        if (NoCaseEqual(c.templateName, "Frame") || NoCaseEqual(c.templateName, "Mesh")) {
          const HRESULT hr = Visit(c, world);
          if (FAILED(hr)) return hr;
        }
      }
      return D3D_OK;
    }
    if (NoCaseEqual(obj.templateName, "Mesh")) return AddMesh(obj, parent);
    return D3D_OK;  // headers, animations, top-level materials and unknown objects
  }

  static HRESULT ReadMaterial(const XObject& obj, LoadedMaterial& out) {
    NumberCursor cur(obj.numbers);
    D3DMATERIAL8& m = out.material;
    // Braced lists are evaluated from left to right, so the reads follow the file's order;
    // ordinary function arguments would not promise that. Eleven numbers are taken: four for
    // diffuse, one for power, three for specular and three for emissive.
    m.Diffuse = {cur.F(), cur.F(), cur.F(), cur.F()};
    m.Power = cur.F();
    m.Specular = {cur.F(), cur.F(), cur.F(), 1.0f};
    m.Emissive = {cur.F(), cur.F(), cur.F(), 1.0f};
    if (!cur.ok()) return D3DXERR_INVALIDDATA;
    for (const XObject& c : obj.children)
      if (NoCaseEqual(c.templateName, "TextureFilename") && !c.strings.empty()) {
        out.hasTexture = true;
        out.texture = c.strings.front();
      }
    return D3D_OK;
  }

  // Reads and checks one mesh with its child objects first, and only then appends vertices and
  // triangles. Malformed data ends the whole load with D3DXERR_INVALIDDATA.
  HRESULT AddMesh(const XObject& mesh, const D3DXMATRIX& world) {
    NumberCursor cur(mesh.numbers);
    const uint32_t nPos = cur.Count(3);
    std::vector<D3DXVECTOR3> positions(nPos);
    for (auto& p : positions) p = D3DXVECTOR3{cur.F(), cur.F(), cur.F()};
    // A face takes at least one number, its own corner count, so that is the minimum demanded for
    // each.
    const uint32_t nFaces = cur.Count(1);
    std::vector<std::vector<uint32_t>> faces(nFaces);
    for (auto& face : faces) {
      const uint32_t k = cur.Count(1);
      face.resize(k);
      for (auto& idx : face) {
        idx = cur.U();
        if (idx >= nPos) return D3DXERR_INVALIDDATA;
      }
    }
    if (!cur.ok()) return D3DXERR_INVALIDDATA;

    std::vector<D3DXVECTOR3> normals;
    std::vector<std::vector<uint32_t>> normalFaces;
    std::vector<std::array<float, 2>> uvs;
    std::vector<D3DCOLOR> colours;
    std::vector<DWORD> faceMaterials;
    std::vector<LoadedMaterial> meshMaterials;
    bool hasMaterialList = false;

    for (const XObject& c : mesh.children) {
      NumberCursor cc(c.numbers);
      if (NoCaseEqual(c.templateName, "MeshNormals")) {
        const uint32_t n = cc.Count(3);
        normals.resize(n);
        for (auto& v : normals) v = D3DXVECTOR3{cc.F(), cc.F(), cc.F()};
        // Normals have their own index lists, which must match the mesh's faces one to one and
        // corner by corner, because vertexOf looks both up with the same face and corner numbers.
        const uint32_t nf = cc.Count(1);
        if (cc.ok() && nf != nFaces) return D3DXERR_INVALIDDATA;
        normalFaces.resize(nf);
        for (size_t f = 0; f < nf; ++f) {
          const uint32_t k = cc.Count(1);
          if (cc.ok() && k != faces[f].size()) return D3DXERR_INVALIDDATA;
          normalFaces[f].resize(k);
          for (auto& idx : normalFaces[f]) {
            idx = cc.U();
            if (cc.ok() && idx >= n) return D3DXERR_INVALIDDATA;
          }
        }
        if (!cc.ok()) return D3DXERR_INVALIDDATA;
      } else if (NoCaseEqual(c.templateName, "MeshTextureCoords")) {
        const uint32_t n = cc.Count(2);
        // Coordinates are looked up by position number, so there must be at least one per
        // position; extra ones are never used.
        if (cc.ok() && n < nPos) return D3DXERR_INVALIDDATA;
        uvs.resize(n);
        for (auto& uv : uvs) uv = {cc.F(), cc.F()};
        if (!cc.ok()) return D3DXERR_INVALIDDATA;
      } else if (NoCaseEqual(c.templateName, "MeshVertexColors")) {
        const uint32_t n = cc.Count(5);
        // Positions that the list does not mention stay opaque white.
        colours.assign(nPos, 0xFFFFFFFF);
        for (uint32_t i = 0; i < n; ++i) {
          const uint32_t at = cc.U();
          float rgba[4] = {cc.F(), cc.F(), cc.F(), cc.F()};
          if (!cc.ok() || at >= nPos) return D3DXERR_INVALIDDATA;
          D3DCOLOR v = 0;
          // Moves red, green, blue and alpha to their places in a D3DCOLOR, with alpha on top.
          // Opaque half red, (0.5, 0, 0, 1), becomes 0xFF800000, as 127.5 rounds to 128.
          const int shift[4] = {16, 8, 0, 24};
          for (int k = 0; k < 4; ++k)
            v |= static_cast<D3DCOLOR>(std::lround(std::clamp(rgba[k], 0.0f, 1.0f) * 255.0f)) << shift[k];
          colours[at] = v;
        }
      } else if (NoCaseEqual(c.templateName, "MeshMaterialList")) {
        hasMaterialList = true;
        const uint32_t nMat = cc.U();
        const uint32_t nIdx = cc.Count(1);
        faceMaterials.resize(nIdx);
        for (auto& m : faceMaterials) {
          m = cc.U();
          if (cc.ok() && m >= nMat) return D3DXERR_INVALIDDATA;
        }
        if (!cc.ok()) return D3DXERR_INVALIDDATA;
        for (const XObject& m : c.children) {
          if (meshMaterials.size() == nMat) break;
          const XObject* src = &m;
          // A reference holds only a name, which is looked up among the top-level materials; an
          // unknown name fails the load.
          if (m.isReference) {
            auto it = named_.find(m.name);
            if (it == named_.end()) return D3DXERR_INVALIDDATA;
            src = it->second;
          } else if (!NoCaseEqual(m.templateName, "Material")) {
            continue;
          }
          LoadedMaterial lm;
          if (FAILED(ReadMaterial(*src, lm))) return D3DXERR_INVALIDDATA;
          meshMaterials.push_back(std::move(lm));
        }
        // Surplus materials are ignored by the break above, but too few are an error: the face
        // entries were checked against nMat, so that many must exist.
        if (meshMaterials.size() != nMat) return D3DXERR_INVALIDDATA;
      }
    }

    const bool hasNormals = !normalFaces.empty();
    anyNormals |= hasNormals;
    anyTexCoords |= !uvs.empty();
    anyColours |= !colours.empty();

    // Normals follow the frames by the inverse transpose of the matrix's rotation part.
    D3DXMATRIX normalMatrix, inverse;
    // A frame that scales an axis to zero has no inverse. D3DXMatrixInverse then returns null and
    // the frame's own matrix is used for the normals.
    if (D3DXMatrixInverse(&inverse, nullptr, &world))
      D3DXMatrixTranspose(&normalMatrix, &inverse);
    else
      normalMatrix = world;

    // Taken before this mesh's materials are appended at the end, so its local numbers shift past
    // those of earlier meshes. If two materials are already there, local material 0 becomes
    // attribute 2.
    const DWORD base = static_cast<DWORD>(materials.size());
    std::unordered_map<uint64_t, uint32_t> made;  // (position, normal) -> output vertex
    for (size_t f = 0; f < faces.size(); ++f) {
      const auto& face = faces[f];
      if (face.size() < 3) continue;  // a point or a line has no triangle to draw
      DWORD attribute = 0;
      // A list shorter than the face count repeats its last entry, so a single entry covers the
      // whole mesh. Without a list the attribute is 0.
      if (hasMaterialList && !faceMaterials.empty())
        attribute = base + faceMaterials[std::min(f, faceMaterials.size() - 1)];
      uint32_t corner[3];
      // Gives the output vertex for corner k, making it on first use. Colour and texture
      // coordinates belong to the position, so position and normal numbers together are enough to
      // tell vertices apart; a corner with two normals at one position is split.
      const auto vertexOf = [&](size_t k) -> uint32_t {
        const uint32_t pi = face[k];
        const uint32_t ni = hasNormals ? normalFaces[f][k] : 0xFFFFFFFF;
        const uint64_t key = (uint64_t{pi} << 32) | ni;
        auto it = made.find(key);
        if (it != made.end()) return it->second;
        // Zeroed first, so a mesh without normals or coordinates contributes zeros when another
        // mesh in the model brings them into the format.
        BuiltVertex v{};
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &positions[pi], &world);
        v.p[0] = p.x; v.p[1] = p.y; v.p[2] = p.z;
        if (hasNormals) {
          D3DXVECTOR3 n;
          D3DXVec3TransformNormal(&n, &normals[ni], &normalMatrix);
          const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
          // A zero normal is left as it is, since dividing by its length would give NaN.
          if (len > 0.0f) { n.x /= len; n.y /= len; n.z /= len; }
          v.n[0] = n.x; v.n[1] = n.y; v.n[2] = n.z;
        }
        v.colour = colours.empty() ? 0xFFFFFFFF : colours[pi];
        if (!uvs.empty()) { v.uv[0] = uvs[pi][0]; v.uv[1] = uvs[pi][1]; }
        const uint32_t index = static_cast<uint32_t>(vertices.size());
        vertices.push_back(v);
        made.emplace(key, index);
        return index;
      };
      // Polygons are cut into a fan around their first corner: a quad 0,1,2,3 becomes (0,1,2) and
      // (0,2,3), both with the face's attribute. This is exact for convex faces.
      corner[0] = vertexOf(0);
      for (size_t k = 1; k + 1 < face.size(); ++k) {
        corner[1] = vertexOf(k);
        corner[2] = vertexOf(k + 1);
        indices.insert(indices.end(), corner, corner + 3);
        attributes.push_back(attribute);
      }
    }
    for (auto& m : meshMaterials) materials.push_back(std::move(m));
    return D3D_OK;
  }

  std::map<std::string, const XObject*> named_;
};

}  // namespace

// Parses the bytes, builds the triangles, packs the vertices and creates the mesh, then fills the
// optional outputs. Those are made last, so a model that fails to load leaves them null or zero.
HRESULT D3DXLoadMeshFromXInMemory(const void* Memory, DWORD SizeOfMemory, DWORD Options,
                                  IDirect3DDevice8* pDevice, ID3DXBuffer** ppAdjacency,
                                  ID3DXBuffer** ppMaterials, DWORD* pNumMaterials,
                                  ID3DXMesh** ppMesh) {
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (pNumMaterials) *pNumMaterials = 0;
  if (!ppMesh || (!Memory && SizeOfMemory)) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;

  XObject root;
  HRESULT hr = plat::gfx::ParseXFile(
      std::span<const uint8_t>(static_cast<const uint8_t*>(Memory), SizeOfMemory), root);
  if (FAILED(hr)) return hr;
  MeshBuilder builder;
  hr = builder.Build(root);
  if (FAILED(hr)) return hr;
  // A model whose meshes hold no face of three or more corners is reported as an error, not
  // returned as an empty mesh.
  if (builder.attributes.empty()) return D3DXERR_LOADEDMESHASNODATA;

  // One format serves the whole model, so a component found in a single mesh is given to every
  // vertex. With all of them present the offsets are 0, 12, 24 and 28 and the stride is 36.
  DWORD fvf = D3DFVF_XYZ;
  if (builder.anyNormals) fvf |= D3DFVF_NORMAL;
  if (builder.anyColours) fvf |= D3DFVF_DIFFUSE;
  if (builder.anyTexCoords) fvf |= D3DFVF_TEX1;
  const VertexLayout layout = LayoutOf(fvf);
  std::vector<uint8_t> bytes(builder.vertices.size() * layout.stride);
  for (size_t i = 0; i < builder.vertices.size(); ++i) {
    uint8_t* v = &bytes[i * layout.stride];
    const BuiltVertex& b = builder.vertices[i];
    std::memcpy(v + layout.position, b.p, 12);
    if (layout.normal >= 0) std::memcpy(v + layout.normal, b.n, 12);
    if (layout.diffuse >= 0) std::memcpy(v + layout.diffuse, &b.colour, 4);
    if (layout.texCount) std::memcpy(v + layout.tex[0], b.uv, 8);
  }
  ID3DXMesh* mesh = nullptr;
  hr = ID3DXMesh::Create(Options, fvf, pDevice, std::move(bytes), std::move(builder.indices),
                         std::move(builder.attributes), &mesh);
  if (FAILED(hr)) return hr;

  if (ppAdjacency) {
    D3DXCreateBuffer(mesh->GetNumFaces() * 3 * sizeof(DWORD), ppAdjacency);
    mesh->GenerateAdjacency(0.0f, static_cast<DWORD*>((*ppAdjacency)->GetBufferPointer()));
  }
  const DWORD count = static_cast<DWORD>(builder.materials.size());
  if (ppMaterials && count) {
    // The array first, then the names it points at, in the same buffer.
    size_t size = count * sizeof(D3DXMATERIAL);
    // Each name is counted with its terminating zero: "a.bmp" and "bc.tga" add 6 and 7 bytes after
    // the array.
    for (const LoadedMaterial& m : builder.materials)
      if (m.hasTexture) size += m.texture.size() + 1;
    D3DXCreateBuffer(static_cast<DWORD>(size), ppMaterials);
    auto* out = static_cast<D3DXMATERIAL*>((*ppMaterials)->GetBufferPointer());
    char* names = reinterpret_cast<char*>(out + count);
    for (DWORD i = 0; i < count; ++i) {
      out[i].MatD3D = builder.materials[i].material;
      out[i].pTextureFilename = nullptr;
      if (builder.materials[i].hasTexture) {
        const std::string& t = builder.materials[i].texture;
        std::memcpy(names, t.c_str(), t.size() + 1);
        // The pointer leads into the materials buffer itself, so names live exactly as long as
        // that buffer and must not be freed on their own. A material without a texture keeps a
        // null pointer.
        out[i].pTextureFilename = names;
        names += t.size() + 1;
      }
    }
  }
  if (pNumMaterials) *pNumMaterials = count;
  *ppMesh = mesh;
  return D3D_OK;
}

HRESULT D3DXLoadMeshFromX(const char* pFilename, DWORD Options, IDirect3DDevice8* pDevice,
                          ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials,
                          DWORD* pNumMaterials, ID3DXMesh** ppMesh) {
  if (ppMesh) *ppMesh = nullptr;
  if (!pFilename || !ppMesh) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  const auto path = plat::FindInstallFile("", pFilename);
  if (!path || !plat::ReadWholeFile(*path, bytes)) {
    // The in-memory loader clears these outputs on its own, but it is not reached when the file
    // cannot be found or read.
    if (ppAdjacency) *ppAdjacency = nullptr;
    if (ppMaterials) *ppMaterials = nullptr;
    if (pNumMaterials) *pNumMaterials = 0;
    return D3DERR_NOTFOUND;
  }
  return D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), Options,
                                   pDevice, ppAdjacency, ppMaterials, pNumMaterials, ppMesh);
}

// The first argument is ignored; the resource is found by name alone. Type may be null or RCDATA
// in any letter case, and anything else counts as not found, as does an empty resource.
HRESULT D3DXLoadMeshFromXResource(void*, const char* Name, const char* Type, DWORD Options,
                                  IDirect3DDevice8* pDevice, ID3DXBuffer** ppAdjacency,
                                  ID3DXBuffer** ppMaterials, DWORD* pNumMaterials,
                                  ID3DXMesh** ppMesh) {
  if (ppMesh) *ppMesh = nullptr;
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (pNumMaterials) *pNumMaterials = 0;
  if (!Name || !ppMesh) return D3DERR_INVALIDCALL;
  if (Type && !NoCaseEqual(Type, "RCDATA")) return D3DERR_NOTFOUND;
  const std::span<const uint8_t> data = plat::FindResourceData(Name);
  if (data.empty()) return D3DERR_NOTFOUND;
  return D3DXLoadMeshFromXInMemory(data.data(), static_cast<DWORD>(data.size()), Options, pDevice,
                                   ppAdjacency, ppMaterials, pNumMaterials, ppMesh);
}
