// The park's table of user strings: 1024 entries of 32 bytes, which hold among others the custom
// names of rides.
#include <cstring>

#include "park/MovakDoc.h"

namespace {

constexpr int kUserStrings = 1024;
constexpr size_t kUserStringBytes = 32;
constexpr size_t kSv4UserStrings = 0x19b89c;
// The second game's image holds the table from entry 941 on at this offset; the entries before it
// lie in front of it in the same table, and real parks name their rides there too.
constexpr size_t kSv6UserString941 = 0x27e824;
constexpr size_t kSv6UserStrings = kSv6UserString941 - 941 * kUserStringBytes;

}  // namespace

std::string CMovakDoc::GetUserString(int index) const {
    if (!m_pParkImage || index < 0 || index >= kUserStrings)
        return {};
    const size_t offset = (IsSecondGame() ? kSv6UserStrings : kSv4UserStrings) +
                          kUserStringBytes * static_cast<size_t>(index);
    if (offset + kUserStringBytes > m_parkImageSize)
        return {};
    // An entry that fills all 32 bytes has no terminating zero: it ends at its field.
    const char* text = reinterpret_cast<const char*>(m_pParkImage.get() + offset);
    return std::string(text, strnlen(text, kUserStringBytes));
}
