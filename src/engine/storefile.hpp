// Our store file format: a sectioned key and value text file.
//
//   [section]
//   key=value
//
// Any text round-trips: backslash escapes protect "\", control characters (newlines
// included), "=" and "[" "]" in keys and "]" in section names, so no value can add a key or
// a section. Lines that are neither a section nor a key line are ignored when read.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rg {

class StoreDocument {
  public:
    static StoreDocument parse(const std::string& text);
    std::string serialize() const;

    // "" when missing.
    std::string get(const std::string& section, const std::string& key) const;
    bool has(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    void erase(const std::string& section, const std::string& key);
    void erasesection(const std::string& section);
    std::vector<std::string> sections() const;
    // Keys of a section in file order.
    std::vector<std::string> keys(const std::string& section) const;

  private:
    // Entries keep the file's order; the indexes find a key or a section without a search,
    // so that reading a file is linear in its size.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::unordered_map<std::string, size_t> index; // key -> position in entries
    };
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionindex_; // name -> position in sections_
};

// The lines of a store text that hold something and read as neither a section nor a key of
// one (1-based), a NUL anywhere counting as the line it is on: what a write would drop.
std::vector<size_t> store_unreadlines(const std::string& text);

// One line naming a store file with lines that do not read (random bytes, a NUL, a file cut
// short inside a line), or nothing for a whole file: what reads of it is still used.
std::optional<std::string> store_damagenote(const std::string& file, const std::string& text);

// A free name beside a damaged file to keep a copy under: FILE.damaged, FILE.damaged1, ...
std::string damaged_copyname(const std::string& file);

// Writes through a temporary file of its own, created beside the target (never one that is
// already there, so a planted link is not followed), synced, renamed over the target, and
// then syncs the folder. A reader sees the old file or the new one whole, never a mix, and of
// writers racing on one file the last to finish wins. Returns false (and keeps the old file)
// when any step before the rename fails.
bool write_file_atomic(const std::string& path, const std::string& content);

// Test hook: the next atomic write stops after this many bytes, as a crash would.
void set_write_fault_after(long bytes);
// Test hook: the next atomic write tries these temporary paths before names of its own.
void set_write_temp_names(std::vector<std::string> paths);

// Far above any level, map, store, catalogue or script the game reads; a bigger file is
// refused rather than read into memory.
inline constexpr long MAX_INPUT_FILE_BYTES = 16L << 20;

enum class ReadStatus { Ok, Missing, Refused };

// The one reader of the game's text files: the whole text of a regular file of at most
// MAX_INPUT_FILE_BYTES, with CRLF line ends read as LF. Missing when there is no such file;
// Refused for a directory, anything else that is not a regular file (a device, a pipe), a
// file over the limit and a failed read. Unless Ok, error holds one line "PATH: what is
// wrong".
ReadStatus read_file(const std::string& path, std::string& out, std::string& error);
// The same, for callers to whom any failure is absence.
bool read_file(const std::string& path, std::string& out);

} // namespace rg
