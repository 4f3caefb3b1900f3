#include "app/PhysicsDlg.h"

#include <cstdio>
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

CPhysics::CPhysics(CWnd* parent) : CDialog(155, parent) {}

CPhysics::~CPhysics() = default;

void CPhysics::LoadLists() {
    if (m_typeList.Count() == 0) {
        for (int kind = 0; kind <= kLastVehicleKind; ++kind) {
            std::unique_ptr<CVehicle> vehicle = CVehicle::CreateVehicle(uint8_t(kind));
            const char* name = VehicleKindLabel(kind);
            if (!vehicle || !name)
                continue;
            // A sorted list: the item goes before the first one that sorts after it, ignoring case.
            int at = 0;
            while (at < m_typeList.Count() && strcasecmp(m_typeList.texts[size_t(at)].c_str(), name) <= 0)
                ++at;
            m_typeList.texts.insert(m_typeList.texts.begin() + at, name);
            m_typeList.data.insert(m_typeList.data.begin() + at, uintptr_t(kind));
        }
        m_typeList.selected = -1;
        for (int i = 0; i < m_typeList.Count(); ++i)
            if (int(m_typeList.data[size_t(i)]) == m_presetKind)
                m_typeList.selected = i;
        if (m_typeList.selected < 0 && m_typeList.Count() > 0)
            m_typeList.selected = 0;
    }
    OnSelChangeVehicleType();
}

void CPhysics::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate && m_typeList.Count() == 0)
        LoadLists();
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

void CPhysics::OnSelChangeVehicleType() {
    m_sample.reset();
    if (m_typeList.selected >= 0 && m_typeList.selected < m_typeList.Count())
        m_sample = CVehicle::CreateVehicle(uint8_t(m_typeList.data[size_t(m_typeList.selected)]));
    LoadFieldsFromSample();
}

BOOL CPhysics::ValidateFields() {
    struct Range {
        float value, low, high;
    };
    const Range ranges[] = {
        {m_drag, 0, 100},           {m_mass, 0, 2000},   {m_staticFriction, 0, 100},
        {m_dynamicFriction, 0, 100}, {m_gravity, 0, 50}, {m_liftSpeed, 0, 30},
    };
    for (const Range& r : ranges) {
        // A value that is not a number is outside every range.
        if (!(r.value >= r.low && r.value <= r.high)) {
            char text[96];
            std::snprintf(text, sizeof text, "Enter a number between %g and %g.", double(r.low), double(r.high));
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return TRUE;
}

void CPhysics::OnUseDefault() {
    if (!m_sample)
        return;
    const char* section = m_sample->GetClassName();
    for (const char* key : {"Drag", "Mass", "Gravity", "StaticFriction", "DynamicFriction", "LiftSpeed"})
        theApp.ClearProfileValue(key, section);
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
    if (!ValidateFields())
        return;
    OnApply();
    EndDialog(IDOK);
}

BOOL CPhysics::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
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
