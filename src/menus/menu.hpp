// The menu stack and the text services the rest of the game writes through.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

struct MenuState {
    std::vector<std::string> menu; // open menus, the top menu first
};
extern MenuState g_menu;

// The text of an id in the current language ("Data/Languages/lang_" + LANG + ".txt", section
// "texts"), else in English, else "not found" ("" when emptyreturn). "$s" gives the id and
// "__" gives "". Without caps the text is lower-cased unless the custom font is on.
std::string langtext(const std::string& id, bool caps = true, bool emptyreturn = false);

struct TextStyle {
    bool centred = false;
    int layer = 2;
    bool absolute = true;
    std::optional<PaletteColour> colour; // the `default` UI colour when absent
    int size = 0;                        // letter size 0, 2, 3 or 4
};

// Draws a line of text as one text object tagged with the group, so the group's owner can
// remove it with its other parts. Returns the text object's id.
ObjectId writetext(const std::string& text, ObjectId owner, double x, double y,
                   const std::string& group, const TextStyle& style = {});

} // namespace rg
