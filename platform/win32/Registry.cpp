/*
 * Keeps program settings in text profile files and answers registry-shaped reads from files.
 * ProfileStore loads its file on first use, makes changes in memory and in a queue, and flushes
 * the queue by reading the file again, applying the changes and replacing the file; a batch delays
 * this to its outermost end. RegOpenKeyEx looks in the machine store, then in the Wine prefix, and
 * copies the values into a new key that serves RegQueryValueEx until RegCloseKey. File places come
 * from one shared RegistryPaths, so SetRegistryPaths must precede the calls it should affect.
 */
#include "platform/win32/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace plat {

namespace {

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// and names with accented letters match only in the same case.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Tests the characters by hand because isspace depends on the locale and is undefined for negative
// char values, which UTF-8 bytes can be.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return (v && *v) ? std::string(v) : fallback;
}

// HOME wins over the user database; the result is empty when neither gives a folder, and callers
// must test for that.
std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

RegistryPaths& CurrentPaths() {
    // The environment is read once, at the first call; later changes to the variables have no
    // effect, and only SetRegistryPaths replaces the result.
    static RegistryPaths paths = DefaultRegistryPaths();
    return paths;
}

// A missing file is a success with exists false, so a caller can tell "no settings yet" from
// "settings that cannot be read". The latter returns false.
bool ReadWholeFile(const fs::path& file, std::string& out, bool& exists) {
    std::error_code ec;
    // symlink_status does not follow the link, so a link whose target is gone counts as existing
    // and then fails to open, instead of passing for a missing file.
    exists = fs::exists(fs::symlink_status(file, ec)) && !ec;
    if (!exists)
        return true;
    if (fs::is_directory(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Appends code point cp to out in UTF-8.
void AppendUtf8(std::string& out, uint32_t cp) {
    // The lead byte tells the length and each further byte carries six bits. U+20AC takes the
    // three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The -1 for any other character doubles as the "is this a hex digit" test of the parsers below.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Profile values: a backslash, a line feed and a carriage return are escaped so that every value
// stays on its line; any other backslash sequence reads as it stands.
std::string EscapeValue(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes EscapeValue. A path typed by hand as D:\games keeps its backslash, since \g is no known
// sequence, while a path stored as D:\\new comes back as D:\new.
std::string UnescapeValue(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has no partner and is copied as it is.
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[i + 1];
            if (n == '\\' || n == 'n' || n == 'r') {
                out += n == '\\' ? '\\' : (n == 'n' ? '\n' : '\r');
                // Steps over the second character too, so that an escaped backslash followed by n
                // reads as a backslash and an n, not as a line feed.
                ++i;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

}  // namespace

// The order of machineFiles is the order of search: the user's own file first, then the folders of
// XDG_CONFIG_DIRS from left to right. Without a home folder or an absolute XDG_CONFIG_HOME the
// user folder stays empty, which makes ProfileFileFor return an empty path.
RegistryPaths DefaultRegistryPaths() {
    RegistryPaths p;
    const std::string home = HomeDir();
    // The XDG rules ignore a relative folder in these variables.
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    if (config.empty() || config.front() != '/')
        config = home.empty() ? std::string() : home + "/.config";
    p.userConfigDir = config;
    if (!config.empty())
        p.machineFiles.push_back(fs::path(config) / "Quorvane" / "machine.conf");
    std::string dirs = EnvOr("XDG_CONFIG_DIRS", "/etc/xdg");
    std::stringstream ss(dirs);
    // Relative and empty entries are passed over: "/etc/xdg:conf::/opt/etc" adds two files, one
    // under /etc/xdg and one under /opt/etc.
    for (std::string dir; std::getline(ss, dir, ':');)
        if (!dir.empty() && dir.front() == '/')
            p.machineFiles.push_back(fs::path(dir) / "Quorvane" / "machine.conf");
    std::string prefix = EnvOr("WINEPREFIX", "");
    if (prefix.empty() && !home.empty())
        prefix = home + "/.wine";
    p.winePrefix = prefix;
    return p;
}

void SetRegistryPaths(const RegistryPaths& paths) {
    CurrentPaths() = paths;
}

const RegistryPaths& GetRegistryPaths() {
    return CurrentPaths();
}

// ---- Conversions ------------------------------------------------------------------------------------

std::optional<int32_t> ParseDword(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Ten digits are enough for 4294967295, and they keep v far from overflowing its 64 bits.
    // Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (negative) {
        // The magnitude may be 2^31, one more than a positive int32_t can hold, so the sign is
        // applied in 64 bits: "-2147483648" is accepted and "-2147483649" is not.
        if (v > 0x80000000ull)
            return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(v));
    }
    if (v > 0xFFFFFFFFull)
        return std::nullopt;
    // A DWORD above 2^31 - 1 reads as the negative int of the same bits.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Writes the signed form, which ParseDword reads back to the same value: 4294967295 is parsed as
// -1 and is written as "-1".
std::string FormatDword(int32_t value) {
    // The longest result, "-2147483648", has 11 characters, so to_chars cannot run out of room and
    // its error code needs no test.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::optional<std::vector<uint8_t>> ParseBinary(std::string_view text) {
    text = Trim(text);
    // The prefix may be in either case and is required; "hex:" alone is a valid value of no bytes,
    // which differs from the nullopt for text that is not binary.
    if (text.size() < 4 || !EqualNoCase(text.substr(0, 4), "hex:"))
        return std::nullopt;
    text.remove_prefix(4);
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    // Two digits make a byte, high half first, with no separators allowed: "hex:0aff" gives 10 and
    // 255, while "hex:0a,ff" is refused for its odd length.
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Writes the form that ParseBinary reads, in lower case; a size of 0 gives just the prefix and
// does not touch data.
std::string FormatBinary(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = "hex:";
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

std::string FormatFloat(double value) {
    // Fixed notation of the largest double needs over 300 digits.
    char buf[512];
    // to_chars ignores the locale, so the decimal sign is a point everywhere; 0.5 gives
    // "0.500000".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return "0.000000";
    return std::string(buf, r.ptr);
}

// Reads a number from the start of the text in the manner of scanf: leading blanks are skipped and
// what follows the number is ignored, so "1.5abc" gives 1.5. Text with no number, or with one too
// large for a float, gives nullopt.
std::optional<float> ScanFloat(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would accept a minus sign here, so "+-5" and "--5" must be turned away after the
    // first sign is taken off.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    // from_chars reads hex only without its prefix, so the prefix is removed, but only when a
    // digit follows: "0x1p3" gives 8, while "0xz" stays in the general format and reads as 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        (HexDigit(text[2]) >= 0 || (text[2] == '.' && text.size() > 3 && HexDigit(text[3]) >= 0))) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
    }
    float value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a float reads as (nearly) zero, as scanf gives it; too large is infinite.
        double wide = 0;
        // from_chars leaves value alone when it is out of range, so the double tells which end was
        // passed: 1e-50 is below 1 and becomes a float zero, 1e50 is not and is refused.
        auto rd = std::from_chars(text.data(), text.data() + text.size(), wide, format);
        if (rd.ec != std::errc() || !(std::fabs(wide) < 1.0))
            return std::nullopt;
        value = static_cast<float>(wide);
    } else if (r.ec != std::errc()) {
        return std::nullopt;
    }
    // from_chars also accepts the words for infinity and not-a-number, which are refused here.
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// ---- The profile file -------------------------------------------------------------------------------

ProfileStore::ProfileStore(fs::path file) : m_file(std::move(file)) {}

// Splits the file into sections whose first entry has no name; searches elsewhere start at the
// second entry for that reason. A missing file succeeds with just that entry, so a first save can
// create it; an empty path or an unreadable file fails.
bool ProfileStore::Load(std::vector<Section>& out) const {
    out.clear();
    out.push_back(Section{});  // lines before the first section header
    std::string text;
    bool exists = false;
    if (m_file.empty() || !ReadWholeFile(m_file, text, exists))
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        // After a last line without a line feed this passes text.size() and ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                const std::string_view name = Trim(trimmed.substr(1, close - 1));
                // The search skips the nameless first entry, so a header does not join the lines
                // that come before all sections.
                auto it = std::find_if(out.begin() + 1, out.end(),
                                       [&](const Section& s) { return EqualNoCase(s.name, name); });
                if (it == out.end()) {
                    out.push_back(Section{std::string(name), {}});
                } else {
                    // A section named twice is read as one: move it last so the lines that follow join it.
                    Section moved = std::move(*it);
                    // The content was moved out first, because erase shifts the later sections
                    // down and makes the iterator unusable.
                    out.erase(it);
                    out.push_back(std::move(moved));
                }
                continue;
            }
        }
        Section& section = out.back();
        // The first equals sign divides the line, so a value may contain more of them. Only the
        // key is trimmed: "a = b" has the key "a" and the value " b" with its blank.
        const size_t eq = line.find('=');
        const bool comment = trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
        if (comment || key.empty()) {
            // An empty key marks a line that is no setting. Its raw text is kept without
            // unescaping, and Write puts it back the same way, so comments and blank lines survive
            // a rewrite.
            section.lines.push_back(Line{std::string(), std::string(line)});
            continue;
        }
        std::string value = UnescapeValue(line.substr(eq + 1));
        auto it = std::find_if(section.lines.begin(), section.lines.end(),
                               [&](const Line& l) { return !l.key.empty() && EqualNoCase(l.key, key); });
        // A key given twice keeps its first place and its last value.
        if (it != section.lines.end())
            it->value = std::move(value);
        else
            section.lines.push_back(Line{std::string(key), std::move(value)});
    }
    return true;
}

// Builds the whole text first, writes it to a temporary file and renames that over the old one, so
// a failure on the way leaves the previous settings in place.
bool ProfileStore::Write(const std::vector<Section>& sections) const {
    std::string text;
    for (const Section& s : sections) {
        if (!s.name.empty())
            text += "[" + s.name + "]\n";
        for (const Line& l : s.lines) {
            if (l.key.empty())
                text += l.value + "\n";
            else
                text += l.key + "=" + EscapeValue(l.value) + "\n";
        }
    }
    // A file that is a link (settings kept elsewhere) is replaced at the link's target, so that the
    // link stays.
    std::error_code ec;
    fs::path target = m_file;
    // The limit of eight hops ends the walk when links point at each other in a ring.
    for (int hops = 0; hops < 8 && fs::is_symlink(target, ec); ++hops) {
        const fs::path link = fs::read_symlink(target, ec);
        if (ec)
            return false;
        // A relative link counts from the folder that holds the link, not from the current folder
        // of the process.
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    fs::create_directories(target.parent_path(), ec);
    // The temporary file lies in the target's own folder because rename cannot move a file to
    // another file system. mkstemp writes its chosen name over the X characters, so tmp then holds
    // the real path.
    std::string tmp = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    const char* p = text.data();
    size_t left = text.size();
    // One write may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on a
    // file without its content.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // Closes the descriptor even after a failed write, and counts an error here as a failure,
    // since some file systems report a write error only now.
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

// Makes one change in a loaded list, used for both the copy in memory and the one about to be
// written. The list must hold the nameless first entry that Load adds. Removing something that is
// not there changes nothing.
void ProfileStore::ApplyTo(std::vector<Section>& sections, const Change& change) {
    auto section = std::find_if(sections.begin() + 1, sections.end(),
                                [&](const Section& s) { return EqualNoCase(s.name, change.section); });
    if (change.kind == Change::RemoveWholeSection) {
        if (section != sections.end())
            sections.erase(section);
        return;
    }
    if (section == sections.end()) {
        if (change.kind == Change::RemoveValue)
            return;
        // A blank line before a new section keeps the file easy to read.
        Section& last = sections.back();
        const bool hasText = !last.lines.empty() || !last.name.empty();
        // No line is added when the last section already ends in a blank one, so repeated
        // additions do not pile up empty lines.
        if (hasText && !(last.lines.size() && last.lines.back().key.empty() && Trim(last.lines.back().value).empty()))
            last.lines.push_back(Line{});
        sections.push_back(Section{change.section, {}});
        // push_back may move the whole list, which invalidates the old iterator and the reference
        // last, so the position is taken afresh.
        section = sections.end() - 1;
    }
    auto& lines = section->lines;
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const Line& l) { return !l.key.empty() && EqualNoCase(l.key, change.key); });
    if (change.kind == Change::RemoveValue) {
        if (line != lines.end())
            lines.erase(line);
        return;
    }
    if (line != lines.end()) {
        // Only the value is replaced; the key keeps the spelling and the place it has in the file.
        line->value = change.value;
        return;
    }
    // New keys go after the section's last value, before the blank lines that end it.
    auto pos = lines.end();
    // A comment line stops the walk: in a section of "a=1", a comment and a blank line, a new key
    // lands between the comment and the blank line.
    while (pos != lines.begin() && (pos - 1)->key.empty() && Trim((pos - 1)->value).empty())
        --pos;
    lines.insert(pos, Line{change.key, change.value});
}

std::optional<std::string> ProfileStore::Get(std::string_view section, std::string_view key) const {
    // The file is read once, at the first Get or change; after that a value written by another
    // instance shows up only when Flush reads the file again.
    if (!m_loaded) {
        m_readable = Load(m_sections);
        m_loaded = true;
    }
    if (!m_readable)
        return std::nullopt;
    for (size_t i = 1; i < m_sections.size(); ++i) {
        if (!EqualNoCase(m_sections[i].name, section))
            continue;
        for (const Line& l : m_sections[i].lines)
            if (!l.key.empty() && EqualNoCase(l.key, key))
                return l.value;
    }
    return std::nullopt;
}

// Loads the file if needed, changes the copy in memory, queues the change and, outside a batch,
// flushes at once. Inside a batch the result tells only whether the file could be read; whether it
// was written is known from the last EndBatch.
bool ProfileStore::Apply(Change change) {
    if (!m_loaded) {
        m_readable = Load(m_sections);
        m_loaded = true;
    }
    // The running program sees its own change even when the file cannot take it.
    if (m_readable)
        ApplyTo(m_sections, change);
    m_pending.push_back(std::move(change));
    if (m_batchDepth > 0)
        return m_readable;
    return Flush();
}

// With nothing queued the file is left untouched, so an empty batch costs no write. Otherwise the
// queue is replayed on a fresh copy in the order the changes were made, so the last one for a key
// wins.
bool ProfileStore::Flush() {
    if (m_pending.empty())
        return true;
    std::vector<Section> fresh;
    // Read again so that values written meanwhile by another instance are kept; a file that cannot
    // be read is never replaced, which would lose every setting in it.
    if (!Load(fresh)) {
        m_pending.clear();
        m_readable = false;
        return false;
    }
    for (const Change& c : m_pending)
        ApplyTo(fresh, c);
    m_pending.clear();
    const bool ok = Write(fresh);
    // The fresh copy is taken over even when Write failed, so Get then returns the new values
    // although the file does not have them.
    m_sections = std::move(fresh);
    m_readable = true;
    return ok;
}

bool ProfileStore::EndBatch() {
    // Only the outermost end writes: going from depth 2 to 1 returns true with the changes still
    // queued, and going from 1 to 0 flushes them.
    if (m_batchDepth > 0 && --m_batchDepth > 0)
        return true;
    return Flush();
}

bool ProfileStore::Set(std::string_view section, std::string_view key, std::string_view value) {
    // An empty key stands for a comment line in the lists and an empty section for the lines
    // before the first header, so neither can name a value.
    if (section.empty() || key.empty())
        return false;
    return Apply(Change{Change::SetValue, std::string(section), std::string(key), std::string(value)});
}

bool ProfileStore::Remove(std::string_view section, std::string_view key) {
    return Apply(Change{Change::RemoveValue, std::string(section), std::string(key), {}});
}

bool ProfileStore::RemoveSection(std::string_view section) {
    return Apply(Change{Change::RemoveWholeSection, std::string(section), {}, {}});
}

fs::path ProfileFileFor(std::string_view registryKey, std::string_view appName) {
    const RegistryPaths& paths = GetRegistryPaths();
    // An empty path makes Load fail, so a store built on it has no readable values and its changes
    // are refused instead of going to some odd place.
    if (paths.userConfigDir.empty() || registryKey.empty() || appName.empty())
        return {};
    return paths.userConfigDir / std::string(registryKey) / (std::string(appName) + ".conf");
}

// ---- The Wine registry ------------------------------------------------------------------------------

namespace {

// Reads a Wine registry string body from s[pos] (just after the opening quote) up to the closing
// quote or the end delimiter; pos ends after it.
std::string WineUnescape(std::string_view s, size_t& pos, char close) {
    std::string out;
    // An escaped closing character is taken in the branch below and does not end the text. If the
    // closing character is missing, the rest of s is the result.
    while (pos < s.size() && s[pos] != close) {
        char c = s[pos++];
        if (c != '\\' || pos >= s.size()) {
            out += c;
            continue;
        }
        c = s[pos++];
        switch (c) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        // Takes up to four hex digits as one code point: \x20ac becomes the three UTF-8 bytes of
        // U+20AC. An x without digits stands for itself.
        case 'x': {
            uint32_t cp = 0;
            int n = 0;
            while (n < 4 && pos < s.size() && HexDigit(s[pos]) >= 0) {
                cp = cp * 16 + static_cast<uint32_t>(HexDigit(s[pos++]));
                ++n;
            }
            if (n == 0)
                out += 'x';
            else
                AppendUtf8(out, cp);
            break;
        }
        default:
            // Up to three octal digits, the first already in c: \101 is 8 * 8 + 1 = 65, the letter
            // A.
            if (c >= '0' && c <= '7') {
                uint32_t cp = static_cast<uint32_t>(c - '0');
                for (int n = 1; n < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++n)
                    cp = cp * 8 + static_cast<uint32_t>(s[pos++] - '0');
                AppendUtf8(out, cp);
            } else {
                out += c;  // \\ and \" and any other character stand for themselves
            }
        }
    }
    if (pos < s.size())
        ++pos;
    return out;
}

// Adds the ending zero that registry text carries, so sizes reported later include it: "abc" has
// four bytes.
std::vector<uint8_t> StringData(const std::string& s) {
    std::vector<uint8_t> d(s.begin(), s.end());
    d.push_back(0);
    return d;
}

// UTF-16LE bytes (a string value given in hex) to UTF-8 with its zero.
std::vector<uint8_t> Utf16ToUtf8Data(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two bytes make one unit, low byte first; an odd byte at the end is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t u = bytes[i] | (bytes[i + 1] << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t lo = bytes[i + 2] | (bytes[i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of i skips the second half, which would otherwise be
                // written as a character of its own.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    // The value's own terminating zero(s) became zero characters; keep one.
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return StringData(out);
}

// Reads one line of a key: a quoted name or @ for the default value, an equals sign, then the data
// in one of the forms below. Other lines give nullopt, and ReadWineKey passes over them.
std::optional<RegValueData> ParseWineValue(std::string_view line) {
    RegValueData v;
    size_t pos = 0;
    if (line.empty())
        return std::nullopt;
    if (line[0] == '@') {
        // The default value keeps an empty name, which is what RegQueryValueEx looks for when it
        // is given no name.
        pos = 1;
    } else if (line[0] == '"') {
        pos = 1;
        v.name = WineUnescape(line, pos, '"');
    } else {
        return std::nullopt;
    }
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    std::string_view data = Trim(line.substr(pos + 1));
    if (!data.empty() && data[0] == '"') {
        size_t p = 1;
        v.type = REG_SZ;
        v.data = StringData(WineUnescape(data, p, '"'));
        return v;
    }
    // Text of a stated type: str(2):"abc" has type 2 and the data "abc" with its zero.
    if (data.rfind("str(", 0) == 0) {
        const size_t close = data.find("):\"");
        if (close == std::string_view::npos)
            return std::nullopt;
        auto t = ParseDword(data.substr(4, close - 4));
        if (!t)
            return std::nullopt;
        size_t p = close + 3;
        v.type = static_cast<DWORD>(*t);
        v.data = StringData(WineUnescape(data, p, '"'));
        return v;
    }
    if (data.rfind("dword:", 0) == 0) {
        uint32_t d = 0;
        const std::string_view hex = Trim(data.substr(6));
        auto r = std::from_chars(hex.data(), hex.data() + hex.size(), d, 16);
        if (r.ec != std::errc() || hex.empty())
            return std::nullopt;
        v.type = REG_DWORD;
        // Stores the number low byte first, as Windows does in memory: dword:00000102 becomes 02
        // 01 00 00.
        for (int i = 0; i < 4; ++i)
            v.data.push_back(static_cast<uint8_t>(d >> (8 * i)));
        return v;
    }
    if (data.rfind("hex", 0) == 0) {
        size_t colon = data.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        v.type = REG_BINARY;
        // With the colon right after "hex" the data is plain binary; hex(7): carries its type, in
        // hex, between the brackets.
        if (colon > 3) {
            if (data[3] != '(' || data[colon - 1] != ')')
                return std::nullopt;
            uint32_t t = 0;
            auto r = std::from_chars(data.data() + 4, data.data() + colon - 1, t, 16);
            if (r.ec != std::errc())
                return std::nullopt;
            v.type = t;
        }
        std::string_view bytes = data.substr(colon + 1);
        int hi = -1;
        // hi holds the first digit of a pair until the second arrives, so "0a,ff" gives 10 and
        // 255. A single digit left at the end is dropped.
        for (char c : bytes) {
            const int h = HexDigit(c);
            if (h < 0)
                continue;  // commas, blanks and the continuation backslashes
            if (hi < 0) {
                hi = h;
            } else {
                v.data.push_back(static_cast<uint8_t>(hi * 16 + h));
                hi = -1;
            }
        }
        // Text given in hex is UTF-16, so it is converted to the same form that quoted text has,
        // and callers need not tell the two apart.
        if (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ)
            v.data = Utf16ToUtf8Data(v.data);
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<RegValueData>> ReadWineKey(const fs::path& regFile, std::string_view keyPath) {
    std::string text;
    bool exists = false;
    // The result is nullopt when the file or the key is missing, and an empty list when the key is
    // there without values; WineKey relies on the difference to choose its next step.
    if (!ReadWholeFile(regFile, text, exists) || !exists)
        return std::nullopt;
    std::optional<std::vector<RegValueData>> found;
    bool inKey = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Long hex values go on over lines that end with a backslash.
        while (inKey && !line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
               start < text.size()) {
            // Joins the next line without its indent, its line ending and the backslash, and tests
            // the result again, so a value may run over many lines. This is done only inside the
            // wanted key.
            line.pop_back();
            end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            line += std::string(Trim(std::string_view(text).substr(start, end - start)));
            start = end + 1;
        }
        if (!line.empty() && line[0] == '[') {
            if (found)
                break;  // the key's values have all been read
            size_t pos = 1;
            // Key names have doubled backslashes in the file, which the unescaping halves, so
            // keyPath is given with single ones. Anything after the closing bracket is ignored.
            const std::string name = WineUnescape(line, pos, ']');
            inKey = EqualNoCase(name, keyPath);
            if (inKey)
                found.emplace();
            continue;
        }
        if (!inKey)
            continue;
        if (auto v = ParseWineValue(Trim(line)))
            found->push_back(std::move(*v));
    }
    return found;
}

// Turns an absolute path with a drive letter into a path of this system, or gives nullopt for text
// of any other shape. Only the drive has to exist; a path to a file not there yet is still
// translated.
std::optional<std::string> MapWinePath(const fs::path& prefix, std::string_view windowsPath) {
    if (prefix.empty() || windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    const char drive = LowerAscii(windowsPath[0]);
    if (drive < 'a' || drive > 'z')
        return std::nullopt;
    std::string_view rest = windowsPath.substr(2);
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/')
        return std::nullopt;  // "C:name" is relative to that drive's current folder: no fixed place
    std::error_code ec;
    // Each drive is an entry named like "c:" in dosdevices, usually a link; canonical follows it
    // and fails when the prefix has no such drive.
    fs::path cur = fs::canonical(prefix / "dosdevices" / (std::string(1, drive) + ":"), ec);
    if (ec)
        return std::nullopt;
    bool matching = true;
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t next = rest.find_first_of("\\/", pos);
        if (next == std::string_view::npos)
            next = rest.size();
        const std::string part(rest.substr(pos, next - pos));
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        // The exact name is tried first, so the folder is searched only when needed and an exact
        // match wins over one that differs in case.
        if (matching && !fs::exists(cur / part, ec)) {
            // Windows names are found without regard to case; so are they here, as Wine finds them.
            bool hit = false;
            for (fs::directory_iterator it(cur, ec), endIt; !ec && it != endIt; it.increment(ec)) {
                if (EqualNoCase(it->path().filename().string(), part)) {
                    cur = it->path();
                    hit = true;
                    break;
                }
            }
            if (hit)
                continue;
            // Once a part is missing, nothing below it can exist, so the remaining parts are added
            // as written without further searches.
            matching = false;
        }
        cur /= part;
    }
    return cur.string();
}

}  // namespace plat

// ---- Registry-shaped calls ----------------------------------------------------------------------------

namespace plat {

// An open key is a snapshot: values are copied in at opening, so later changes to the files do not
// show. machine tells the two roots apart and passes to keys opened below them; predefined marks
// the roots, which are not on the heap.
struct RegKey {
    bool predefined = false;
    bool machine = false;
    std::string path;
    std::vector<RegValueData> values;
};

namespace {

// The roots have an empty path, so a key opened on one gets the given path alone, and no values,
// so queries on them find nothing.
RegKey g_currentUser{true, false, {}, {}};
RegKey g_localMachine{true, true, {}, {}};

// Outer backslashes of sub are dropped and one is put between two non-empty parts: "Software\A"
// and "\B\" give "Software\A\B".
std::string JoinKey(const std::string& base, std::string_view sub) {
    std::string s = base;
    while (!sub.empty() && sub.front() == '\\')
        sub.remove_prefix(1);
    while (!sub.empty() && sub.back() == '\\')
        sub.remove_suffix(1);
    if (!s.empty() && !sub.empty())
        s += '\\';
    s += sub;
    return s;
}

// The section header holds the full key path with single backslashes. A key missing from the first
// existing store gives nullopt without a look at later stores, and RegOpenKeyEx then turns to the
// Wine prefix.
std::optional<std::vector<RegValueData>> MachineStoreKey(const std::string& path) {
    for (const fs::path& file : GetRegistryPaths().machineFiles) {
        std::error_code ec;
        if (!fs::exists(file, ec))
            continue;
        // The first store that exists is the machine store.
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::optional<std::vector<RegValueData>> found;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string_view t = Trim(line);
            if (!t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos) {
                // The next header ends the wanted section, so the rest of the file is not read.
                if (found)
                    break;
                if (EqualNoCase(Trim(t.substr(1, t.find(']') - 1)), path))
                    found.emplace();
                continue;
            }
            if (!found || t.empty() || t.front() == ';' || t.front() == '#')
                continue;
            const size_t eq = line.find('=');
            if (eq == std::string::npos || Trim(std::string_view(line).substr(0, eq)).empty())
                continue;
            RegValueData v;
            v.name = std::string(Trim(std::string_view(line).substr(0, eq)));
            // The store has no types: every value is handed out as text, numbers included, and the
            // caller has to convert it.
            v.type = REG_SZ;
            v.data = StringData(UnescapeValue(std::string_view(line).substr(eq + 1)));
            found->push_back(std::move(v));
        }
        return found;
    }
    return std::nullopt;
}

std::optional<std::vector<RegValueData>> WineKey(const std::string& path) {
    const fs::path prefix = GetRegistryPaths().winePrefix;
    if (prefix.empty())
        return std::nullopt;
    const fs::path reg = prefix / "system.reg";
    // The first nine characters, "Software\", are swapped for the longer prefix: "Software\A" is
    // looked up as "Software\Wow6432Node\A" and, if that key is missing, under its own name.
    std::optional<std::vector<RegValueData>> values;
    // The games are 32-bit programs: in a 64-bit prefix their keys are in the 32-bit view.
    if (path.size() > 9 && EqualNoCase(std::string_view(path).substr(0, 9), "Software\\"))
        values = ReadWineKey(reg, "Software\\Wow6432Node\\" + path.substr(9));
    if (!values)
        values = ReadWineKey(reg, path);
    if (!values)
        return std::nullopt;
    for (RegValueData& v : *values) {
        if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.data.empty())
            continue;
        // Leaves out the ending zero, which the test for empty data above makes possible, and
        // StringData adds it again. Text that is no drive path keeps its data.
        const std::string text(v.data.begin(), v.data.end() - 1);
        if (auto mapped = MapWinePath(prefix, text))
            v.data = StringData(*mapped);
    }
    return values;
}

}  // namespace
}  // namespace plat

HKEY const HKEY_CURRENT_USER = &plat::g_currentUser;
HKEY const HKEY_LOCAL_MACHINE = &plat::g_localMachine;

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD /*options*/, REGSAM desired, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!key)
        return ERROR_INVALID_HANDLE;
    // Read access only (with or without the choice of 32- or 64-bit view).
    if (desired & ~(KEY_READ | 0x0300u))
        return ERROR_ACCESS_DENIED;
    // The HKEY_CURRENT_USER root opens no keys.
    if (!key->machine)
        return ERROR_FILE_NOT_FOUND;  // the user's profile is read through the application object
    // The path counts from the open key, so opening "B" on a key for "Software\A" looks for
    // "Software\A\B". The new key belongs to the caller until RegCloseKey.
    const std::string path = plat::JoinKey(key->path, subKey ? subKey : "");
    auto values = plat::MachineStoreKey(path);
    if (!values)
        values = plat::WineKey(path);
    if (!values)
        return ERROR_FILE_NOT_FOUND;
    *result = new plat::RegKey{false, true, path, std::move(*values)};
    return ERROR_SUCCESS;
}

// Callers may ask twice: with null data they learn the size, then they pass a buffer of that size.
// A buffer too small gets nothing copied, but size then says how much is needed. The type is
// filled in for all of these.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size) {
    if (!key)
        return ERROR_INVALID_HANDLE;
    const std::string_view wanted = name ? name : "";
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const plat::RegValueData& v) { return plat::EqualNoCase(v.name, wanted); });
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = it->type;
    const DWORD needed = static_cast<DWORD>(it->data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::copy(it->data.begin(), it->data.end(), data);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (!key)
        return ERROR_INVALID_HANDLE;
    // The two roots are static objects, so deleting them would be undefined; closing one simply
    // succeeds. Any other key is freed here and must not be used again.
    if (!key->predefined)
        delete key;
    return ERROR_SUCCESS;
}
