/*
 * Opens the park `bpb.sv6` and prints where the elements with 26 in byte 7 that count as entrances
 * or station pieces lie, then each path patch of path type 0. The only check is that the park
 * opens; the rest is read from the printout.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "park/MovakDoc.h"
#include "tests/support/ScriptedMessageBox.h"
TEST(Tmp, Queues) {
    fixture::ScriptedMessageBoxes boxes;
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument("../shared/parks/bpb.sv6"));
    for (int y = 1; y < doc.m_maxY; ++y) for (int x = 1; x < doc.m_maxX; ++x)
        for (MapElement* e = doc.m_tileRows[y][x];; ++e) {
            if (e->GetType() == 4 && e->b[7] == 26) printf("entrance kind %d at %d,%d h %d dir %d\n", e->b[4], x, y, doc.GetElementHeight(e), e->GetDirection());
            if (e->GetType() == 2 && e->b[7] == 26 && (e->b[4] == 1 || e->b[4] == 2 || e->b[4] == 3)) printf("station piece at %d,%d h %d\n", x, y, doc.GetElementHeight(e));
            // A tile's elements carry no count, so the last-element flag alone ends the walk.
            if (e->IsLast()) break;
        }
    for (auto& p : doc.m_pathPatches) if (p.element->GetPathType() == 0) printf("queue %d,%d %dx%d h %d kind %d edges %x flags %d\n", p.x, p.y, p.columns, p.rows, doc.GetElementHeight(p.element), p.element->GetPathKind(), p.element->GetPathEdges(), p.levelFlags);
}
