/*
 * Keeps one sample vehicle of the selected kind and shows its values for editing. Every change of
 * kind, Apply or Use Default goes through Resample, which builds a new vehicle and copies its
 * values into the fields; UpdateData then moves them to the boxes. The sample also names the
 * settings section, so without one nothing is written or cleared. The list model m_typeList, not
 * the combo box, decides which kind is sampled.
 */
#include "app/PhysicsDlg.h"

#include <strings.h>

#include "app/core/MovakApp.h"
#include "platform/mfc/MessageBox.h"
#include "rides/Vehicle.h"

namespace {

// The names the vehicle type list shows for the kinds the vehicle factory makes.
struct VehicleKindName {
    int kind;
    const char* name;
};
constexpr VehicleKindName kVehicleKindNames[] = {
    {3, "Inverted Coaster Train"},
    {29, "Mine Train"},
    {80, "4-across inverted coaster train"},
};

const char* VehicleKindLabel(int kind) {
    for (const auto& entry : kVehicleKindNames)
        if (entry.kind == kind)
            return entry.name;
    return nullptr;
}

constexpr int kLastVehicleKind = 88;
constexpr UINT kUseDefaultButton = 3;
constexpr UINT kApplyButton = 4;

}  // namespace

CPhysics::CPhysics(CWnd* parent) : CDialog(155, parent) {
    MapNotify(1028, CBN_SELCHANGE, [this] {
        // The selection must reach m_typeList first, because Resample reads the kind from there.
        ReadListSelection(m_typeCombo, m_typeList);
        OnSelChangeVehicleType();
    });
}

// Defined here, where CVehicle is complete, because the header only declares it and m_sample must
// delete it.
CPhysics::~CPhysics() = default;

void CPhysics::LoadLists() {
    if (m_typeList.Count() == 0) {
        for (int kind = 0; kind <= kLastVehicleKind; ++kind) {
            std::unique_ptr<CVehicle> vehicle = CVehicle::CreateVehicle(uint8_t(kind));
            // A kind is listed only if the factory makes it and it has a label. Kinds 3, 29 and 80
            // arrive in that order but sort to 80, 3, 29, since "4" comes before the letters.
            const char* name = VehicleKindLabel(kind);
            if (!vehicle || !name)
                continue;
            // A sorted list: the item goes before the first one that sorts after it, ignoring case.
            int at = 0;
            while (at < m_typeList.Count() && strcasecmp(m_typeList.texts[size_t(at)].c_str(), name) <= 0)
                ++at;
            // Texts and data are parallel arrays, so both inserts must use the same index.
            m_typeList.texts.insert(m_typeList.texts.begin() + at, name);
            m_typeList.data.insert(m_typeList.data.begin() + at, uintptr_t(kind));
        }
        m_typeList.selected = -1;
        for (int i = 0; i < m_typeList.Count(); ++i)
            if (int(m_typeList.data[size_t(i)]) == m_presetKind)
                m_typeList.selected = i;
        // A preset of -1 or of an unlisted kind selects the first row; a preset of 29 selects row
        // 2 when all three kinds are listed.
        if (m_typeList.selected < 0 && m_typeList.Count() > 0)
            m_typeList.selected = 0;
    }
    Resample();
}

void CPhysics::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1028, m_typeCombo);
    if (!dx->m_bSaveAndValidate) {
        // Filling the list also loads the fields, so it has to come before the exchanges below
        // that show them.
        if (m_typeList.Count() == 0)
            LoadLists();
        if (m_typeCombo.HasWindow() && m_typeCombo.GetCount() != m_typeList.Count())
            ShowListItems(m_typeCombo, m_typeList);
    }
    DDX_Text(dx, 1029, m_drag);
    DDV_MinMaxFloat(dx, m_drag, 0.0f, 100.0f);
    DDX_Text(dx, 1032, m_mass);
    DDV_MinMaxFloat(dx, m_mass, 0.0f, 2000.0f);
    DDX_Text(dx, 1033, m_staticFriction);
    DDV_MinMaxFloat(dx, m_staticFriction, 0.0f, 100.0f);
    DDX_Text(dx, 1034, m_dynamicFriction);
    DDV_MinMaxFloat(dx, m_dynamicFriction, 0.0f, 100.0f);
    DDX_Text(dx, 1035, m_gravity);
    DDV_MinMaxFloat(dx, m_gravity, 0.0f, 50.0f);
    DDX_Text(dx, 1036, m_liftSpeed);
    DDV_MinMaxFloat(dx, m_liftSpeed, 0.0f, 30.0f);
    DDX_Check(dx, 1031, m_bbOn);
}

void CPhysics::LoadFieldsFromSample() {
    if (!m_sample)
        return;
    m_drag = m_sample->GetDrag(1.0f);
    m_mass = m_sample->Mass;
    m_gravity = m_sample->Gravity;
    m_staticFriction = m_sample->StaticFriction;
    m_dynamicFriction = m_sample->DynamicFriction;
    m_liftSpeed = m_sample->LiftSpeed;
    m_bbOn = m_sample->BBOn;
}

void CPhysics::Resample() {
    // With no valid selection the sample stays null and the fields keep their previous values.
    m_sample.reset();
    if (m_typeList.selected >= 0 && m_typeList.selected < m_typeList.Count())
        m_sample = CVehicle::CreateVehicle(uint8_t(m_typeList.data[size_t(m_typeList.selected)]));
    LoadFieldsFromSample();
}

void CPhysics::OnSelChangeVehicleType() {
    Resample();
    // The new sample's values replace what the boxes show.
    if (HasWindow())
        UpdateData(FALSE);
}

BOOL CPhysics::ValidateFields() {
    return UpdateData(TRUE);
}

void CPhysics::OnUseDefault() {
    if (!m_sample)
        return;
    // The name is taken from the old sample, so it must be used before OnSelChangeVehicleType
    // replaces that sample.
    const char* section = m_sample->GetClassName();
    for (const char* key : {"Drag", "Mass", "Gravity", "StaticFriction", "DynamicFriction", "LiftSpeed"})
        theApp.ClearProfileValue(key, section);
    // Unlike the six cleared values, this one is stored explicitly as 1.
    theApp.WriteProfileInt(section, "BBOn", 1);
    OnSelChangeVehicleType();
}

void CPhysics::OnApply() {
    if (!m_sample || !ValidateFields())
        return;
    const char* section = m_sample->GetClassName();
    theApp.WriteProfileFloat("Drag", m_drag, section);
    theApp.WriteProfileFloat("Mass", m_mass, section);
    theApp.WriteProfileFloat("Gravity", m_gravity, section);
    theApp.WriteProfileFloat("StaticFriction", m_staticFriction, section);
    theApp.WriteProfileFloat("DynamicFriction", m_dynamicFriction, section);
    theApp.WriteProfileFloat("LiftSpeed", m_liftSpeed, section);
    theApp.WriteProfileInt(section, "BBOn", m_bbOn);
    OnSelChangeVehicleType();
}

void CPhysics::OnOK() {
    // A value out of range keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    OnApply();
    EndDialog(IDOK);
}

BOOL CPhysics::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    // Calls that carry a CCmdUI only ask for a command's state, so they go to the base class and
    // run nothing.
    if (code == CN_COMMAND && !ui) {
        if (id == kUseDefaultButton) {
            OnUseDefault();
            return TRUE;
        }
        if (id == kApplyButton) {
            OnApply();
            return TRUE;
        }
    }
    return CDialog::OnCmdMsg(id, code, ui);
}
