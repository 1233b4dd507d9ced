// The list builders of the editor's pickers: packs (`worldlist`), sprites (`spritelist`),
// themes (`themelist`), palettes (`palettelist`), music (`musiclist`) and ambient particles
// (`particleslist`). Each is registered under its name (menudata_setbuilder) so the menus that
// pick these run it from their enter; each draws one page of buttons and builds the cursor grid.
// Shared entries come first, then the current pack's, whose labels end in " (U)".
#pragma once

#include <string>
#include <vector>

namespace rg {

struct MenuData;

// Entries a page of the pack list, of the file lists and of the sprite list.
inline constexpr int WORLDS_PER_PAGE = 16;
inline constexpr int FILES_PER_PAGE = 22;
inline constexpr int SPRITES_PER_PAGE = 80;

void resourcelists_install(MenuData& data);
void resourcelists_register();

// A file list's entry: the button id (file name and where it lies) and its label.
struct ResourceEntry {
    std::string id;
    std::string label;
    bool pack = false;
};

// The three file lists, as one table each.
enum class FileList { Themes, Palettes, Music };
// A shared or pack entry's label, cut as its list says: longer than `longer` bytes keeps
// `keep` bytes and "..."; a pack entry then gets " (U)".
std::string resourcelabel(FileList list, const std::string& text, bool pack);
// The id of a file of a list: the file name and its root marker.
std::string resourceid(FileList list, const std::string& file, bool pack);

// The pack folders the pack chooser offers, from host_dirlist's wrapped names.
std::vector<std::string> editablepacks(const std::vector<std::string>& wrapped,
                                       const std::string& build, const std::string& mainpack);

// The sprite list's sort key of a sprite file name and back: a text's frames sort right after
// the object's.
std::string spritekey(const std::string& file);
std::string spritefile(const std::string& key);

// The particle picker's options: "none", then every ambient kind but the map's own.
std::vector<std::string> particleoptions();

} // namespace rg
