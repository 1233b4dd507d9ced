#include "menus/menu.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"

namespace rg {

MenuState g_menu;

namespace {

std::string langfile(const std::string& code) {
    return "Data/Languages/lang_" + code + ".txt";
}

std::string currentlang() {
    std::string code = g_load.generaldata ? g_load.generaldata->strings[LANG] : "";
    return code.empty() ? "en" : code;
}

} // namespace

std::string langtext(const std::string& id, bool caps, bool emptyreturn) {
    const std::string lang = currentlang();
    host_setfile("lang", langfile(lang));
    std::string text = host_read("lang", "texts", id);
    if (text.empty()) {
        host_print(id + " gave an empty langtext string!");
        host_setfile("lang", langfile("en"));
        text = host_read("lang", "texts", id);
        if (text.empty()) text = "not found";
        host_setfile("lang", langfile(lang));
    } else if (text == "$s") {
        text = id;
    } else if (text == "__") {
        text = "";
    }
    const bool customfont = g_load.generaldata4 && g_load.generaldata4->values[CUSTOMFONT] != 0;
    if (!caps && !customfont)
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (emptyreturn && text == "not found") return "";
    return text;
}

ObjectId writetext(const std::string& text, ObjectId owner, double x, double y,
                   const std::string& group, const TextStyle& style) {
    const PaletteColour c = style.colour.value_or(
        find_uicolour("default", "") ? *find_uicolour("default", "") : PaletteColour{0, 3});
    return host_drawtext(text, owner, x, y, group, style.centred, style.layer, c.col, c.row,
                         style.size);
}

} // namespace rg
