// LEVEL IS X: the level being played turns into objects on its parent map. The conversion is
// kept in the save file under the parent map, so every later visit converts the entrance
// again, and LEVEL IS REVERT inside the converted level removes the record.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rg {

// The conversion waiting to be shown: the level file and the target names (the single
// target "revert" for a revert).
struct PendingLevelConversion {
    std::string level;
    std::vector<std::string> targets;
};

struct LevelConversionState {
    // Empty when the level was left from the editor, or when nothing was converted yet.
    std::optional<PendingLevelConversion> level_to_convert;
};
extern LevelConversionState g_levelconversion;

// A level's record is reached through its file name and this separator, never through a
// prefix of the name alone, so "level1" never stands for "level10".
inline constexpr char RECORD_SEPARATOR = ',';

// The save section that holds the records of a map, and the section listing those sections.
// The most LEVEL IS X records one map or pack keeps in a save.
inline constexpr int MAX_CONVERSION_RECORDS = 1000;
// The number of records of a map's section, -1 when the count is damaged (one log line).
int levelconversion_count(const std::string& section);
std::string convertsection(const std::string& world, const std::string& map);
std::string convertlistsection(const std::string& world);

// A record as stored: the file name, a comma, then every target followed by a comma.
std::string levelconversionrecord(const std::string& level,
                                  const std::vector<std::string>& targets);
// Whether a record (or a list entry) belongs to the level: its file name followed by the
// separator.
bool recordoflevel(const std::string& record, const std::string& level);
// The level file and the targets of a stored record; nullopt for text that is no record.
std::optional<PendingLevelConversion> parselevelconversionrecord(const std::string& record);

// The end of a turn, right after conversion with level conversions on.
void dolevelconversions();
// At a map load, once per stored record of that map.
void handleconvertedlevels(const std::string& level, const std::vector<std::string>& mats);
// Converts the entrances of the pending level on the current map, without undo lines.
void convertlevel();

} // namespace rg
