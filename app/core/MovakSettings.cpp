// The application's stored settings: the "Options" section and the float-valued settings of the
// physics and vehicle sections.
#include <cstring>
#include <string>
#include <vector>

#include "app/core/MovakApp.h"
#include "app/core/OptionKeys.h"
#include "platform/win32/Registry.h"

namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kPhysics = "Physics";

// The two raw records are four little-endian 32-bit values each.
constexpr size_t kRecordSize = 16;

// Low byte first whatever the machine's byte order: 640 (0x280) becomes the bytes 80 02 00 00.
void PutU32(std::vector<BYTE>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The caller must ensure that offset + 3 lies inside the vector; ReadRecord does so by checking
// the size first. Each byte is widened to unsigned before its shift, as a plain int shifted by 24
// could run into the sign bit.
uint32_t GetU32(const std::vector<BYTE>& in, size_t offset) {
    return static_cast<uint32_t>(in[offset]) | (static_cast<uint32_t>(in[offset + 1]) << 8) |
           (static_cast<uint32_t>(in[offset + 2]) << 16) | (static_cast<uint32_t>(in[offset + 3]) << 24);
}

// A raw record is used only when it is there and exactly 16 bytes long.
bool ReadRecord(CWinApp& app, const char* key, uint32_t (&values)[4]) {
    std::vector<BYTE> data;
    // On failure values stays unset, so the caller must supply the whole default record itself.
    if (!app.GetProfileBinary(kOptions, key, data) || data.size() != kRecordSize)
        return false;
    for (size_t i = 0; i < 4; ++i)
        values[i] = GetU32(data, 4 * i);
    return true;
}

void WriteRecord(CWinApp& app, const char* key, const uint32_t (&values)[4]) {
    std::vector<BYTE> data;
    for (uint32_t v : values)
        PutU32(data, v);
    app.WriteProfileBinary(kOptions, key, data.data(), static_cast<UINT>(data.size()));
}

}  // namespace

void CMovakApp::LoadSettings() {
    m_displayOpts = 16;
    uint32_t rect[4];
    // The casts back to signed restore negative coordinates: -10 is stored as 0xFFFFFFF6 and reads
    // as -10 again.
    if (ReadRecord(*this, "FrameRect", rect))
        m_frameRect = RECT{static_cast<int32_t>(rect[0]), static_cast<int32_t>(rect[1]),
                           static_cast<int32_t>(rect[2]), static_cast<int32_t>(rect[3])};
    else
        m_frameRect = RECT{0, 0, 0, 0};
    // Each table entry joins a key to a pointer to member, so this loop fills all the integer
    // options. DisplayOpts is among them, so the 16 set above gives way to the stored value or the
    // table's default.
    for (const OptionKey& option : OptionKeys())
        this->*option.field = GetProfileInt(kOptions, option.key, option.defaultValue);
    // m_anySfx has no key of its own. It is derived from the four switches and must therefore be
    // computed after the loop has read them.
    m_anySfx = (m_sfxTrack || m_sfxLift || m_sfxPeople || m_sfxBrakes) ? 1 : 0;
    uint32_t mode[4];
    if (ReadRecord(*this, "DisplayMode", mode))
        m_displayMode = DisplayModeRecord{mode[0], mode[1], mode[2], mode[3]};
    else
        m_displayMode = DisplayModeRecord{640, 480, 0, 23};
}

void CMovakApp::SaveSettings() {
    // One write of the settings file for the whole section.
    plat::ProfileWriteBatch batch(*this);
    const uint32_t rect[4] = {static_cast<uint32_t>(m_frameRect.left), static_cast<uint32_t>(m_frameRect.top),
                              static_cast<uint32_t>(m_frameRect.right), static_cast<uint32_t>(m_frameRect.bottom)};
    WriteRecord(*this, "FrameRect", rect);
    const uint32_t mode[4] = {m_displayMode.Width, m_displayMode.Height, m_displayMode.RefreshRate,
                              m_displayMode.Format};
    WriteRecord(*this, "DisplayMode", mode);
    WriteProfileInt(kOptions, "DefaultAdapter", m_defaultAdapter);
    WriteProfileInt(kOptions, "Windowed3D", m_windowed3D);
    WriteProfileInt(kOptions, "DisplayOpts", m_displayOpts);
    for (const OptionKey& option : OptionKeys()) {
        // These three were written just above, so the loop leaves them out and each key is written
        // once. Any other option added to the table is saved without a change here.
        if (option.field == &CMovakApp::m_defaultAdapter || option.field == &CMovakApp::m_windowed3D ||
            option.field == &CMovakApp::m_displayOpts)
            continue;
        WriteProfileInt(kOptions, option.key, this->*option.field);
    }
}

float CMovakApp::GetProfileFloat(const char* key, float defaultValue, const char* section) {
    // The empty default makes an absent key look the same as one emptied by ClearProfileValue;
    // both end in defaultValue.
    const std::string text = GetProfileString(section ? section : kPhysics, key, "");
    if (text.empty())
        return defaultValue;
    const auto value = plat::ScanFloat(text);
    return value ? *value : defaultValue;
}

void CMovakApp::WriteProfileFloat(const char* key, float value, const char* section) {
    WriteProfileString(section ? section : kPhysics, key, plat::FormatFloat(value).c_str());
}

// The key stays in its section with an empty value, which GetProfileFloat takes as not set.
void CMovakApp::ClearProfileValue(const char* key, const char* section) {
    WriteProfileString(section ? section : kPhysics, key, "");
}
