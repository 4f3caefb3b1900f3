/*
 * Fills three dependent lists from Direct3D, keeps the user's choices in members and copies them
 * to the application on OK. The lists form a chain: the adapter decides the modes, and the mode
 * together with Full Screen decides the anti-alias types, so LoadLists calls FillDisplayModeList,
 * which calls FillAntiAliasList. The handlers work on the item lists alone; the combo boxes are
 * read into these before a handler runs and filled from them again afterwards. Item data ties a
 * row to its adapter number, its index in m_modes or its multisample type.
 */
#include "app/VideoOptDlg.h"

#include <algorithm>
#include <cstdio>

#include "app/core/MovakApp.h"
#include "platform/mfc/MessageBox.h"

namespace {

// The list's label of a mode's format; null for formats the list does not offer.
const char* FormatLabel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return "24bpp";
    case D3DFMT_R5G6B5:
        return "16bpp";
    case D3DFMT_X1R5G5B5:
        return "15bpp";
    default:
        return nullptr;
    }
}

// The refresh rate is left out, so a stored mode still matches the listed one of the same size and
// format at another rate.
bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

}  // namespace

void ShowListItems(CComboBox& combo, const DialogListItems& items) {
    if (!combo.HasWindow())
        return;
    combo.ResetContent();
    for (int i = 0; i < items.Count(); ++i) {
        const int at = combo.AddString(items.texts[size_t(i)]);
        // A sorting box may insert the string anywhere, so the item's index travels as item data.
        // Adding "b" and then "a" leaves "a" at 0 with data 1 and "b" at 1 with data 0.
        combo.SetItemData(at, uintptr_t(i));
    }
    // Selecting waits until all strings are in, because a later insertion could shift the row. A
    // selection of -1 matches no item data and leaves the box without a selection.
    combo.SetCurSel(-1);
    for (int at = 0; at < combo.GetCount(); ++at)
        if (int(combo.GetItemData(at)) == items.selected)
            combo.SetCurSel(at);
}

void ReadListSelection(const CComboBox& combo, DialogListItems& items) {
    if (!combo.HasWindow())
        return;
    const int at = combo.GetCurSel();
    // CB_ERR is tested first, since without a selection there is no row whose item data could be
    // read.
    const int index = at == CB_ERR ? -1 : int(combo.GetItemData(at));
    items.selected = index >= 0 && index < items.Count() ? index : -1;
}

int CompareDisplayModes(const void* a, const void* b) {
    const auto& x = *static_cast<const D3DDISPLAYMODE*>(a);
    const auto& y = *static_cast<const D3DDISPLAYMODE*>(b);
    // The larger format value sorts first: X1R5G5B5 (24), then R5G6B5 (23), then X8R8G8B8 (22).
    if (x.Format != y.Format)
        return x.Format > y.Format ? -1 : 1;
    if (x.Width != y.Width)
        return x.Width < y.Width ? -1 : 1;
    if (x.Height != y.Height)
        return x.Height < y.Height ? -1 : 1;
    return 0;
}

std::vector<D3DDISPLAYMODE> UsableDisplayModes(IDirect3D8& d3d, UINT adapter) {
    std::vector<D3DDISPLAYMODE> modes;
    const UINT count = d3d.GetAdapterModeCount(adapter);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d.EnumAdapterModes(adapter, i, &mode)))
            continue;
        if (mode.Width < 640 || mode.Height < 400)
            continue;
        // The first mode enumerated for a size and format stays, with its refresh rate; later ones
        // that differ only in rate are dropped.
        if (std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& kept) { return SameMode(kept, mode); }))
            continue;
        modes.push_back(mode);
    }
    std::stable_sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        return CompareDisplayModes(&a, &b) < 0;
    });
    return modes;
}

CVideoOpt::CVideoOpt(CWnd* parent, CMovakApp* app, IDirect3D8* d3d)
    : CDialog(151, parent), m_app(app ? *app : theApp), m_d3d(d3d) {
    m_fullScreen = !m_app.m_windowed3D;
    m_adapter = m_app.m_defaultAdapter;
    m_mode.Width = m_app.m_displayMode.Width;
    m_mode.Height = m_app.m_displayMode.Height;
    m_mode.RefreshRate = m_app.m_displayMode.RefreshRate;
    m_mode.Format = D3DFORMAT(m_app.m_displayMode.Format);
    m_multiSampleType = m_app.m_multiSampleType;
    m_highResTextures = m_app.m_highResTextures;
    m_showFrameTime = m_app.m_showFrameTime;
    m_hideScenery = m_app.m_hideScenery;
    m_hideCars = m_app.m_hideCars;
    m_oneCarVisible = m_app.m_oneCarVisible;
    m_oneTrainVisible = m_app.m_oneTrainVisible;
    m_hidePaths = m_app.m_hidePaths;
    m_hidePeople = m_app.m_hidePeople;
    m_imperial = m_app.m_imperial;
    m_showPhysics = m_app.m_showPhysics;

    // A change of adapter refills the modes and the anti-alias modes; a change of mode or of Full
    // Screen refills the anti-alias modes for the format that riding would use.
    MapNotify(1087, CBN_SELCHANGE, [this] {
        // The user's pick must reach the item list first, because the handler reads only that
        // list.
        ReadListSelection(m_adapterCombo, m_adapterList);
        OnSelChangeAdapter();
        ShowLists();
    });
    MapNotify(1088, CBN_SELCHANGE, [this] {
        ReadListSelection(m_modeCombo, m_modeList);
        OnSelChangeDisplayMode();
        ShowLists();
    });
    MapCommand(1086, [this] {
        OnFullScreen();
        ShowLists();
    });
    MapNotify(1016, CBN_SELCHANGE, [this] {
        ReadListSelection(m_antiAliasCombo, m_antiAliasList);
        OnSelChangeAntiAlias();
    });
}

void CVideoOpt::ShowLists() {
    ShowListItems(m_adapterCombo, m_adapterList);
    ShowListItems(m_modeCombo, m_modeList);
    ShowListItems(m_antiAliasCombo, m_antiAliasList);
}

// Gives null when no object was passed in and theDirect3D is not set, so each caller tests the
// result.
IDirect3D8* CVideoOpt::D3D() const { return m_d3d ? m_d3d : theDirect3D; }

// The adapter behind the selected item (its item data is the adapter's number); the chosen adapter
// when nothing is selected.
int CVideoOpt::SelectedAdapter() const {
    if (m_adapterList.selected < 0 || m_adapterList.selected >= m_adapterList.Count())
        return m_adapter;
    return int(m_adapterList.data[size_t(m_adapterList.selected)]);
}

void CVideoOpt::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1087, m_adapterCombo);
    DDX_Control(dx, 1088, m_modeCombo);
    DDX_Control(dx, 1016, m_antiAliasCombo);
    if (dx->m_bSaveAndValidate) {
        ReadListSelection(m_adapterCombo, m_adapterList);
        ReadListSelection(m_modeCombo, m_modeList);
        ReadListSelection(m_antiAliasCombo, m_antiAliasList);
        // With no selected mode the chosen mode stays what it was.
        if (m_modeList.selected >= 0 && m_modeList.selected < m_modeList.Count())
            m_mode = m_modes[m_modeList.data[size_t(m_modeList.selected)]];
    } else {
        // The first showing exchange fills the lists and later ones only display them again; while
        // no adapter is listed, each showing exchange loads anew.
        if (m_adapterList.Count() == 0)
            LoadLists();
        ShowLists();
    }
    DDX_Check(dx, 1086, m_fullScreen);
    DDX_Check(dx, 1014, m_highResTextures);
    DDX_Check(dx, 1015, m_showFrameTime);
    DDX_Check(dx, 1017, m_hideScenery);
    DDX_Check(dx, 1018, m_hideCars);
    DDX_Check(dx, 1019, m_oneCarVisible);
    DDX_Check(dx, 1020, m_oneTrainVisible);
    DDX_Check(dx, 1021, m_hidePaths);
    DDX_Check(dx, 1031, m_imperial);
    DDX_Check(dx, 1037, m_showPhysics);
    DDX_Check(dx, 1022, m_hidePeople);
}

void CVideoOpt::LoadLists() {
    m_adapterList.Reset();
    IDirect3D8* d3d = D3D();
    if (d3d) {
        const UINT count = d3d->GetAdapterCount();
        for (UINT i = 0; i < count; ++i) {
            D3DADAPTER_IDENTIFIER8 id{};
            // An adapter whose identifier cannot be read still gets a row, with its number and
            // empty names.
            if (FAILED(d3d->GetAdapterIdentifier(i, 0, &id)))
                id = D3DADAPTER_IDENTIFIER8{};
            char text[1100];
            // The precision limits make the longest text fit: 13 characters for the number, 2 x
            // 511 for the names, 3 for the dash and 1 for the terminator are 1039 of 1100.
            std::snprintf(text, sizeof text, "(%u) %.511s - %.511s", i, id.Driver, id.Description);
            m_adapterList.Add(text, i);
        }
    }
    for (int i = 0; i < m_adapterList.Count(); ++i)
        if (int(m_adapterList.data[size_t(i)]) == m_adapter)
            m_adapterList.selected = i;
    // A stored adapter that no longer exists gives way to the first one.
    if (m_adapterList.selected < 0 && m_adapterList.Count() > 0)
        m_adapterList.selected = 0;
    // The adapter selection must be settled by now, because the modes are read for
    // SelectedAdapter.
    FillDisplayModeList();
}

void CVideoOpt::FillDisplayModeList() {
    m_modes.clear();
    m_adapter = SelectedAdapter();
    if (IDirect3D8* d3d = D3D())
        m_modes = UsableDisplayModes(*d3d, UINT(m_adapter));
    m_modeList.Reset();
    for (size_t i = 0; i < m_modes.size(); ++i) {
        const D3DDISPLAYMODE& mode = m_modes[i];
        const char* label = FormatLabel(mode.Format);
        // A mode without a label stays in m_modes but gets no row, so row and mode numbers can
        // differ: if only m_modes[0] lacks a label, row 0 carries data 1.
        if (!label)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%s %ux%u", label, mode.Width, mode.Height);
        const int item = m_modeList.Add(text, i);
        // With no format chosen yet, 640 x 480 at 16bpp is preselected; otherwise the row that
        // matches m_mode is. Without a match the selection stays -1 and m_mode keeps its value.
        if (m_mode.Format == D3DFMT_UNKNOWN) {
            if (m_modeList.selected < 0 && mode.Width == 640 && mode.Height == 480 && mode.Format == D3DFMT_R5G6B5)
                m_modeList.selected = item;
        } else if (SameMode(mode, m_mode)) {
            m_modeList.selected = item;
        }
    }
    FillAntiAliasList();
}

void CVideoOpt::FillAntiAliasList() {
    m_adapter = SelectedAdapter();
    IDirect3D8* d3d = D3D();
    D3DDISPLAYMODE desktop{};
    if (d3d)
        d3d->GetAdapterDisplayMode(UINT(m_adapter), &desktop);
    // Brings m_mode, refresh rate included, up to date with the selected row before its format is
    // used below.
    if (m_modeList.selected >= 0 && m_modeList.selected < m_modeList.Count())
        m_mode = m_modes[m_modeList.data[size_t(m_modeList.selected)]];

    m_antiAliasList.Reset();
    const int none = m_antiAliasList.Add("None", 0);
    if (m_multiSampleType == 0)
        m_antiAliasList.selected = none;
    // A windowed device is tested against the desktop's format, so the chosen mode's format counts
    // only in full screen.
    const D3DFORMAT format = m_fullScreen ? m_mode.Format : desktop.Format;
    // Types start at 2 because "None" already stands for 0; without Direct3D the loop does not run
    // and "None" is the only row.
    for (int t = 2; t <= 16 && d3d; ++t) {
        if (FAILED(d3d->CheckDeviceMultiSampleType(UINT(m_adapter), D3DDEVTYPE_HAL, format, !m_fullScreen,
                                                   D3DMULTISAMPLE_TYPE(t))))
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d X", t);
        const int item = m_antiAliasList.Add(text, uintptr_t(t));
        if (t == m_multiSampleType)
            m_antiAliasList.selected = item;
    }
    if (m_antiAliasList.selected < 0)
        m_antiAliasList.selected = 0;
}

void CVideoOpt::OnSelChangeAdapter() { FillDisplayModeList(); }

void CVideoOpt::OnSelChangeDisplayMode() { FillAntiAliasList(); }

void CVideoOpt::OnFullScreen() {
    // The member is flipped rather than read from the check box, so each call must stand for one
    // click. The anti-alias types are then tested again for the other format.
    m_fullScreen = !m_fullScreen;
    FillAntiAliasList();
}

void CVideoOpt::OnSelChangeAntiAlias() {
    if (m_antiAliasList.selected >= 0 && m_antiAliasList.selected < m_antiAliasList.Count())
        m_multiSampleType = int(m_antiAliasList.data[size_t(m_antiAliasList.selected)]);
}

void CVideoOpt::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    ApplyToApp();
}

void CVideoOpt::ApplyToApp() {
    m_app.m_windowed3D = !m_fullScreen;
    m_app.m_defaultAdapter = SelectedAdapter();
    // The stored capabilities describe the default adapter, so they are read again once that
    // adapter has been set.
    if (IDirect3D8* d3d = D3D(); d3d && !m_app.m_noDeviceCaps)
        d3d->GetDeviceCaps(UINT(m_app.m_defaultAdapter), D3DDEVTYPE_HAL, &m_app.m_deviceCaps);
    m_app.m_multiSampleType = m_multiSampleType;
    // An adapter without a listed mode leaves no selection: the stored mode is kept then.
    if (m_modeList.selected >= 0 && m_modeList.selected < m_modeList.Count()) {
        // The item data leads back to the full record, so the refresh rate is stored although the
        // row's text does not show it.
        const D3DDISPLAYMODE& mode = m_modes[m_modeList.data[size_t(m_modeList.selected)]];
        m_app.m_displayMode = {mode.Width, mode.Height, mode.RefreshRate, uint32_t(mode.Format)};
    }
    m_app.m_highResTextures = m_highResTextures;
    m_app.m_showFrameTime = m_showFrameTime;
    m_app.m_hideScenery = m_hideScenery;
    m_app.m_hideCars = m_hideCars;
    m_app.m_oneCarVisible = m_oneCarVisible;
    m_app.m_oneTrainVisible = m_oneTrainVisible;
    m_app.m_hidePaths = m_hidePaths;
    m_app.m_hidePeople = m_hidePeople;
    m_app.m_imperial = m_imperial;
    m_app.m_showPhysics = m_showPhysics;
    m_app.SaveSettings();
}
