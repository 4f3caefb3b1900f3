#include "park/ParkFileReader.h"

CParkFileReader::~CParkFileReader() {
    Close();
}

int CParkFileReader::KindFromName(const std::string&) { return PARK_KIND_SV4; }
void CParkFileReader::SetFilePath(const std::string& path) { m_strFileName = path; }
bool CParkFileReader::Open(const std::string&, unsigned, int, int&, CFileException*) { return false; }
unsigned CParkFileReader::Read(void*, unsigned) { return 0; }
bool CParkFileReader::SkipChunk() { return false; }
void CParkFileReader::Close() {
    m_mapping.Close();
    CFile::Close();
}
