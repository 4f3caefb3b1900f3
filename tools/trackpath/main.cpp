// trackpath TYPE [RAILOFFSET [NOBANK [INVERTED]]] [--alt]
// Prints the path nodes of one track piece type in its own frame (origin at the entry, +z forward,
// +y up): index, position, orientation quaternion, forward and up axes, and the distance run from
// the first node. The catalogue is that of a second-game park, which holds every type.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "track/PathNode.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"
#include "track/TelPath.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: trackpath TYPE [RAILOFFSET [NOBANK [INVERTED]]] [--alt]\n"
               "  TYPE        track piece type id, 0 to 255\n"
               "  RAILOFFSET  rail half-width for the bank lift (default 0)\n"
               "  NOBANK      1 to build without bank roll (default 0)\n"
               "  INVERTED    1 for an upside-down placed piece (default 0)\n"
               "  --alt       print the piece's second path (the reverser's) instead\n");
  return 2;
}

// Accepts a decimal number only if it fills the whole text and lies in lo to hi; otherwise *out
// keeps its value, which preserves the caller's default. Empty text is caught by end == text, and
// strtol clamps an overflowing number to a limit of long, far outside the ranges used here.
bool ParseInt(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool alt = false;
  const char* args[4] = {};
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    // The option may stand anywhere. Everything else counts as positional, so a negative rail
    // offset such as -1.5 gets through, and a fifth positional argument ends in the usage text.
    if (std::strcmp(argv[i], "--alt") == 0) {
      alt = true;
    } else if (positional < 4) {
      args[positional++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (positional < 1) return Usage();
  long type = 0, noBank = 0, inverted = 0;
  float railOffset = 0.0f;
  if (!ParseInt(args[0], 0, 255, &type)) return Usage();
  if (positional > 1) {
    char* end = nullptr;
    railOffset = std::strtof(args[1], &end);
    // strtof also parses "nan" and "inf", which would spread into the node positions, so they are
    // refused here.
    if (end == args[1] || *end != '\0' || !std::isfinite(railOffset)) return Usage();
  }
  if (positional > 2 && !ParseInt(args[2], 0, 1, &noBank)) return Usage();
  if (positional > 3 && !ParseInt(args[3], 0, 1, &inverted)) return Usage();

  // Must run before the lookup, since every entry is null until the catalogue is built.
  theTelCatalogue.BuildCatalogue(true);
  CTel* tel = theTelCatalogue[static_cast<std::size_t>(type)];
  if (!tel) {
    std::fprintf(stderr, "trackpath: no track piece type %ld\n", type);
    return 1;
  }
  int count = 0;
  // Both builders hand over an array the caller must free with delete[], which this form of
  // unique_ptr does.
  std::unique_ptr<PathNode[]> nodes(
      alt ? tel->BuildAltPath(&count, railOffset, noBank != 0, inverted != 0)
          : tel->BuildPath(&count, railOffset, noBank != 0, inverted != 0));
  // A piece without the requested path is a valid answer and returns 0, unlike an unknown type,
  // which returns 1.
  if (!nodes) {
    std::printf("type %ld %s: no %s\n", type, tel->GetClassName(), alt ? "second path" : "path");
    return 0;
  }
  std::printf(
      "type %ld %s: %d nodes (forward %d, lateral %d, height %d, pitch %d to %d, flags 0x%x)\n",
      type, tel->GetClassName(), count, tel->m_forward, tel->m_lateral, tel->m_heightChange,
      tel->m_startPitch, tel->m_endPitch, tel->m_flags);
  std::printf("%4s %30s %40s %24s %24s %9s\n", "node", "position", "orientation (x y z w)",
              "forward", "up", "distance");
  // Sums the straight steps between nodes: steps of 3 and 4 print 0, 3 and 7. On a curve the total
  // is therefore a little shorter than the true arc.
  float distance = 0.0f;
  for (int i = 0; i < count; ++i) {
    const PathNode& n = nodes[i];
    if (i > 0) {
      const D3DXVECTOR3 step = n.position - nodes[i - 1].position;
      distance += D3DXVec3Length(&step);
    }
    // The axes are the piece's own +z and +y turned by the node's orientation; an identity
    // quaternion leaves them as (0, 0, 1) and (0, 1, 0).
    const D3DXVECTOR3 fwd = telpath::Turn(D3DXVECTOR3(0.0f, 0.0f, 1.0f), n.orientation);
    const D3DXVECTOR3 up = telpath::Turn(D3DXVECTOR3(0.0f, 1.0f, 0.0f), n.orientation);
    std::printf(
        "%4d %9.3f %9.3f %9.3f   %9.5f %9.5f %9.5f %9.5f   %7.3f %7.3f %7.3f  %7.3f %7.3f %7.3f "
        "%9.3f\n",
        i, n.position.x, n.position.y, n.position.z, n.orientation.x, n.orientation.y,
        n.orientation.z, n.orientation.w, fwd.x, fwd.y, fwd.z, up.x, up.y, up.z, distance);
  }
  return 0;
}
