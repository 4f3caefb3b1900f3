#include "sound/SoundDataFile.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint64_t kRecordHeader = 20;  // data length and the 16-byte format

}  // namespace

CSoundDataFile::~CSoundDataFile() { Close(); }

BOOL CSoundDataFile::Open(const std::string& path) {
  Close();
  if (!CFile::Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
  m_size = GetLength();
  if (m_size < kMinimumSize) {
    Close();
    return FALSE;
  }
  if (!m_mapping.Create(m_hFile, m_size) || m_mapping.MapView() == nullptr) {
    Close();
    return FALSE;
  }
  const uint8_t* base = m_mapping.GetView();
  const uint32_t count = ReadU32(base);
  if (count >= kSampleLimit) {
    Close();
    return FALSE;
  }
  // The table of up to 127 offsets lies within the first 65,536 bytes, which every bank has.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32(base + 4 + 4 * i);
    // A record must lie wholly inside the file and describe whole blocks; a bank with any record
    // that does not is refused as a whole, like one with an offset past the end.
    bool usable = offset < m_size && m_size - offset >= kRecordHeader;
    if (usable) {
      const uint8_t* record = base + offset;
      const uint64_t length = ReadU32(record);
      const uint16_t blockAlign = ReadU16(record + 16);
      usable = length <= m_size - offset - kRecordHeader && blockAlign != 0;
    }
    if (!usable) {
      m_offsets.clear();
      break;
    }
    m_offsets.push_back(offset);
  }
  if (m_offsets.empty()) {
    Close();
    return FALSE;
  }
  return TRUE;
}

BOOL CSoundDataFile::GetFormat(uint32_t i, WAVEFORMATEX* format) const {
  if (i >= m_offsets.size() || !format) return FALSE;
  const uint8_t* f = m_mapping.GetView() + m_offsets[i] + 4;
  format->wFormatTag = ReadU16(f);
  format->nChannels = ReadU16(f + 2);
  format->nSamplesPerSec = ReadU32(f + 4);
  format->nAvgBytesPerSec = ReadU32(f + 8);
  format->nBlockAlign = ReadU16(f + 12);
  format->wBitsPerSample = ReadU16(f + 14);
  format->cbSize = 0;
  return TRUE;
}

BOOL CSoundDataFile::GetData(uint32_t i, const uint8_t** data, uint32_t* length) const {
  if (i >= m_offsets.size() || !data || !length) return FALSE;
  const uint8_t* record = m_mapping.GetView() + m_offsets[i];
  *data = record + kRecordHeader;
  *length = ReadU32(record);
  return TRUE;
}

void CSoundDataFile::Close() {
  m_offsets.clear();
  m_mapping.Close();
  m_size = 0;
  CFile::Close();
}
