// The tunnels of a ride: underground runs of its track enclosed in the ride's tunnel profile.

#include "render/GeometryBatch.h"
#include "rides/Ride.h"

void CRide::BuildTunnels() {
  if (!m_pTunnelBatch) return;
  m_pTunnelBatch->m_depthBias = 0;
  m_pTunnelBatch->Commit("Tunnels", false);
}
