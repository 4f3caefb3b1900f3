#pragma once
// The Display Options dialog (template 151): the adapter, full screen or windowed, the full-screen
// display mode, the anti-alias (multisample) mode and the ten display options.
//
// The three drop-down lists are held as item lists (text, item data, selection); the handlers fill
// and read them, and the dialog's combo boxes show them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/mfc/qt/Controls.h"
#include "platform/mfc/qt/View.h"

class CMovakApp;

// The items of one drop-down list and its selection (-1: none).
struct DialogListItems {
    std::vector<std::string> texts;
    std::vector<uintptr_t> data;
    int selected = -1;

    void Reset() {
        texts.clear();
        data.clear();
        selected = -1;
    }
    int Add(std::string text, uintptr_t itemData) {
        texts.push_back(std::move(text));
        data.push_back(itemData);
        return int(texts.size()) - 1;
    }
    int Count() const { return int(texts.size()); }
};

// Shows the items in combo (sorted there when the box sorts) with the selected one selected; each
// combo item's data is the item's index in items. Nothing without the combo's window.
void ShowListItems(CComboBox& combo, const DialogListItems& items);
// The item that the user selected in combo becomes the items' selection.
void ReadListSelection(const CComboBox& combo, DialogListItems& items);

// The order of the display-mode list: format descending, then width and height ascending.
// qsort-shaped: negative, 0 or positive.
int CompareDisplayModes(const void* a, const void* b);

// The display modes of adapter that the list offers: at least 640 x 400, one per width, height and
// format (refresh rates are not told apart), in CompareDisplayModes order.
std::vector<D3DDISPLAYMODE> UsableDisplayModes(IDirect3D8& d3d, UINT adapter);

class CVideoOpt : public CDialog {
public:
    // Copies the settings of app; d3d answers the adapter questions (theDirect3D when null).
    explicit CVideoOpt(CWnd* parent = nullptr, CMovakApp* app = nullptr, IDirect3D8* d3d = nullptr);
    ~CVideoOpt() override = default;

    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    void OnSelChangeAdapter();
    void OnSelChangeDisplayMode();
    void OnFullScreen();
    void OnSelChangeAntiAlias();
    void FillDisplayModeList();
    void FillAntiAliasList();

    // Loads the lists as the dialog's first data exchange does (adapters, modes, anti-alias).
    void LoadLists();
    // Writes the dialog's choices into the application and saves its settings (OK after the
    // data exchange).
    void ApplyToApp();

    // The lists (adapter 1087, display mode 1088, anti-alias 1016) and their combo boxes.
    DialogListItems m_adapterList, m_modeList, m_antiAliasList;
    CComboBox m_adapterCombo, m_modeCombo, m_antiAliasCombo;

    std::vector<D3DDISPLAYMODE> m_modes;  // the chosen adapter's listed modes
    D3DDISPLAYMODE m_mode{};              // the chosen mode
    int m_adapter = 0;
    int m_fullScreen = 0;
    int m_highResTextures = 0;
    int m_showFrameTime = 0;
    int m_hideScenery = 0;
    int m_hideCars = 0;
    int m_oneCarVisible = 0;
    int m_oneTrainVisible = 0;
    int m_hidePaths = 0;
    int m_hidePeople = 0;
    int m_imperial = 0;
    int m_showPhysics = 0;
    int m_multiSampleType = 0;

private:
    void ShowLists();
    IDirect3D8* D3D() const;
    int SelectedAdapter() const;

    CMovakApp& m_app;
    IDirect3D8* m_d3d;
};
