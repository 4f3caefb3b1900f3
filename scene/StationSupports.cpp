/*
 * Puts one wooden block under an entrance or exit tile by handing the tile's centre, floor height
 * and direction to a CBoxSupports child, which exists only between Build and Release.
 */
#include "scene/StationSupports.h"

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "render/MatrixHelpers.h"

namespace {
constexpr int kWoodMaterial = 71;
}

CStationSupports::~CStationSupports() { CStationSupports::Release(); }

void CStationSupports::Build(const SupportContext& owner, const SupportedRide* /*ride*/) {
  Release();
  CSupportSet::Build(owner, nullptr);
  m_blocks = std::make_unique<CBoxSupports>();
  m_blocks->Build(owner, nullptr);
}

void CStationSupports::Release() {
  // Build and the destructor both come through here, often with no child made yet.
  if (!m_blocks) return;
  m_blocks->Release();
  m_blocks.reset();
}

void CStationSupports::AddEntranceSupport(const int* column, const int* row, const MapElement* e) {
  if (!m_blocks || !column || !row || !e) return;
  const CMovakDoc* doc = m_owner.document;
  const int k = doc && doc->m_parkFormat == 3 ? 2 : 1;
  // Column 2 gives x = 40; a base height of 7 gives a floor at 14, or 28 when k is 2.
  const D3DXVECTOR3 base(16.0f * static_cast<float>(*column) + 8.0f,
                         static_cast<float>(e->GetBaseHeight() * k * 2),
                         16.0f * static_cast<float>(*row) + 8.0f);
  const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
  const D3DXMATRIX* M = DirectionMatrix(e->GetDirection());
  m_blocks->AddSupportBlock(&base, &none, M, 0, 0, kWoodMaterial, M);
}
