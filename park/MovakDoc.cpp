#include "park/MovakDoc.h"

#include "park/ParkFileReader.h"

CMovakDoc::CMovakDoc() {
    for (int i = 0; i < 128; ++i)
        m_rideObjectMap[i] = i;
    for (int i = 0; i < 16; ++i)
        m_pathObjectMap[i] = i;
}

CMovakDoc::~CMovakDoc() = default;

void CMovakDoc::DeleteContents() {
    m_pElementBlock.reset();
    m_elementCount = 0;
    m_pParkImage.reset();
    m_parkImageSize = 0;
    m_tileRows.clear();
    m_surfaceRows.clear();
    CDocument::DeleteContents();
}

bool CMovakDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

bool CMovakDoc::OnOpenDocument(const std::string&) {
    DeleteContents();
    return false;
}

bool CMovakDoc::OnSaveDocument(const std::string&) {
    return false;
}

void CMovakDoc::OnCloseDocument() {
    DeleteContents();
    CDocument::OnCloseDocument();
}

int CMovakDoc::GetElementHeight(const MapElement* element) const {
    return element->GetBaseHeight() * (m_parkFormat == 3 ? 2 : 1);
}

MapElement* CMovakDoc::FindElement(TilePos, int) const { return nullptr; }
MapElement* CMovakDoc::FindWall(int, int, int, int, int) const { return nullptr; }
MapElement* CMovakDoc::FindSmallScenery(int, int, int, int, int) const { return nullptr; }
MapElement* CMovakDoc::FindPath(int, int, int, int, int, int) const { return nullptr; }
bool CMovakDoc::BuildTileGrids(bool) { return false; }
