// Pack choice and save slots: the pack chooser "start_new" (and "m_levelpacks" of the "m"
// edition), the slot chooser "slots", the slot eraser "slots_erase" with its confirmation
// "eraseconfirm", and the slot chooser of the custom levels "slots_playlevels". They read the
// pack files and the slots' saves and write nothing; what a press does is the host's.
#pragma once

#include "host/object.hpp"
#include "menus/packfile.hpp"

#include <string>
#include <vector>

namespace rg {

inline constexpr const char* PACKS_MENU = "start_new";
inline constexpr const char* PACKS_MENU_M = "m_levelpacks";
inline constexpr const char* SLOTS_MENU = "slots";
inline constexpr const char* SLOTS_ERASE_MENU = "slots_erase";
inline constexpr const char* ERASE_CONFIRM_MENU = "eraseconfirm";
inline constexpr const char* SLOTS_PLAY_MENU = "slots_playlevels";
inline constexpr const char* PACKS_GROUP = "NewStartMenu";
inline constexpr const char* SLOTS_GROUP = "SlotMenu";
inline constexpr const char* SLOTS_ERASE_GROUP = "SlotEraseMenu";
inline constexpr const char* ERASE_CONFIRM_GROUP = "EraseConfirm";
inline constexpr const char* SLOTS_PLAY_GROUP = "PlayLevelSlotMenu";
inline constexpr int PACKS_PER_PAGE = 3;

// Which screen a pack list is for: they drop and put in front different folders.
enum class PackListKind { Start, Mobile, Custom };
// The pack folders of a screen from the host's wrapped folder names, in the host's order:
// the single levels, the main pack (`mainpack`) and its "m" twin (`mainpack` + "_m") and the
// debug pack dropped as the screen asks (each only at its first match), the screen's main
// pack put in front whether or not its folder exists. A name that cannot be a path part is
// skipped with one line in the log.
std::vector<std::string> packlist(const std::vector<std::string>& wrapped, PackListKind kind,
                                  const std::string& mainpack, const std::string& edition);
// The same over "Data/Worlds/*" for the current main pack and edition.
std::vector<std::string> listedpacks(PackListKind kind);

// The current slot (generaldata2 SAVESLOT, 0..2).
int currentslot();
// A slot as the pack chooser and the custom levels hub name it: the player's name for it, or
// the text "slot" and its number from 1.
std::string slotname(int slot);
// The text of a desktop slot button: "slot" and the number while nothing is won, else the
// progress line; a bonus, END and ALL IS DONE leave room for their marks.
std::string slottext(int slot, const PackTotals& totals, bool customfont);
// A pack or slot name cut to `limit` bytes: longer ones keep limit - 3 bytes and "...".
std::string cutname(const std::string& name, size_t limit);

// A completion icon of a kind (see the pack screens) at (x, y) pixels in a menu's group.
ObjectId completionicon(const std::string& group, double x, double y, int kind, int frame = 0);

// What a pack list page draws: one pack button per pack with its lines and icons.
struct PackButtonLayout {
    double width = 24, height = 3; // tiles
    size_t namelimit = 38;
    bool authorforofficial = false; // draw the author line of official packs too
    bool packicons = false;         // the pack's own completion icons
};
// Draws the button of a listed pack at (x, y) pixels; `position` counts the page's packs from
// 1; `iconframe` counts the page's own pack icons and is advanced by the ones drawn.
void drawpackbutton(const std::string& menu, const std::string& group, const std::string& folder,
                    int position, double x, double y, const PackButtonLayout& layout,
                    int& iconframe);
// The function id of a pack button: its position on the page, a comma and the folder. The
// folder is kept on the button itself (BUTTONNAME) too: a folder may hold a comma.
std::string packbuttonid(int position, const std::string& folder);

struct MenuData;
void packmenus_install(MenuData& data);
void packmenus_register();

} // namespace rg
