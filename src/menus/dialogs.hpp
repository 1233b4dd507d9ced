// The small dialogs of the front end and of play: the restart confirmation "restartconfirm",
// the intro question "watchintro", the language chooser "languages", the choice among the
// levels under the map cursors "enterlevel_multiple", and the two pages of the mobile
// tutorial "mobile_tuto1" and "mobile_tuto2".
#pragma once

#include "menus/menudata.hpp"
#include "worldmap/map.hpp"

#include <string>
#include <vector>

namespace rg {

inline constexpr const char* RESTART_CONFIRM_MENU = "restartconfirm";
inline constexpr const char* WATCH_INTRO_MENU = "watchintro";
inline constexpr const char* LANGUAGES_MENU = "languages";
inline constexpr const char* LEVEL_CHOICE_MENU = "enterlevel_multiple";
inline constexpr const char* LANGUAGES_GROUP = "LanguageMenu";
inline constexpr const char* LEVEL_CHOICE_GROUP = "MultipleLevels";
inline constexpr const char* RESTART_CONFIRM_GROUP = "RestartConfirm";
inline constexpr const char* WATCH_INTRO_GROUP = "IntroConfirm";
// The two pages of the mobile tutorial, in their order, and their groups.
inline constexpr const char* MOBILE_TUTO_MENUS[] = {"mobile_tuto1", "mobile_tuto2"};
inline constexpr const char* MOBILE_TUTO_GROUPS[] = {"MobileTuto1", "MobileTuto2"};

// A language file of "Data/Languages/": its button id (the file name without ".txt"), its
// code (the id after "lang_") and the name it gives itself.
struct LanguageChoice {
    std::string id, code, name;
    bool operator==(const LanguageChoice&) const = default;
};
// Every language file in the host's order, the language store bound back to the current
// language's file afterwards. Names are lower-cased while letters are drawn as sprites.
std::vector<LanguageChoice> languages();

// The text of a level choice's button: the language text named by the level file (in the
// main pack) or by pack folder, "_" and level file (elsewhere), else the level's own name,
// shown as written (its "$", "#" and "@" plain characters).
std::string levelchoicetext(const EntranceChoice& choice);
// The function id of a level choice's button: its number from 1, a comma and the entrance's
// object id. The id is kept on the button itself (BUTTONNAME) as well, so a press never
// reads it back out of the text.
std::string levelchoiceid(size_t position, const EntranceChoice& choice);

// A cursor brought from another menu that lands on no cell of the grid starts on the first.
void keepcursorin(const CursorGrid& grid);

// What the yes, no, cancel and ok of these dialogs do is the host's: it routes their groups.
struct MenuData;
void dialogs_install(MenuData& data);
void dialogs_register();

} // namespace rg
