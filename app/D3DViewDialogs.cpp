// The ride view's dialog commands: Display, Sound and Physics Options and the release notes.
#include "app/D3DView.h"
#include "app/PhysicsDlg.h"
#include "app/ReleaseNotesDlg.h"
#include "app/SoundOptDlg.h"
#include "app/VideoOptDlg.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "rides/RideCircuit.h"

void CD3DView::OnOptionsDisplay() {
    if (m_active3D)
        return;
    CVideoOpt dialog(GetParentFrame());
    dialog.DoModal();
}

void CD3DView::OnOptionsSound() {
    if (m_active3D)
        return;
    CSoundOpt dialog(GetParentFrame());
    dialog.DoModal();
}

void CD3DView::OnOptionsPhysics() {
    if (m_active3D)
        return;
    CPhysics dialog(GetParentFrame());
    dialog.m_presetKind = PhysicsPresetKind();
    dialog.DoModal();
}

void CD3DView::OnHelpReleaseNotes() {
    if (m_active3D)
        return;
    CReleaseNotes dialog(GetParentFrame());
    dialog.DoModal();
}

int CD3DView::PhysicsPresetKind() const {
    if (m_rideList.GetSelCount() != 1)
        return -1;
    // The list keeps its items after a failed open emptied the document: an item then names no
    // circuit, and there is no preset.
    const CMovakDoc* doc = GetDocument();
    const int caret = m_rideList.GetCaretIndex();
    if (!doc || !doc->HasPark() || caret < 0 || caret >= m_rideList.GetCount())
        return -1;
    const uintptr_t circuit = m_rideList.GetItemData(caret);
    if (circuit >= doc->m_circuits.size() || !doc->m_circuits[circuit] || !doc->m_circuits[circuit]->m_pRecord)
        return -1;
    const unsigned slot = doc->m_circuits[circuit]->m_pRecord->GetVehicleKind();
    if (slot >= 128)
        return -1;
    const int kind = doc->m_rideObjectMap[slot];
    return kind >= 0 && kind < 128 ? kind : -1;
}
