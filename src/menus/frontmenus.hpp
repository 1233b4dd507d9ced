// The title menu "main" at the bottom of the front end's stack, and the pause menu "pause"
// opened over a level being played. Both draw their buttons and texts and build their cursor
// grids while drawing; what a press does is the host's.
#pragma once

#include <string>
#include <vector>

namespace rg {

inline constexpr const char* MAIN_MENU = "main";
inline constexpr const char* PAUSE_MENU = "pause";
inline constexpr const char* MAIN_GROUP = "MainMenuButton";
inline constexpr const char* PAUSE_GROUP = "PauseMenu";

// The credits screen that the title menu's "credits" opens: the credits lines rise from
// below the screen (the host moves the letter group "credits") behind a return button.
inline constexpr const char* CREDITS_MENU = "credits";
inline constexpr const char* CREDITS_GROUP = "CreditsButton";
inline constexpr int CREDITS_MAXLINES = 60;

struct MenuData;
// Puts the entries of "main", "pause" and "credits" into the menu tables.
void frontmenus_install(MenuData& data);
// Has them put there now and after every start-up.
void frontmenus_register();

// The credits lines in the current language, top first: the texts "credits_1",
// "credits_2", ... up to the first id that no language file has; "__" is a blank line.
std::vector<std::string> creditslines();
// Writes every credits line below the screen, each where creditstext puts it.
void credits_write();

// The pack that Continue resumes: the stored pack when the stored pack and slot are both set,
// the pack is not the single levels ("levels") and its pack file exists; "" for no Continue.
std::string main_continuepack(const std::string& pack, const std::string& slot);

// What the pause menu's return rule needs to know of the level being played.
struct ReturnContext {
    size_t treedepth = 0;     // levels in the level tree
    bool mainpack = false;    // the pack is the main pack
    std::string level;        // the current level's file
    std::string customreturn; // the level's "customreturn", "" when missing
};
// Whether "pause_returnmap" is enabled: off for a tree of one level or none, on in the main
// pack's "200level", on outside the main pack with a "customreturn", off again outside the
// main pack when it is "_NONE_".
bool pause_returnenabled(const ReturnContext& c);

// A level code of the online level service: nine characters with "-" the fifth.
bool levelcode_wellformed(const std::string& code);

// The pause menu's rows of function ids for a play context (editor INEDITOR): the cursor grid
// it builds, top first.
std::vector<std::string> pause_rows(int ineditor);

} // namespace rg
