/*
 * Reads a DirectX .x file into a tree of XObject nodes. The 16-byte header selects the text or the
 * binary tokenizer, and both produce the same list of tokens, so a single recursive parser serves
 * both encodings. The parser skips template declarations and works without them: it collects the
 * numbers, strings and child objects of each object and leaves their meaning to the user of the
 * tree. Any error in the header, the tokens or the structure gives D3DXERR_INVALIDDATA and an
 * empty root.
 */
#include "platform/gfx/XFile.h"

#include <cstring>
#include <string_view>

namespace plat::gfx {
namespace {

// Deeper nesting than any real model has is refused, so that a hostile file cannot exhaust the
// stack of the recursive parser.
constexpr int kMaxDepth = 64;

enum class Tok { Name, String, Number, OBrace, CBrace, Guid };

// Braces and numbers leave the text empty. A GUID keeps its text in the text encoding but not in
// the binary one; the parser only steps over it.
struct Token {
  Tok kind;
  std::string text;  // names and strings
  double value = 0;  // numbers
};

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// A hyphen or dot may continue a name but not start one; at the start of a token it begins a
// number.
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The text encoding: names, numbers, quoted strings, GUIDs in angle brackets and braces. Commas,
// semicolons and the other separators carry no meaning for a reader that goes by counts.
bool TokenizeText(std::string_view s, std::vector<Token>& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    // Zero bytes count as separators, so padding in or after the text does no harm.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\0') {
      ++i;
    } else if (c == '#' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '{') {
      out.push_back({Tok::OBrace, {}, 0});
      ++i;
    } else if (c == '}') {
      out.push_back({Tok::CBrace, {}, 0});
      ++i;
    } else if (c == '<') {
      const size_t end = s.find('>', i);
      // A GUID or string without its closing mark refuses the whole file.
      if (end == std::string_view::npos) return false;
      out.push_back({Tok::Guid, std::string(s.substr(i + 1, end - i - 1)), 0});
      i = end + 1;
    } else if (c == '"') {
      // The string runs to the next quote; there are no escape sequences.
      const size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      out.push_back({Tok::String, std::string(s.substr(i + 1, end - i - 1)), 0});
      i = end + 1;
    } else if (IsNameStart(c)) {
      size_t j = i;
      while (j < n && IsNameChar(s[j])) ++j;
      out.push_back({Tok::Name, std::string(s.substr(i, j - i)), 0});
      i = j;
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      size_t j = i;
      // Gathers every character that can occur in a number without checking the order; strtod then
      // judges the result. "1.5e-3" becomes one token, while "1-2" is gathered whole and refused
      // because strtod stops after the 1.
      while (j < n && ((s[j] >= '0' && s[j] <= '9') || s[j] == '-' || s[j] == '+' ||
                       s[j] == '.' || s[j] == 'e' || s[j] == 'E'))
        ++j;
      // strtod needs a terminated string, which a view into the file is not.
      const std::string text(s.substr(i, j - i));
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      if (end != text.c_str() + text.size()) return false;
      out.push_back({Tok::Number, {}, v});
      i = j;
    } else {
      return false;
    }
  }
  return true;
}

// Token identifiers of the binary encoding.
enum : uint16_t {
  kTokName = 1,
  kTokString = 2,
  kTokInteger = 3,
  kTokGuid = 5,
  kTokIntegerList = 6,
  kTokFloatList = 7,
  kTokOBrace = 10,
  kTokCBrace = 11,
  kTokTemplate = 31,
};

// Reads little-endian values and moves forward past them. The read methods do not check bounds
// themselves: the caller must ask Has for the full length first.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> b) : b_(b) {}
  // Subtracting from the size avoids the overflow that adding a large n to the position could
  // cause. It relies on the position never passing the end, which holds as long as every read
  // follows a successful Has.
  bool Has(size_t n) const { return n <= b_.size() - pos_; }
  bool AtEnd() const { return pos_ >= b_.size(); }
  uint16_t U16() {
    // The low byte comes first: 0x34, 0x12 reads as 0x1234.
    const uint16_t v = static_cast<uint16_t>(b_[pos_] | (b_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t v = static_cast<uint32_t>(b_[pos_]) | (static_cast<uint32_t>(b_[pos_ + 1]) << 8) |
                       (static_cast<uint32_t>(b_[pos_ + 2]) << 16) |
                       (static_cast<uint32_t>(b_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  std::string Chars(size_t n) {
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  void Skip(size_t n) { pos_ += n; }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

// The binary encoding: 16-bit token identifiers, some followed by a record. Stand-alone tokens
// other than braces are grammar of template declarations and are dropped.
bool TokenizeBinary(std::span<const uint8_t> bytes, bool doubles, std::vector<Token>& out) {
  ByteReader r(bytes);
  while (!r.AtEnd()) {
    if (!r.Has(2)) return false;
    const uint16_t tok = r.U16();
    switch (tok) {
      case kTokName:
      case kTokString: {
        if (!r.Has(4)) return false;
        const uint32_t count = r.U32();
        // The length comes from the file, so it is checked before Chars allocates and copies that
        // many bytes.
        if (!r.Has(count)) return false;
        out.push_back({tok == kTokName ? Tok::Name : Tok::String, r.Chars(count), 0});
        if (tok == kTokString) {
          if (!r.Has(4)) return false;
          r.Skip(4);  // the terminating separator
        }
        break;
      }
      case kTokInteger:
        if (!r.Has(4)) return false;
        // A double holds every 32-bit unsigned value exactly, so integers and floats can share one
        // token kind.
        out.push_back({Tok::Number, {}, static_cast<double>(r.U32())});
        break;
      case kTokGuid:
        if (!r.Has(16)) return false;
        r.Skip(16);
        out.push_back({Tok::Guid, {}, 0});
        break;
      case kTokIntegerList: {
        if (!r.Has(4)) return false;
        const uint32_t count = r.U32();
        // The division bounds the count first, so the multiplication cannot wrap even where size_t
        // has 32 bits. It also limits how many tokens a short file can ask for.
        if (count > (bytes.size() / 4) || !r.Has(size_t{count} * 4)) return false;
        for (uint32_t k = 0; k < count; ++k)
          out.push_back({Tok::Number, {}, static_cast<double>(r.U32())});
        break;
      }
      case kTokFloatList: {
        if (!r.Has(4)) return false;
        const uint32_t count = r.U32();
        const size_t size = doubles ? 8 : 4;
        if (count > (bytes.size() / size) || !r.Has(size_t{count} * size)) return false;
        for (uint32_t k = 0; k < count; ++k) {
          double v;
          if (doubles) {
            // The low half comes first. A low half of 0 and a high half of 0x3FF00000 combine to
            // the bits of 1.0, which memcpy moves into the double without breaking aliasing rules.
            const uint64_t lo = r.U32();
            const uint64_t hi = r.U32();
            const uint64_t bits = lo | (hi << 32);
            std::memcpy(&v, &bits, 8);
          } else {
            const uint32_t bits = r.U32();
            float f;
            std::memcpy(&f, &bits, 4);
            v = f;
          }
          out.push_back({Tok::Number, {}, v});
        }
        break;
      }
      case kTokOBrace:
        out.push_back({Tok::OBrace, {}, 0});
        break;
      case kTokCBrace:
        out.push_back({Tok::CBrace, {}, 0});
        break;
      case kTokTemplate:
        out.push_back({Tok::Name, "template", 0});
        break;
      // Identifiers from 12 to 53 without a case of their own are dropped. Others are refused,
      // since the length of what follows them is not known and the reader would lose its place.
      default:
        // Separators and the member-type keywords of template declarations.
        if (tok < 12 || tok > 53) return false;
        break;
    }
  }
  return true;
}

// Walks the token list once from front to back. It keeps a reference to the list, which must
// outlive the parser and stay unchanged during the parse.
class Parser {
 public:
  explicit Parser(const std::vector<Token>& t) : t_(t) {}

  // Each top-level item must start with a name: either "template" or the type of an object. An
  // empty token list is accepted and leaves the root without children.
  bool ParseFile(XObject& root) {
    while (pos_ < t_.size()) {
      if (!Is(Tok::Name)) return false;
      if (t_[pos_].text == "template") {
        if (!SkipTemplate()) return false;
        continue;
      }
      XObject obj;
      if (!ParseObject(obj, 1)) return false;
      root.children.push_back(std::move(obj));
    }
    return true;
  }

 private:
  bool Is(Tok k) const { return pos_ < t_.size() && t_[pos_].kind == k; }
  bool IsAt(size_t p, Tok k) const { return p < t_.size() && t_[p].kind == k; }

  bool SkipTemplate() {
    ++pos_;  // "template"
    if (Is(Tok::Name)) ++pos_;
    // The loop below relies on starting at an opening brace: the depth becomes 1 before any
    // closing brace can lower it, and the brace that brings it back to 0 ends the template.
    if (!Is(Tok::OBrace)) return false;
    int depth = 0;
    while (pos_ < t_.size()) {
      if (t_[pos_].kind == Tok::OBrace) ++depth;
      if (t_[pos_].kind == Tok::CBrace && --depth == 0) {
        ++pos_;
        return true;
      }
      ++pos_;
    }
    return false;
  }

  // Name [Name] { [GUID] members }
  bool ParseObject(XObject& obj, int depth) {
    // Top-level objects have depth 1, so 64 nested levels are read and the 65th fails the file.
    if (depth > kMaxDepth || !Is(Tok::Name)) return false;
    obj.templateName = t_[pos_++].text;
    // With two names in a row, the first is the template and the second the object's own name;
    // with one, the object stays unnamed.
    if (Is(Tok::Name)) obj.name = t_[pos_++].text;
    if (!Is(Tok::OBrace)) return false;
    ++pos_;
    if (Is(Tok::Guid)) ++pos_;
    while (pos_ < t_.size()) {
      const Token& tok = t_[pos_];
      switch (tok.kind) {
        case Tok::CBrace:
          ++pos_;
          return true;
        // Numbers, strings and children go to separate lists. Each list keeps file order, but the
        // order between a number and a child, for instance, is lost.
        case Tok::Number:
          obj.numbers.push_back(tok.value);
          ++pos_;
          break;
        case Tok::String:
          obj.strings.push_back(tok.text);
          ++pos_;
          break;
        case Tok::Guid:
          ++pos_;
          break;
        case Tok::OBrace: {
          // A reference: { Name [GUID] } or { GUID }.
          ++pos_;
          XObject ref;
          // A reference has no template name and is not resolved here. One given by GUID alone
          // ends up with an empty name.
          ref.isReference = true;
          if (Is(Tok::Name)) ref.name = t_[pos_++].text;
          if (Is(Tok::Guid)) ++pos_;
          if (!Is(Tok::CBrace)) return false;
          ++pos_;
          obj.children.push_back(std::move(ref));
          break;
        }
        // A name inside an object starts a nested object, which must have its own braces; a bare
        // name fails the parse. The child is added only once it is complete.
        case Tok::Name: {
          XObject child;
          if (!ParseObject(child, depth + 1)) return false;
          obj.children.push_back(std::move(child));
          break;
        }
      }
    }
    return false;  // the file ended inside the object
  }

  const std::vector<Token>& t_;
  size_t pos_ = 0;
};

}  // namespace

// The header has four fields of four characters: the signature, the version, the encoding and the
// float size, as in "xof 0303txt 0032". The version is not checked.
HRESULT ParseXFile(std::span<const uint8_t> bytes, XObject& root) {
  root = XObject{};
  // This must come before the header is viewed, because the view and the subspan below both take
  // 16 bytes for granted.
  if (bytes.size() < 16) return D3DXERR_INVALIDDATA;
  const std::string_view header(reinterpret_cast<const char*>(bytes.data()), 16);
  if (header.substr(0, 4) != "xof ") return D3DXERR_INVALIDDATA;
  const std::string_view format = header.substr(8, 4);
  const std::string_view floatSize = header.substr(12, 4);
  // The field must be valid in text files too, although only the binary tokenizer uses it, to
  // choose between 4-byte and 8-byte floats.
  if (floatSize != "0032" && floatSize != "0064") return D3DXERR_INVALIDDATA;
  std::vector<Token> tokens;
  const std::span<const uint8_t> body = bytes.subspan(16);
  bool ok;
  if (format == "txt ") {
    ok = TokenizeText(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                      tokens);
  } else if (format == "bin ") {
    ok = TokenizeBinary(body, floatSize == "0064", tokens);
  } else {
    // Compressed files ("tzip", "bzip") are not read.
    ok = false;
  }
  if (!ok) return D3DXERR_INVALIDDATA;
  Parser parser(tokens);
  if (!parser.ParseFile(root)) {
    // The parser may already have added complete objects before the error; they are dropped so
    // that a failure never leaves a partial tree.
    root = XObject{};
    return D3DXERR_INVALIDDATA;
  }
  return D3D_OK;
}

}  // namespace plat::gfx
