// The level-pack file "world_data.txt" of a pack folder under "Data/Worlds/", read through
// the "world" store, and what the pack screens make of it and of a slot's save: the pack's
// display name, whether it is official, its totals in a slot, whether it is fully collected,
// and its own completion icons.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rg {

// A maximum the pack file leaves out (or gives as no number) asks for this many.
inline constexpr int PACK_MAX_MISSING = 9999;
// The author of the official packs (lower case; the file may give it in any case).
inline constexpr const char* OFFICIAL_AUTHOR = "tarvoni";
// The folder of the single custom levels, never a pack.
inline constexpr const char* SINGLE_LEVELS = "levels";

// One of the pack's own completion icons: number j (from 1), the save key that earns it and
// its image file inside the pack folder.
struct PackIcon {
    int index = 0;
    std::string flag, file;
    bool operator==(const PackIcon&) const = default;
};

struct PackFile {
    bool present = false; // the file exists and was read
    std::string name, author, firstlevel, start;
    int prize_max = PACK_MAX_MISSING, clear_max = PACK_MAX_MISSING, bonus_max = PACK_MAX_MISSING;
    int themecount = 0, levelid = 0, rolling_levelid = 0;
    std::vector<PackIcon> icons; // the entries 1..count with both a flag and a file
};

// A whole number as the pack file and the saves write it; none for a value that is missing
// or no number.
std::optional<int> wholenumber(const std::string& text);

// "Data/Worlds/" + folder + "/world_data.txt".
std::string worlddatapath(const std::string& folder);
// Binds the world store to the folder's pack file and reads it. A folder name that cannot
// be a path part binds nothing and reads as a missing file. A missing file, and values that
// are no numbers, give one line in the log each time the file is read.
PackFile readpackfile(const std::string& folder);

// The name the pack screens show: the language text "world_" + folder (lower case) when a
// language has it, else the file's name, else the text "world_unknown". Not shortened.
std::string packdisplayname(const std::string& folder, const PackFile& file);
// Whether the pack's author is the official one, in any case.
bool packofficial(const PackFile& file);

// A pack's totals in the slot whose file the save store is bound to; missing or non-numeric
// values read as 0.
struct PackTotals {
    int prizes = 0, clears = 0, bonus = 0;
    int time = 0; // seconds played
    bool end = false, done = false;
    bool operator==(const PackTotals&) const = default;
};
PackTotals readpacktotals(const std::string& folder);
bool packcollected(const PackTotals& totals, const PackFile& file);
// The pack's own icons earned in the bound slot: those whose flag key holds 1 in the save
// section named like the folder.
std::vector<PackIcon> earnedpackicons(const std::string& folder, const PackFile& file);

// The glyphs of the progress line for time, prizes and clears, by font.
struct ProgressGlyphs {
    std::string time, prize, clear;
};
ProgressGlyphs progressglyphs(bool customfont);
// "H:MM" of a time in seconds (hours without leading zeros).
std::string playedtime(int seconds);
// The long progress line: time, prizes and clears, and with `withbonus` a "(+N)" for a bonus
// above 0.
std::string progressline(const PackTotals& totals, bool withbonus, bool customfont);
// The short line of the "m" edition's slot buttons: prizes and clears only.
std::string progressline_short(const PackTotals& totals, bool customfont);

} // namespace rg
