/*
 * Turns sectioned key and value text into a StoreDocument and back, and reads and writes whole
 * files on disk. Parsing splits each line with is_section_line and find_separator and decodes it
 * with unescape; serialize goes the other way through escape, so both sides must agree on which
 * characters are special. In memory, each vector that keeps file order is paired with an index of
 * positions, and the two change together. On disk, a write fills a temporary file and renames it
 * over the target, while a read checks the file's kind and size before taking its text.
 */
#include "engine/storefile.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace rg {

namespace {

// Below zero means disarmed; write_file_atomic puts -1 back as it takes the value, so one setting
// stops one write.
std::atomic<long> write_fault_after{-1};
std::mutex temp_names_mutex;
std::vector<std::string> temp_names; // test hook

enum class Part { Section, Key, Value };

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, fall below
// 0x20 and be escaped. A value may hold plain "=" and brackets, since its line is split at the
// first bare "=" before it.
bool needs_escape(char c, Part part) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\') return true;
    if (part == Part::Section) return c == ']' || c == '[';
    // A key such as [a] is written \[a\], so its line cannot be taken for a section.
    if (part == Part::Key) return c == '=' || c == '[' || c == ']';
    return false;
}

std::string escape(const std::string& s, Part part) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (!needs_escape(c, part)) {
            out += c;
            continue;
        }
        out += '\\';
        switch (c) {
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        case '\\':
        case '=':
        case '[':
        case ']':
            out += c;
            break;
        // Other control characters become two hex digits: 0x1b gives 27 >> 4 = 1 and 27 & 15 = 11,
        // written \x1b.
        default: {
            auto u = static_cast<unsigned char>(c);
            out += 'x';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
        }
    }
    return out;
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes s[from, to); an unknown or cut escape keeps its characters as they stand.
std::string unescape(const std::string& s, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        char c = s[i];
        if (c != '\\' || i + 1 >= to) {
            out += c;
            continue;
        }
        char n = s[++i];
        switch (n) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
            // The bound is the end of the range, not of s, so a key cannot borrow digits from
            // beyond its separator. With both digits there, \x41 gives 4 * 16 + 1 = 65, the letter
            // A.
            if (i + 2 < to && hexval(s[i + 1]) >= 0 && hexval(s[i + 2]) >= 0) {
                out += static_cast<char>(hexval(s[i + 1]) * 16 + hexval(s[i + 2]));
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        default:
            out += n;
        }
    }
    return out;
}

// Position of the first '=' not escaped by a backslash, or npos.
size_t find_separator(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            // Steps over the escaped character as well: in a\=b=c the sign at 2 is passed and 4 is
            // returned.
            ++i;
            continue;
        }
        if (line[i] == '=') return i;
    }
    return std::string::npos;
}

// "[name]" whose only unescaped "]" is the last character.
bool is_section_line(const std::string& line) {
    if (line.size() < 2 || line.front() != '[') return false;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
            continue;
        }
        // The first bare bracket decides: [a] is a section, but [a]b is not, as its bracket sits
        // at 2 and the last character at 3.
        if (line[i] == ']') return i == line.size() - 1;
    }
    return false;
}

} // namespace

// Lines that cannot be placed are skipped, so damaged text yields a smaller document and not an
// error. A key line before the first section is dropped, because it has nowhere to go.
StoreDocument StoreDocument::parse(const std::string& text) {
    StoreDocument doc;
    std::string current;
    bool insection = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // A bare CR here belongs to the line end, since escape writes one inside a value as \r.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (is_section_line(line)) {
            current = unescape(line, 1, line.size() - 1);
            insection = true;
            if (!doc.find(current)) {
                doc.sectionindex_.emplace(current, doc.sections_.size());
                doc.sections_.push_back({current, {}, {}});
            }
            continue;
        }
        size_t sep = find_separator(line);
        if (!insection || sep == std::string::npos) continue;
        // Going through set gives a repeated key its last value at its first position.
        doc.set(current, unescape(line, 0, sep), unescape(line, sep + 1, line.size()));
    }
    return doc;
}

// A section without entries still gets its header line, so it survives being written and parsed
// again.
std::string StoreDocument::serialize() const {
    std::ostringstream out;
    for (const auto& sec : sections_) {
        out << '[' << escape(sec.name, Part::Section) << "]\n";
        for (const auto& [k, v] : sec.entries)
            out << escape(k, Part::Key) << '=' << escape(v, Part::Value) << '\n';
    }
    return out.str();
}

// The pointer leads into sections_, so adding or erasing a section can make it invalid; use it
// before either happens.
StoreDocument::Section* StoreDocument::find(const std::string& name) {
    const auto it = sectionindex_.find(name);
    return it == sectionindex_.end() ? nullptr : &sections_[it->second];
}

const StoreDocument::Section* StoreDocument::find(const std::string& name) const {
    const auto it = sectionindex_.find(name);
    return it == sectionindex_.end() ? nullptr : &sections_[it->second];
}

std::string StoreDocument::get(const std::string& section, const std::string& key) const {
    if (const Section* s = find(section))
        if (const auto it = s->index.find(key); it != s->index.end())
            return s->entries[it->second].second;
    return "";
}

bool StoreDocument::has(const std::string& section, const std::string& key) const {
    const Section* s = find(section);
    return s && s->index.contains(key);
}

void StoreDocument::set(const std::string& section, const std::string& key,
                        const std::string& value) {
    Section* s = find(section);
    if (!s) {
        sectionindex_.emplace(section, sections_.size());
        sections_.push_back({section, {}, {}});
        s = &sections_.back();
    }
    // One lookup serves both cases: try_emplace adds the key with the position its entry is about
    // to get, or leaves the old position alone and returns it. A known key thus keeps its place
    // when its value changes.
    const auto [it, fresh] = s->index.try_emplace(key, s->entries.size());
    if (!fresh) {
        s->entries[it->second].second = value;
        return;
    }
    s->entries.emplace_back(key, value);
}

void StoreDocument::erase(const std::string& section, const std::string& key) {
    Section* s = find(section);
    if (!s) return;
    const auto it = s->index.find(key);
    if (it == s->index.end()) return;
    const size_t at = it->second;
    s->index.erase(it);
    s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(at));
    // Entries behind the gap moved up by one, so their positions must follow: after erasing 1 of
    // 0, 1 and 2, the key at 2 is now at 1. This walks the whole index, so the cost grows with the
    // section.
    for (auto& [k, pos] : s->index)
        if (pos > at) --pos;
}

void StoreDocument::erasesection(const std::string& section) {
    const auto it = sectionindex_.find(section);
    if (it == sectionindex_.end()) return;
    const size_t at = it->second;
    sectionindex_.erase(it);
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [name, pos] : sectionindex_)
        if (pos > at) --pos;
}

std::vector<std::string> StoreDocument::sections() const {
    std::vector<std::string> out;
    for (const auto& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> StoreDocument::keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            out.push_back(e.first);
    return out;
}

// Follows the rules of parse without building a document, so a change to one belongs in the other
// too. For the four lines a=1, [s], b=2 and junk it returns 1 and 4: the first has no section yet
// and the last no separator.
std::vector<size_t> store_unreadlines(const std::string& text) {
    std::vector<size_t> out;
    bool insection = false;
    size_t pos = 0, number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (is_section_line(line)) {
            insection = true;
            if (line.find('\0') == std::string::npos) continue;
        } else if (insection && find_separator(line) != std::string::npos &&
                   line.find('\0') == std::string::npos) {
            continue;
        }
        out.push_back(number);
    }
    return out;
}

std::optional<std::string> store_damagenote(const std::string& file, const std::string& text) {
    const std::vector<size_t> bad = store_unreadlines(text);
    if (bad.empty()) return std::nullopt;
    return file + " has " + std::to_string(bad.size()) +
           " lines that do not read (the first: line " + std::to_string(bad.front()) +
           "); what reads of it is used";
}

std::string damaged_copyname(const std::string& file) {
    std::error_code ec;
    std::string name = file + ".damaged";
    for (int i = 1; std::filesystem::exists(name, ec) && i < 1000; ++i)
        name = file + ".damaged" + std::to_string(i);
    return name;
}

namespace {

// A name no other writer picks, in this process or another: the process, a count and random
// bits, so that nobody can plant something at it beforehand either.
std::string temp_candidate(const std::string& path) {
    static std::atomic<unsigned long> count{0};
    thread_local std::mt19937_64 gen{std::random_device{}()};
    // The longest suffix just fits: 1 + 20 + 1 + 20 + 1 + 16 + 4 = 63 characters, and the closing
    // NUL makes 64.
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%lu-%016llx.tmp", static_cast<long>(::getpid()),
                  count++, static_cast<unsigned long long>(gen()));
    return path + suffix;
}

// Creates a temporary file beside path that did not exist before (O_EXCL refuses whatever is
// at the name, a link included); -1 when none could be made.
int create_temp(const std::string& path, std::string& tmp) {
    std::vector<std::string> planned;
    {
        std::lock_guard<std::mutex> lock(temp_names_mutex);
        // Swapping empties the shared list, so the hook's names serve one write, and the lock is
        // gone before a file is opened.
        planned.swap(temp_names);
    }
    for (size_t attempt = 0; attempt < planned.size() + 100; ++attempt) {
        tmp = attempt < planned.size() ? planned[attempt] : temp_candidate(path);
        const int fd =
            ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        // A taken name is worth another try; other errors, such as an absent folder, would meet
        // the next name as well.
        if (errno != EEXIST && errno != ELOOP) return -1;
    }
    return -1;
}

bool write_all(int fd, const char* data, size_t len) {
    while (len > 0) {
        // One call may take just part of the data, so the loop moves on by n. An interrupted call
        // is repeated, but zero counts as failure, or the loop could spin for ever.
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename in the folder of path survive a power cut.
void sync_folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename already stands; a failure here only leaves its durability to the system.
    [[maybe_unused]] const int synced = ::fsync(fd);
    ::close(fd);
}

// Windows line ends read as plain ones; a lone CR stays.
void crlf_to_lf(std::string& s) {
    // Packs in place: w cannot overtake r, so no character is overwritten before it is read. The
    // six characters a CR LF b CR c become five.
    size_t w = 0;
    for (size_t r = 0; r < s.size(); ++r)
        if (s[r] != '\r' || r + 1 >= s.size() || s[r + 1] != '\n') s[w++] = s[r];
    s.resize(w);
}

ReadStatus refuse(const std::string& path, const std::string& why, std::string& error) {
    error = path + ": " + why;
    return ReadStatus::Refused;
}

std::string too_large() {
    return "is larger than " + std::to_string(MAX_INPUT_FILE_BYTES >> 20) + " MiB";
}

// Why a file of this kind is not read, or "" for a regular file within the limit.
std::string unreadable_kind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    if (st.st_size > MAX_INPUT_FILE_BYTES) return too_large();
    return "";
}

} // namespace

// uncalled: a test hook that stops a write as a crash would.
void set_write_fault_after(long bytes) {
    write_fault_after = bytes;
}

// uncalled: a test hook that names the temporary files a write tries.
void set_write_temp_names(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(temp_names_mutex);
    temp_names = std::move(paths);
}

// The order is the guarantee: the data is synced before the rename, so the name cannot come to
// stand for content that has not reached the disk.
bool write_file_atomic(const std::string& path, const std::string& content) {
    std::string tmp;
    const int fd = create_temp(path, tmp);
    if (fd < 0) return false;
    size_t len = content.size();
    // Taken once the temporary file exists, so a failed create leaves the hook armed. With 3 set
    // and 10 bytes to write, 3 reach the file.
    const long fault_after = write_fault_after.exchange(-1);
    const bool fault = fault_after >= 0;
    if (fault && static_cast<size_t>(fault_after) < len) len = static_cast<size_t>(fault_after);
    bool ok = write_all(fd, content.data(), len);
    // The call stands left of && so that it runs even after a failed write; close likewise, or the
    // descriptor would leak.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Comes before the cleanup, so the temporary file stays behind as after a real crash, even
    // when all bytes were written.
    if (fault) return false; // the "crash": the rename never happens
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    sync_folder(path);
    return true;
}

ReadStatus read_file(const std::string& path, std::string& out, std::string& error) {
    // Looked at before it is opened, so that a device or a pipe is never opened at all; and
    // again once open, in case the name changed in between. The open does not wait for a
    // pipe's writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            error = path + ": no such file";
            return ReadStatus::Missing;
        }
        return refuse(path, std::error_code(err, std::generic_category()).message(), error);
    }
    if (std::string why = unreadable_kind(st); !why.empty()) return refuse(path, why, error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(path, std::error_code(errno, std::generic_category()).message(), error);
    // From here on a non-empty why means failure. It ends the loop and leads to the one close,
    // where an early return would leak the descriptor.
    std::string why;
    if (::fstat(fd, &st) != 0) why = std::error_code(errno, std::generic_category()).message();
    if (why.empty()) why = unreadable_kind(st);
    std::string text;
    char buf[65536];
    while (why.empty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::error_code(errno, std::generic_category()).message();
        if (n <= 0) break;
        // The file may grow while it is read; the limit holds for what is read.
        if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(MAX_INPUT_FILE_BYTES))
            why = too_large();
        else
            text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!why.empty()) return refuse(path, why, error);
    crlf_to_lf(text);
    // The caller's text changes here and no earlier, so a refused read leaves it as it was.
    out = std::move(text);
    return ReadStatus::Ok;
}

bool read_file(const std::string& path, std::string& out) {
    std::string error;
    return read_file(path, out, error) == ReadStatus::Ok;
}

} // namespace rg
