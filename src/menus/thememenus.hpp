// The theme menus over the editor menu: the three actions (`themes`), the lists of themes to
// load and to delete (filled by the `themelist` builder), the yes/no confirmations (each opens
// with the cursor on "no", and Escape answers "no") and the preview mode `themeselect`; and
// what their presses do. A theme is saved into the current pack's "Themes/" folder under a
// free number, loaded from the game's or the pack's themes, and deleted from the pack only.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>

namespace rg {

struct MenuData;

inline constexpr const char* THEMES_MENU = "themes";
inline constexpr const char* THEMES_GROUP = "ThemeEditor";
inline constexpr const char* THEMELOAD_GROUP = "ThemeLoad";
inline constexpr const char* THEMELOADCONFIRM_GROUP = "ThemeLoadConfirm";
inline constexpr const char* THEMELOADNEW_GROUP = "ThemeLoadConfirmNew";
inline constexpr const char* THEMEDELETE_GROUP = "ThemeDelete";
// The delete and overwrite confirmations: a group of their own, so their presses never reach
// the save slots' erase confirmation.
inline constexpr const char* THEMECONFIRM_GROUP = "ThemeEraseConfirm";
inline constexpr const char* THEMEBUTTON_GROUP = "ThemeButton";
// Longest theme name, in bytes.
inline constexpr size_t THEME_NAME_LIMIT = 16;

void thememenus_install(MenuData& data);
void thememenus_register();

// A theme list button's id as the file it stands for: the game path of a shared (",1") or a
// pack (",0") theme, and the file name; none for an id of another form or an unsafe name.
struct ThemeFile {
    std::string path;
    std::string file;
    bool pack = false;
};
std::optional<ThemeFile> themefile(const std::string& id);

// The theme name typed for a new theme: as typed (themes keep every character), cut to the
// limit; an empty name becomes "EMPTY".
std::string themename(const std::string& typed);

// Saves the level as a theme of the current pack: over the pack's theme of the same name when
// there is one, else into a free number. False when nothing was written.
bool savetheme(const std::string& name);

bool themepress(const std::string& func, const std::string& group, ObjectId button);

} // namespace rg
