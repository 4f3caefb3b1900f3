#pragma once
// CSoundDataFile: the game's sound bank, opened read-only and mapped whole for the engine's life.
// The file starts with a sample count and a table of record offsets; each record holds the data
// length, a 16-byte PCM format and the sample bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/mfc/File.h"
#include "platform/win32/FileMapping.h"

class CSoundDataFile : public CFile {
 public:
  // Banks are at least this long.
  static constexpr uint64_t kMinimumSize = 65536;
  // The sample count must be below this.
  static constexpr uint32_t kSampleLimit = 128;

  CSoundDataFile() = default;
  ~CSoundDataFile() override;

  // Opens and maps the bank and reads its offset table. FALSE for a file that cannot be opened, is
  // shorter than kMinimumSize, holds 128 or more samples, or has any record that does not lie
  // wholly inside the file or whose block align is 0; a refused bank leaves nothing open.
  BOOL Open(const std::string& path);
  // Sample i's format with cbSize 0; FALSE when i is not below the sample count.
  BOOL GetFormat(uint32_t i, WAVEFORMATEX* format) const;
  // Pointer to sample i's data inside the mapping and its byte length; FALSE when i is not below the
  // sample count.
  BOOL GetData(uint32_t i, const uint8_t** data, uint32_t* length) const;
  // Releases the view and the mapping, then closes the file.
  void Close() override;

  uint32_t GetSampleCount() const { return static_cast<uint32_t>(m_offsets.size()); }

 private:
  uint64_t m_size = 0;
  plat::FileMapping m_mapping;
  std::vector<uint32_t> m_offsets;
};
