#pragma once
// The project's demo parks (written by tools/mkdemopark).
#include "tests/support/ParkWriter.h"

namespace fixture {

// A second-game park of 40 x 40 tiles: footpaths round a field with a mine train ("Demo Mine Train",
// slot 0) and an inverted coaster ("Demo Inverted Coaster", slot 1), closed lift-and-drop ovals.
Bytes DemoPark();

// A first-game park of the original edition with the same two coasters: the mine train's far
// straight runs under a hill, a lake lies east of them, a footpath along row 36 rises to a raised
// stretch between columns 73 and 78, queues lead to the entrances, trees stand in a row and round the
// lake, and twenty guests walk the path, six of them of kinds the first edition does not draw.
Bytes FirstGameDemoPark();

}  // namespace fixture
