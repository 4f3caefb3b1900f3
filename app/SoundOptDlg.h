#pragma once
// The Sound Options dialog (template 152): music and effect volumes, mute, the four effect
// switches, Disable Sound and Disable 3D effects. OK restarts the sound engine when what it was
// started with has changed.
#include "platform/mfc/qt/Controls.h"
#include "platform/mfc/qt/View.h"

class CMovakApp;

class CSoundOpt : public CDialog {
public:
    // Copies the settings of app (theApp when null). The engine starts for the app's main window.
    explicit CSoundOpt(CWnd* parent = nullptr, CMovakApp* app = nullptr);

    // Sliders 1021 (music) and 1023 (effects) from -4000 to 0 hundredths of a decibel, and the
    // check boxes.
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // Applies the dialog's values to the application, restarting the engine as needed, and saves
    // the settings (OK after the data exchange).
    void ApplyToApp();

    int m_musicVolume = 0;
    int m_mute = 0;
    int m_sfxVolume = 0;
    int m_track = 0;
    int m_lift = 0;
    int m_people = 0;
    int m_brakes = 0;
    int m_noSound = 0;
    int m_no3D = 0;

    CSliderCtrl m_musicSlider, m_sfxSlider;

private:
    CMovakApp& m_app;
};
