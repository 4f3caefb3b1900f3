#pragma once
// The Physics Options dialog (template 155): the physics values of one vehicle class, stored in the
// settings section named after the class. Apply and OK write the values; Use Default clears them so
// that the vehicles read their built-in defaults again.
#include <memory>

#include "app/VideoOptDlg.h"
#include "platform/mfc/qt/Controls.h"
#include "platform/mfc/qt/View.h"

class CVehicle;

class CPhysics : public CDialog {
public:
    explicit CPhysics(CWnd* parent = nullptr);
    ~CPhysics() override;

    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    void OnSelChangeVehicleType();
    void OnUseDefault();  // button 3
    void OnApply();       // button 4

    // Fills the vehicle type list (once) and loads the fields from a sample of the selected kind.
    void LoadLists();
    // The saving data exchange: reads the edit boxes (when shown) and checks the fields against
    // their ranges; on the first one out of range shows the message and returns FALSE.
    BOOL ValidateFields();

    DialogListItems m_typeList;  // 1028, sorted; item data: the vehicle kind
    CComboBox m_typeCombo;
    int m_presetKind = -1;       // the kind to select, -1 for none
    int m_bbOn = 1;
    float m_mass = 0.0f;
    float m_staticFriction = 0.0f;
    float m_dynamicFriction = 0.0f;
    float m_gravity = 0.0f;
    float m_liftSpeed = 0.0f;
    float m_drag = 0.0f;
    std::unique_ptr<CVehicle> m_sample;

private:
    void LoadFieldsFromSample();
    // A new sample of the selected kind with its values in the fields, not yet shown.
    void Resample();
};
