#include "park/ParkFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/mfc/MessageBox.h"
#include "resources/StringTable.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t Rotl32(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[s.size() - n + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}

// The 32-bit wrapping sum of n bytes. Eight bytes at a time, in four 16-bit lanes per byte pair,
// flushed before a lane can overflow.
uint32_t ByteSum(const uint8_t* p, size_t n) {
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    uint64_t total = 0;
    size_t i = 0;
    while (n - i >= 8) {
        uint64_t lanes = 0;
        const size_t words = std::min<size_t>((n - i) / 8, 128);  // 128 * 2 * 255 < 65536
        for (size_t w = 0; w < words; ++w, i += 8) {
            uint64_t v;
            std::memcpy(&v, p + i, 8);
            lanes += (v & kLanes) + ((v >> 8) & kLanes);
        }
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; i < n; ++i)
        total += p[i];
    return static_cast<uint32_t>(total);
}

// Differences between the computed and the stored whole-file checksum by which the first game's
// three editions mark their saved parks (scenarios use the same values with the opposite sign).
constexpr int32_t kEditionDifference[3] = {108156, 110001, 120001};

// The run-length layer: control byte c >= 0 copies the next c + 1 bytes, c < 0 repeats the next byte
// 1 - c times. Decodes from [in, end) into out until count bytes are produced or the input runs out;
// run and repeat carry a cut-off run from one call to the next. Returns the bytes produced and moves
// in past what was consumed.
unsigned RunLengthDecode(const uint8_t*& in, const uint8_t* end, int32_t& run, uint8_t& repeat,
                         uint8_t* out, unsigned count) {
    unsigned produced = 0;
    while (produced < count) {
        if (run == 0) {
            if (in == end)
                break;
            const auto c = static_cast<int8_t>(*in++);
            if (c >= 0) {
                run = c + 1;
            } else {
                if (in == end)
                    break;  // a repeat run without its byte produces nothing
                repeat = *in++;
                run = c - 1;  // emits 1 - c bytes, counted up towards 0
            }
        }
        const unsigned want = count - produced;
        if (run > 0) {
            const auto avail = static_cast<size_t>(end - in);
            const unsigned n = static_cast<unsigned>(std::min<size_t>({static_cast<size_t>(run), want, avail}));
            if (n == 0)
                break;  // a literal run cut off by the end of the input
            std::memcpy(out + produced, in, n);
            in += n;
            produced += n;
            run -= static_cast<int32_t>(n);
        } else {
            const unsigned n = std::min(static_cast<unsigned>(-run), want);
            std::memset(out + produced, repeat, n);
            produced += n;
            run += static_cast<int32_t>(n);
        }
    }
    return produced;
}

// Copies len (1 to 8) bytes from src to dst when the two ranges do not overlap, with fixed-size moves.
inline void CopySmall(uint8_t* dst, const uint8_t* src, unsigned len) {
    if (len >= 4) {
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + len - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + len - 4, &b, 4);
    } else {
        const uint8_t a = src[0], b = src[len >> 1], c = src[len - 1];
        dst[0] = a;
        dst[len >> 1] = b;
        dst[len - 1] = c;
    }
}

// Copies len bytes to dst from back bytes before it, front to back, so that bytes written early in
// the copy are read again later in it when back < len.
inline void ForwardCopy(uint8_t* dst, unsigned back, unsigned len) {
    const uint8_t* src = dst - back;
    unsigned k = 0;
    if (back == 1) {
        std::memset(dst, src[0], len);
        return;
    }
    if (back >= 8) {
        for (; k + 8 <= len; k += 8) {
            uint64_t v;
            std::memcpy(&v, src + k, 8);
            std::memcpy(dst + k, &v, 8);
        }
    }
    for (; k < len; ++k)
        dst[k] = src[k];
}

// Encoding 2: the run-length output read as tokens. 0xFF makes the next token a literal byte; any
// other token b copies (b & 7) + 1 bytes from 32 - (b >> 3) bytes back in the output, one byte at a
// time so that a copy may read what it has just written. Returns the bytes written, 0 on a copy from
// before the output's first byte. Bytes of the output after those written, up to count, may be
// cleared to zero. The state is kept in locals: bytes written through out could
// otherwise alias it and force it through memory on every byte.
unsigned DecodeCopyTokens(const uint8_t* in, const uint8_t* end, uint8_t* out, unsigned count) {
    unsigned pos = 0;
    unsigned spill = 0;  // the end of the furthest 8-byte move, never beyond count
    bool literalNext = false;  // a 0xff marker ended the previous run
    while (pos < count && in != end) {
        const auto c = static_cast<int8_t>(*in++);
        if (c < 0) {
            if (in == end)
                break;
            const uint8_t token = *in++;
            size_t n = static_cast<size_t>(1 - c);
            if (literalNext) {
                out[pos++] = token;
                literalNext = false;
                --n;
            }
            if (n == 0 || pos >= count)
                continue;
            if (token == 0xFF) {
                // Markers and literal 0xff bytes alternate.
                const unsigned bytes = static_cast<unsigned>(std::min<size_t>(n / 2, count - pos));
                std::memset(out + pos, 0xFF, bytes);
                pos += bytes;
                literalNext = (n & 1) != 0;
                continue;
            }
            // One copy token repeated n times copies (len * n) bytes from the same distance back, as
            // a single forward copy does.
            const unsigned back = 32u - (token >> 3);
            if (back > pos)
                return 0;
            const unsigned len = static_cast<unsigned>(std::min<size_t>(((token & 7u) + 1u) * n, count - pos));
            ForwardCopy(out + pos, back, len);
            pos += len;
            continue;
        }

        const size_t n = std::min<size_t>(static_cast<size_t>(c) + 1, static_cast<size_t>(end - in));
        const uint8_t* tokens = in;
        in += n;
        size_t i = 0;
        if (literalNext && n > 0) {
            out[pos++] = tokens[0];
            literalNext = false;
            i = 1;
        }
        // A run of n tokens writes at most 8 n bytes. When that much room is left and every copy
        // source lies inside the output (32 bytes or more written), the run up to its last token
        // needs no checks per token. A copy then moves 8 bytes at once: the bytes beyond its
        // length are written again by the next token before anything reads them. Only a copy that
        // overlaps what it writes goes byte by byte. The last token, which may be a literal marker
        // whose byte opens the next run, takes the checked path below.
        if (pos >= 32 && count - pos >= 8 * n && n > 1) {
            for (; i + 1 < n; ++i) {
                const uint8_t t = tokens[i];
                if (t == 0xFF) {
                    out[pos++] = tokens[++i];  // the run holds the literal's byte
                    continue;
                }
                const unsigned back = 32u - (t >> 3);
                const unsigned len = (t & 7u) + 1u;
                uint8_t* dst = out + pos;
                const uint8_t* src = dst - back;
                if (back >= len) {
                    uint64_t v;
                    std::memcpy(&v, src, 8);
                    std::memcpy(dst, &v, 8);
                } else {
                    for (unsigned k = 0; k < len; ++k)
                        dst[k] = src[k];
                }
                pos += len;
            }
            spill = std::max(spill, pos + 7);
        }
        for (; i < n && pos < count; ++i) {
            const uint8_t t = tokens[i];
            if (t == 0xFF) {
                if (i + 1 == n) {
                    literalNext = true;  // its byte opens the next run
                    break;
                }
                out[pos++] = tokens[++i];
                continue;
            }
            const unsigned back = 32u - (t >> 3);
            if (back > pos)
                return 0;
            const unsigned len = std::min((t & 7u) + 1u, count - pos);
            uint8_t* dst = out + pos;
            const uint8_t* src = dst - back;
            if (back >= len) {
                CopySmall(dst, src, len);
            } else {
                for (unsigned k = 0; k < len; ++k)
                    dst[k] = src[k];
            }
            pos += len;
        }
    }
    // The 8-byte moves may have written up to 7 bytes past the last one produced: those go back
    // to zero, as the buffers that the document allocates start.
    if (spill > pos)
        std::memset(out + pos, 0, spill - pos);
    return pos;
}

}  // namespace

CParkFileReader::~CParkFileReader() {
    CParkFileReader::Close();
}

int CParkFileReader::KindFromName(const std::string& name) {
    if (!name.empty() && name.back() == '6')
        return EndsWithNoCase(name, ".sc6") ? PARK_KIND_SC6 : PARK_KIND_SV6;
    return EndsWithNoCase(name, ".sc4") ? PARK_KIND_SC4 : PARK_KIND_SV4;
}

void CParkFileReader::SetFilePath(const std::string& path) {
    m_strFileName = path;
}

bool CParkFileReader::Open(const std::string& path, unsigned openFlags, int kind, int& parkFormat,
                           CFileException* error) {
    Close();
    m_kind = kind;
    if (!CFile::Open(path, openFlags, error))
        return false;
    if (!OpenChecked(kind, parkFormat)) {
        Close();
        return false;
    }
    return true;
}

bool CParkFileReader::OpenChecked(int kind, int& parkFormat) {
    const bool firstGameKind = kind == PARK_KIND_SV4 || kind == PARK_KIND_SC4;
    if (kind == PARK_KIND_SC6 && !m_firstGameOnly) {
        // The second game's scenarios have a layout of their own that this program does not read.
        AfxMessageBox(IDS_BAD_SAVE_FILE, MB_OK);
        return false;
    }
    const uint64_t length = GetLength();
    if (length < 5) {
        AfxMessageBox(IDS_FILE_TOO_SMALL, MB_OK);
        return false;
    }
    // The byte counts of the decoder are 32-bit: a larger file is no park and is not mapped.
    if (length > 0xFFFFFFFFull || !m_mapping.Create(m_hFile, length) || !m_mapping.MapView()) {
        m_mapping.Close();
        AfxMessageBox(IDS_CANNOT_MAP_FILE, MB_OK);
        return false;
    }
    m_pView = m_mapping.GetView();
    const auto body = static_cast<uint32_t>(length - 4);

    uint32_t sum = 0;
    if (kind == PARK_KIND_SV6 && !m_firstGameOnly) {
        sum = ByteSum(m_pView, body);
    } else {
        for (uint32_t i = 0; i < body; ++i) {
            sum = (sum & 0xFFFFFF00u) | ((sum + m_pView[i]) & 0xFFu);
            sum = Rotl32(sum, 3);
        }
    }
    m_checksum = sum;
    const uint32_t difference = sum - ReadU32(m_pView + body);

    // Read as a first-game file, a second-game name has no stored value to compare with: its body
    // must sum to 0 by itself.
    bool passed = m_firstGameOnly && !firstGameKind ? sum == 0 : difference == 0;
    if (!passed && firstGameKind) {
        const int sign = kind == PARK_KIND_SV4 ? -1 : 1;
        for (int edition = 0; edition < 3; ++edition) {
            if (difference == static_cast<uint32_t>(sign * kEditionDifference[edition])) {
                parkFormat = edition;
                passed = true;
                break;
            }
        }
    }
    m_bytesLeft = body;
    if (!passed && AfxMessageBox(IDS_INVALID_CHECKSUM, MB_YESNO) != IDYES)
        return false;

    m_pPos = m_pView;
    m_runCount = 0;
    m_repeatByte = 0;
    return true;
}

unsigned CParkFileReader::Read(void* buffer, unsigned count) {
    if (!m_pPos || !buffer)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    return m_kind == PARK_KIND_SV6 && !m_firstGameOnly ? ReadChunk(out, count) : ReadStream(out, count);
}

unsigned CParkFileReader::ReadStream(uint8_t* out, unsigned count) {
    const uint8_t* in = m_pPos;
    const unsigned produced = RunLengthDecode(in, m_pPos + m_bytesLeft, m_runCount, m_repeatByte, out, count);
    m_bytesLeft -= static_cast<uint32_t>(in - m_pPos);
    m_pPos = in;
    return produced;
}

bool CParkFileReader::TakeChunk(Chunk& chunk) {
    if (m_bytesLeft < 5)
        return false;
    const uint8_t encoding = m_pPos[0];
    const uint32_t length = ReadU32(m_pPos + 1);
    m_pPos += 5;
    m_bytesLeft -= 5;
    if (length > m_bytesLeft || encoding > 3)
        return false;
    m_bytesLeft -= length;
    chunk.encoding = encoding;
    chunk.data = m_pPos;
    chunk.end = m_pPos + length;
    // The next read starts at the next chunk, also when this one is cut off at count.
    m_pPos = chunk.end;
    return true;
}

unsigned CParkFileReader::DecodeChunk(const Chunk& chunk, uint8_t* out, unsigned count) {
    const uint8_t* data = chunk.data;
    const uint8_t* end = chunk.end;
    const auto length = static_cast<uint32_t>(end - data);
    switch (chunk.encoding) {
    case 0:
        if (length > count)
            return 0;
        std::memcpy(out, data, length);
        return length;
    case 1: {
        int32_t run = 0;
        uint8_t repeat = 0;
        return RunLengthDecode(data, end, run, repeat, out, count);
    }
    case 2:
        return DecodeCopyTokens(data, end, out, count);
    default: {
        if (length > count)
            return 0;
        static constexpr int kShift[4] = {1, 3, 5, 7};
        for (uint32_t i = 0; i < length; ++i) {
            const unsigned v = data[i];
            const int s = kShift[i & 3];
            out[i] = static_cast<uint8_t>((v >> s) | (v << (8 - s)));
        }
        return length;
    }
    }
}

unsigned CParkFileReader::ReadChunk(uint8_t* out, unsigned count) {
    Chunk chunk;
    return TakeChunk(chunk) ? DecodeChunk(chunk, out, count) : 0;
}

void CParkFileReader::ReadTwoChunks(void* first, unsigned firstCount, unsigned& firstRead, void* second,
                                    unsigned secondCount, unsigned& secondRead) {
    firstRead = secondRead = 0;
    if (m_kind != PARK_KIND_SV6 || m_firstGameOnly || !m_pPos || !first || !second)
        return;
    Chunk a, b;
    if (!TakeChunk(a))
        return;
    auto* outA = static_cast<uint8_t*>(first);
    auto* outB = static_cast<uint8_t*>(second);
    if (!TakeChunk(b)) {
        firstRead = DecodeChunk(a, outA, firstCount);
        return;
    }
    // The two chunks share nothing but the read-only view: the second decodes on a thread of its
    // own while this one decodes the first, and both are done before the call returns. Without a
    // thread they decode one after the other.
    unsigned readA = 0;
    std::thread worker;
    try {
        worker = std::thread([&readA, &a, outA, firstCount] { readA = DecodeChunk(a, outA, firstCount); });
    } catch (const std::system_error&) {
        readA = DecodeChunk(a, outA, firstCount);
    }
    secondRead = DecodeChunk(b, outB, secondCount);
    if (worker.joinable())
        worker.join();
    firstRead = readA;
}

bool CParkFileReader::SkipChunk() {
    if (m_kind != PARK_KIND_SV6 || !m_pPos || m_bytesLeft < 21)
        return false;
    const uint8_t encoding = m_pPos[16];
    const uint32_t length = ReadU32(m_pPos + 17);
    m_pPos += 21;
    m_bytesLeft -= 21;
    if (length > m_bytesLeft || encoding > 3)
        return false;
    m_pPos += length;
    m_bytesLeft -= length;
    return true;
}

void CParkFileReader::Close() {
    m_pView = nullptr;
    m_pPos = nullptr;
    m_bytesLeft = 0;
    m_runCount = 0;
    m_mapping.Close();
    CFile::Close();
}
