// The custom levels hub "playlevels" and its lists: the single custom levels of
// "Data/Worlds/levels/" ("playlevels_single") and the installed packs ("playlevels_pack"),
// both drawn by list builders of the same names, the hub's slot erase confirmation and the
// confirmations of deleting a single level and forgetting a pack.
#pragma once

#include <string>
#include <vector>

namespace rg {

inline constexpr const char* HUB_MENU = "playlevels";
inline constexpr const char* SINGLE_MENU = "playlevels_single";
inline constexpr const char* CUSTOMPACKS_MENU = "playlevels_pack";
inline constexpr const char* HUB_ERASE_MENU = "playlevels_eraseslot";
inline constexpr const char* SINGLE_DELETE_MENU = "playlevels_single_deleteconfirm";
inline constexpr const char* PACK_DELETE_MENU = "playlevels_pack_deleteconfirm";
inline constexpr const char* HUB_GROUP = "PlayLevels";
inline constexpr const char* LISTS_GROUP = "PlayLevels_pack";
inline constexpr const char* HUB_ERASE_GROUP = "PlayLevelsEraseConfirm";
inline constexpr const char* SINGLE_DELETE_GROUP = "SingleDeleteConfirm";
inline constexpr const char* PACK_DELETE_GROUP = "PackDeleteConfirm";
inline constexpr int SINGLES_PER_PAGE = 8;
inline constexpr int CUSTOMPACKS_PER_PAGE = 8;

// The single levels listed: the ids of the ".l" files of "Data/Worlds/levels/", host order.
std::vector<std::string> singlelevels();

// The marks of a single level in the slot the save store is bound to, with the online marks
// record of its code applied.
struct LevelMarks {
    int won = 0, bonus = 0, converted = 0, end = 0, done = 0;
    bool operator==(const LevelMarks&) const = default;
};
LevelMarks levelmarks(const std::string& levelid, const std::string& code);

// The three lines of a single level's button, shortened, with the code put after the first
// of name, subtitle and author short enough to take it.
struct SingleLines {
    std::string name, author, subtitle;
    bool operator==(const SingleLines&) const = default;
};
SingleLines singlelines(const std::string& name, const std::string& author,
                        const std::string& subtitle, const std::string& code);

// The page the single list opens on for `count` levels: the page of the level left last
// (`previous`, a level id, when the list holds it) or the host's page, within the list.
int singlepage(const std::vector<std::string>& levels, const std::string& previous, int hostpage);

struct MenuData;
void customlevels_install(MenuData& data);
void customlevels_register();

} // namespace rg
