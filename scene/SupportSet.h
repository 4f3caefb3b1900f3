#pragma once
// CSupportSet: the base of the support styles that build their own geometry as separate textured
// quads in the view's transparent batch ("AlphaMesh"): the mine train's trestles, the box blocks
// and the supports under footpaths and station buildings. A set refuses a face it has already
// emitted, so that blocks and segments that touch do not draw their shared walls twice.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/D3DX8Math.h"
#include "render/PointList.h"
#include "render/SceneVertex.h"
#include "scene/Support.h"

// One face a set has emitted, remembered to recognise the same face again.
struct SupportQuad {
  SceneVertex vertices[4];  // sorted by position; only the first three of a triangle count
  int material = 0;
  int texture = 0;
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};  // of the face's bounding sphere
  std::uint32_t vertexCount = 0;         // 4 or 3
};

class CSupportSet : public CSupport {
 public:
  // Corners of two faces count as the same when they agree this closely in x, y and z.
  static constexpr float kDuplicateTolerance = 0.01f;

  CSupportSet() = default;
  ~CSupportSet() override;
  CSupportSet(const CSupportSet&) = delete;
  CSupportSet& operator=(const CSupportSet&) = delete;

  std::uint32_t GetIndexCount() override { return 0; }
  const std::uint16_t* GetIndices() override { return nullptr; }
  void AddTrackColumn(CGeometryBatch*, std::uint32_t, float, float, float, float, TrackSegment*,
                      std::uint32_t) override {}
  int BuildsOwnSupports() override { return 1; }
  // Releases what an earlier build made and forgets its faces, then records owner and ride.
  void Build(const SupportContext& owner, const SupportedRide* ride) override;
  // Closes batches that a style owns once everything is emitted.
  virtual void Finish() {}

  // Remembers the n (4 or 3) vertices as a face unless the set already has the same face: the
  // same texture slot and the same four corner positions in any order (the material does not
  // count; a triangle never matches). 1 for a new face, 0 (counted in m_rejected) for a repeat.
  int AddUniqueQuad(int n, const SceneVertex* vertices, int material, int texture);
  // One quad in strip order (corners 0, 1, 2 then 1, 2, 3) into the transparent batch unless it
  // repeats a face: its face normal is written into all four of the caller's vertices.
  void AddQuad(SceneVertex* vertices, int material, int texture);
  void AddTriangle(SceneVertex* vertices, int material, int texture);
  void AddQuadFromCorners(const SceneVertex& a, const SceneVertex& b, const SceneVertex& c,
                          const SceneVertex& d, int material, int texture);

  // Panel builders: corners from a base point P plus offsets, "at y" meaning with the height
  // replaced. Vertical panels repeat their texture every 16 units of height.
  // P+A and P+B from bottomY up to P.y, v from vBottom to 1.
  void AddPanelA(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B, float bottomY,
                 int material, int texture, float vBottom);
  // As A with u from uA to uB and v rising one repeat every 16 units from vBottom.
  void AddPanelB(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B, float bottomY,
                 int material, int texture, float vBottom, float uA, float uB);
  // As A with the B side's top at topB: the top edge of a panel under a sloped piece.
  void AddPanelC(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B, float bottomY,
                 int material, int texture, float vBottom, float topB);
  // A horizontal quad at height y through P+C1 .. P+C4 (strip order).
  void AddPanelD(const D3DXVECTOR3* P, const D3DXVECTOR3* C1, const D3DXVECTOR3* C2,
                 const D3DXVECTOR3* C3, const D3DXVECTOR3* C4, float y, int material, int texture);
  // As D with u across only a quarter of the texture.
  void AddPanelE(const D3DXVECTOR3* P, const D3DXVECTOR3* C1, const D3DXVECTOR3* C2,
                 const D3DXVECTOR3* C3, const D3DXVECTOR3* C4, float y, int material, int texture);
  // One horizontal triangle at y: (C2, C1, C4) for half 0, (C2, C1, C3) otherwise.
  void AddPanelF(const D3DXVECTOR3* P, const D3DXVECTOR3* C1, const D3DXVECTOR3* C2,
                 const D3DXVECTOR3* C3, const D3DXVECTOR3* C4, float y, int half, int material,
                 int texture);
  // As A, with v rising one repeat every vScale units from vBottom.
  void AddWallQuad(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B, float bottomY,
                   float vBottom, float vScale, int material, int texture);
  // A post 5 units square from bottomY up to y around (x, z), of "chairsupport" faces.
  void AddSquarePost(float x, float y, float z, float bottomY, int material);

  // Trestle segments (the mine train's): places one at base + offset turned by M when the ground
  // there lies below base.y. frame turns the segment's own geometry; large selects the L-shaped
  // corner piece, corner its mirror image; topB is the height of a small segment's far top edge.
  void AddTrackSupport(const D3DXVECTOR3* base, const D3DXVECTOR3* offset, float topB,
                       const D3DXMATRIX* M, int large, int corner, int material,
                       const D3DXMATRIX* frame);
  // A box 8 wide and 16 long standing at P from the whole-number height ground up to P.y.
  void AddColumnSegmentSmall(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material,
                             int hit, float topB);
  // The L-shaped corner segment under a curve's tile.
  void AddColumnSegmentLarge(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material,
                             int hit, int corner);

  std::size_t QuadCount() const { return m_quads.size(); }

  // Half extents of a box block in its local x and z (a hair narrower than a tile in x).
  float m_halfWidth = 0.0f;
  float m_halfDepth = 0.0f;
  // Texture slots of the box-block faces, in the order the box styles set them.
  int m_woodTextures[10] = {};
  // Positions of the face being emitted, for its culling sphere.
  CPointList m_points;
  std::vector<std::unique_ptr<SupportQuad>> m_quads;
  std::uint32_t m_rejected = 0;

 protected:
  // Sets the box styles' extents and wood texture slots.
  void SetBoxDefaults();

 private:
  // Faces with four corners by texture and the cell of their first sorted corner, so that a new
  // face is compared only with faces that can equal it: an open-addressing table of cells, each
  // holding the newest face of the cell, and a chain from face to face within a cell.
  struct CellKey {
    std::int32_t x, y, z;
    int texture;
    bool operator==(const CellKey&) const = default;
  };
  struct CellSlot {
    CellKey key;
    std::uint32_t head;  // kNoFace for an empty slot
  };
  static constexpr std::uint32_t kNoFace = 0xFFFFFFFFu;
  static CellKey KeyOf(const D3DXVECTOR3& position, int texture);
  static std::size_t HashOf(const CellKey& key);
  // The slot of the cell, or of the empty place where it would go.
  CellSlot& SlotOf(const CellKey& key);
  void Remember(const CellKey& key, std::uint32_t face);
  void EmitFace(SceneVertex* vertices, int n, int material, int texture);
  std::vector<CellSlot> m_slots;
  std::size_t m_slotsUsed = 0;
  std::vector<std::uint32_t> m_nextInCell;  // per face: the older face of its cell, or kNoFace
};
