#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "edition1/render/E1DrawRecord.h"
#include "render/GeometryBatch.h"

class CE1Environment;
class CPointList;

// A first-edition batch: the pools, strips and device buffers of the shared geometry batch, with
// its draw calls kept as plain draw records. Records are sorted once when the batch is finished
// and drawn through the environment's state cache.
class CE1GeometryBatch : public CGeometryBatch {
public:
    explicit CE1GeometryBatch(CE1Environment* environment);
    ~CE1GeometryBatch() override;

    // Adds one triangle to the working record: it continues the record's strip when it shares the
    // strip's last edge with the right winding, else the record is closed and a new one begun.
    // The strip test compares positions and, unless `makeNormals` is set, normals too (texture
    // coordinates only under the environment's comparison flag). The flag of the triangle that
    // breaks a strip decides whether the closed strip gets generated normals.
    void AddTriangle(CE1DrawRecord& record, SceneVertex a, SceneVertex b, SceneVertex c, CPointList* points,
                     bool makeNormals);
    // Closes the working record into the batch. With `makeNormals` a non-indexed record's
    // vertices get normals made from its triangles first. The record is left empty, as a strip
    // (an indexed record stays indexed).
    void CloseGroup(CE1DrawRecord& record, CPointList* points, bool makeNormals);
    // Completes a record whose vertices or indices were written directly (index range, texture
    // slot, bounding sphere from `points`), stores it and resets it for the next draw call.
    void CreateDrawGroup(CE1DrawRecord& record, CPointList* points);
    // Classifies the record as opaque or transparent and stores a copy.
    void AddDrawRecord(const CE1DrawRecord& record);
    // Adds a triangle by three indices, continuing the working record's indexed strip where it
    // can.
    void AddIndexedTriangle(CE1DrawRecord& record, uint16_t i0, uint16_t i1, uint16_t i2, CPointList* points);
    // A two-triangle indexed strip, stored at once.
    void AddIndexedQuad(CE1DrawRecord& record, uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3,
                        CPointList* points);

    // Unlocks the buffers, takes the groups that the shared builders closed into the batch as
    // records (AdoptSharedGroups), sorts the records (CompareDrawGroups), marks the batch finished.
    void Finish() override;
    // Releases the device buffers and deletes every record.
    void Release() override;
    // Draws a finished batch, its records in their sorted order. 0, or the first failing
    // record's result; cull mode and depth bias are put back on every path.
    HRESULT Draw() override;
    // Draws one record of this batch through the environment's state cache.
    HRESULT DrawRecord(const CE1DrawRecord& record);

    // The scene, track, tunnel and station builders shared with the program close primitive
    // groups with interned render states into a batch; this edition draws only records, so each
    // group becomes a record of its state's material row and texture slot (a signal lamp keeps
    // its signal slot, so it turns green with its station), its sphere bounds kept for culling.
    // The groups are then deleted.
    void AdoptSharedGroups();

    // The row that a record drawn with the all-zero material names.
    static constexpr uint32_t kNoMaterial = 0xFFFFFFFFu;

    const std::vector<std::unique_ptr<CE1DrawRecord>>& Records() const { return m_records; }
    uint64_t PrimitiveTotal() const { return m_primitiveTotal; }

protected:
    CE1Environment* E1() const { return m_e1; }
    // Binds the vertex format, stream, indices and depth bias; true when the bias was changed.
    bool Bind();
    // The record's draw call, with its own base vertex.
    HRESULT Submit(const CE1DrawRecord& record);

    std::vector<std::unique_ptr<CE1DrawRecord>> m_records;
    uint64_t m_primitiveTotal = 0;

private:
    void StartGroup(CE1DrawRecord& record, const SceneVertex& a, const SceneVertex& b, const SceneVertex& c,
                    CPointList* points);
    void AppendVertex(CE1DrawRecord& record, const SceneVertex& v, CPointList* points);
    void StartIndexedGroup(CE1DrawRecord& record, uint16_t i0, uint16_t i1, uint16_t i2);
    void GenerateNormals(const CE1DrawRecord& record);

    CE1Environment* m_e1;
};

// The first edition's transparent batch: two-sided records drawn farthest first each frame,
// billboards turned to the camera.
class CE1AlphaBatch : public CE1GeometryBatch {
public:
    explicit CE1AlphaBatch(CE1Environment* environment);
    ~CE1AlphaBatch() override;

    // Draws the records in front of the eye plane, farthest centre first. Called once a frame
    // after everything else. 0, or the first failing draw's result; cull mode, depth bias, texture
    // transform and world transform are put back on every path, and the work list is empty
    // afterwards.
    HRESULT DrawSorted();
    // One record of the pass: texture and material through the cache, then its draw call.
    HRESULT DrawTransparentRecord(const CE1DrawRecord& record);

    // Owned by the ride view, which sets it each frame to a rotation that faces the camera; null
    // draws billboards unturned.
    const D3DXMATRIX* m_billboardMatrix = nullptr;
    // The records of the frame being drawn, in drawing order; empty between frames.
    std::vector<CE1DrawRecord*> m_workList;
};
