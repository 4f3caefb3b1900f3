#pragma once
// The park's flat water surfaces: the water tiles of each row merged into runs, the runs of
// consecutive rows chained where their shores line up, each chain drawn as a column of quads, one
// for every stretch in which its shore keeps its shape. Steep shore tiles are half covered, so a
// run may start or end on a tile's diagonal.
#include <cstdint>
#include <vector>

class CD3DEnvironment;
class CGeometryBatch;
class CMovakDoc;

// One run of water tiles in a row. Spans lie in chain order: a chain is a run of consecutive
// spans whose chain-end fields are all 0 except the last.
struct WaterSpan {
    int32_t x0;         // first column
    int32_t y;          // row
    int32_t x1;         // last column
    int32_t y2;         // the row again
    int32_t startCode;  // shore code of the first tile
    int32_t endCode;    // shore code of the last tile
    int32_t chainEnd;   // 1 when no span of the next row has been chained to this one
};

// The shore code of a tile of the document: its slope when the slope is steep and the water lies
// so low that only the half at its lowest corner is under water; else 0.
int WaterShoreCode(const CMovakDoc& doc, int x, int y);

// The water runs of the document's inner tiles, chained, in chain order.
std::vector<WaterSpan> FindWaterSpans(const CMovakDoc& doc);

// Fills the view's "Water" batch from the document, once per device. A park without water leaves
// the batch empty and uncommitted; a buffer the device refuses leaves it without geometry.
void BuildWater(CD3DEnvironment& environment, const CMovakDoc& doc, CGeometryBatch& batch);
