/*
 * Composes caption strings from level data, language files and settings, and hands them to
 * writetext. Names are looked up in order of preference, with a fallback when a lookup comes back
 * empty. The host reads through named file handles, so a handle must be pointed at its file before
 * a read, and the "world" handle is pointed back at the map after it is borrowed. Positions are
 * computed in pixels from the tile and screen size at each call.
 */
#include "menus/captions.hpp"

#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <algorithm>

namespace rg {

namespace {

std::string gdstring(int slot) {
    return g_load.generaldata ? g_load.generaldata->strings[slot] : "";
}

// The size test comes first, because the subtraction would wrap around for a text shorter than the
// tail.
bool endswith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string translatedlevelname(const std::string& level) {
    const std::string lang = currentlanguage();
    if (level.size() < 5 || !endswith(level, "level") || lang == "en") return "";
    const std::string world = gdstring(WORLD);
    // "12level" keeps its name as the key in the base world, while in a world "abc" the key is
    // "abc_12level".
    const std::string id = world == gdstring(BASEWORLD) ? level : world + "_" + level;
    host_setfile("lang", langfile(lang));
    return host_read("lang", "texts", id);
}

WriteResult displaylevelname(const std::optional<std::string>& name, const std::string& level,
                             int layer, const std::string& group, std::optional<double> x_,
                             std::optional<double> y_, bool absolute, const std::string& prefix,
                             const std::string& suffix) {
    const double tile = g_load.f_tilesize;
    double x = x_.value_or(tile * 0.5), y = y_.value_or(tile * 0.5);
    // Edition "m" shifts given positions as well as the default ones.
    if (currentedition() == "m") {
        x += 0.8 * tile;
        y += 1.5 * tile;
    }
    // Keeps the text at least half a tile from the top: at a tile of 24, a y of -10 becomes 12.
    y = std::max(y, tile * 0.5);
    // An absent name falls back to LEVELNAME, but a name given as "" stays empty.
    std::string text = prefix + name.value_or(gdstring(LEVELNAME));
    if (!suffix.empty()) text += " " + suffix;
    if (const std::string translated = translatedlevelname(level); !translated.empty())
        text = prefix + translated;
    host_letterclear(group);
    return writetext(text, -1, x, y, group, x_.has_value(), layer, absolute, std::nullopt, 0, 0,
                     false, true);
}

// uncalled: the start-up credit lines; our start shows the title menu at once.
void introlangtext() {
    const double tile = g_load.f_tilesize;
    const double x = g_load.screenw / 2.0, h = g_load.screenh / 2.0;
    // The lines share the horizontal centre and the group, so each call gives just a text id and a
    // height.
    const auto line = [&](const std::string& id, double y) {
        writetext(langtext(id), 0, x, y, "IntroText", true, 2);
    };
    line("intro_zelk", h + 3.2 * tile);
    line("intro_korvo", g_load.screenh - 0.8 * tile);
    if (currentlanguage() == "de") {
        line("intro_charity_de_1", h - 1.5 * tile);
        // The second German line takes the height of the single line used for other languages, and
        // the first goes one tile above it.
        line("intro_charity_de_2", h - 0.5 * tile);
    } else {
        line("intro_charity", h - 0.5 * tile);
    }
}

void creditstext(const std::string& text, int id) {
    const double x = g_load.screenw / 2.0;
    const double y = g_load.screenh + 2 * g_load.f_tilesize + id * 48.0;
    const std::string shown = customfont_on() ? text : lowerletters(text);
    writetext(shown, 0, x, y, "credits", true, 3, true, std::nullopt, 1);
}

std::string shortenname(const std::string& name, size_t cutoff) {
    // A cutoff under 4 would leave no byte beside the three dots, so such names are returned
    // whole.
    if (name.size() <= cutoff || cutoff < 4) return name;
    // For "green cave north" and a cutoff of 12 this is 9; the search back from there finds the
    // space at byte 6 and gives "green...". A space at byte 1 is not considered, as cutting there
    // would leave only the dots.
    const size_t last = cutoff - 3; // the last byte a cut may keep (1-based)
    // The last space at a 1-based byte position 2..last; the name is cut before it.
    for (size_t p = last; p >= 2; --p)
        if (name[p - 1] == ' ') return name.substr(0, p - 1) + "...";
    return cuttext(name, last, "...");
}

void continuetext(ObjectId unitid, ObjectId iconid) {
    const ObjectRecord* button = getobject(unitid);
    if (!button) return;
    const std::string pack = button->strings[1];
    // The button stores the slot from 0 and the label counts from 1, so a stored 0 reads the
    // settings key "0" but shows as slot 1.
    const int slot = static_cast<int>(button->values[2]) + 1;
    std::string name = langtext("world_" + pack, true, true);
    // The pack folder becomes part of a path only once it is one safe name.
    if (name.empty() && is_safe_name(pack)) {
        host_setfile("world", "Data/Worlds/" + pack + "/world_data.txt");
        name = host_read("world", "general", "name");
        // Points the shared "world" handle back at the map, or later reads through it would come
        // from the pack's data.
        host_setfile("world", "Data/map0.m");
    }
    const ObjectRecord* icon = getobject(iconid);
    const bool noicon = !icon || icon->values[1] == 0;
    // Without an icon the text is placed 24 pixels further left and may be four bytes longer.
    const size_t cutoff = noicon ? 25 : 21;
    const double xoff = noicon ? 140 : 164;
    name = shortenname(name, cutoff);
    // Pack and slot names can be typed text, so literaltext keeps their characters from being read
    // as codes.
    if (!name.empty())
        writetext(literaltext(name), unitid, xoff, -12, "ContinueText", true, 2, true, std::nullopt,
                  0, 0, false, true);
    // The pack "levels" gets its name alone, without a slot line.
    if (pack == "levels") return;
    std::string slotname = host_read("settings", "slotnames", std::to_string(slot - 1));
    if (slotname.empty()) slotname = langtext("slot") + " " + std::to_string(slot);
    writetext(literaltext(slotname), unitid, xoff, 12, "ContinueText", true, 2, true,
              PaletteColour{4, 4}, 0, 0, false, true);
}

} // namespace rg
