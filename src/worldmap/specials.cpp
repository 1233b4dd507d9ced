/*
 * Carries out the special objects of a level and answers small questions about signs, gates and
 * room size. handlespecial picks a helper by type: some create icons or decorations, while the
 * level and sign helpers write onto units already standing on the special's cell, so those units
 * must exist first. Control icons remember their cell and action, which lets
 * rewritecontrolcaptions write the captions again later. Positions depend on the TILEMULT zoom
 * that specialroomscale sets, so the zoom has to be settled before anything is placed.
 */
#include "worldmap/specials.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapload.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace rg {

namespace {

// Fields count from 1. Number 0 or one past the end gives an empty string, so with three fields,
// asking for the fourth is allowed. The result is a reference into the list, so the list must
// outlive it.
const std::string& field(const std::vector<std::string>& fields, size_t n) {
    static const std::string none;
    return n >= 1 && n <= fields.size() ? fields[n - 1] : none;
}

// A missing field or one that is no number counts as 0.
double fieldnumber(const std::vector<std::string>& fields, size_t n) {
    return parsenumber(field(fields, n)).value_or(0);
}

std::string pack() {
    return g_load.generaldata->strings[WORLD];
}

// The group of the level's control icons and of their captions.
constexpr const char* CAPTION_GROUP = "InGame";

// "down" and "down2" are left out on purpose of this list: they carry the caption for the whole
// movement group, while the six names here get none.
bool isdirection(const std::string& n) {
    static const std::array<const char*, 6> dirs{"right", "left", "up", "right2", "left2", "up2"};
    return std::any_of(dirs.begin(), dirs.end(), [&](const char* d) { return n == d; });
}

// The movement actions are captioned by their pad name.
std::string captionname(const std::string& n) {
    if (n == "down") return "move";
    if (n == "down2") return "move2";
    return n;
}

double rowspacing() {
    const double mult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    // One zoomed tile plus 2 pixels: tile size 24 at zoom 2 gives 50, which puts the caption just
    // below its icon.
    return g_load.tilesize * mult + 2;
}

void writecaption(const std::string& action, double x, double y) {
    TextStyle style;
    style.centred = true;
    style.layer = 1;
    style.absolute = true;
    writetext(langtext(captionname(action)), 0, x, y + rowspacing(), CAPTION_GROUP, style);
}

// An in-level icon of the key or button bound to an action, standing on a cell.
ObjectId makecontrolicon(const std::string& action, bool gamepad, double x, double y, int cx,
                         int cy) {
    const ObjectId id = host_specialcreate("ControlIcon");
    ObjectRecord* r = getobject(id);
    if (!r) return 0;
    r->strings[BUTTONFUNC] = host_read("settings", gamepad ? "gamepad" : "keyboard", action);
    // rewritecontrolcaptions finds the icons again through this group.
    r->strings[BUTTONID] = CAPTION_GROUP;
    r->strings[BUTTONNAME] = action;
    // The cell is kept as well as the pixel position, so that rewritecontrolicontext can work out
    // the caption's place from it.
    r->values[MISC_A] = cx;
    r->values[MISC_B] = cy;
    r->x = x;
    r->y = y;
    r->layer = 1;
    return id;
}

void controlsspecial(const ObjectRecord& special, const std::vector<std::string>& fields) {
    const std::string& n = field(fields, 1);
    // Pad icons need both a found profile and a prompt type other than 0; otherwise the keyboard
    // binding is shown.
    const bool gamepad = host_profilefound().has_value() && g_load.generaldata2 &&
                         g_load.generaldata2->values[BUTTONPROMPTTYPE] != 0;
    // On a pad one "move" icon stands for all directions, so the other direction icons are
    // dropped.
    if (gamepad && isdirection(n)) return;
    const int cx = static_cast<int>(special.values[XPOS]);
    const int cy = static_cast<int>(special.values[YPOS]);
    const auto [x, y] = mapdisplaypos(cx, cy);
    // For "down" a pad icon is bound to "move" and a keyboard icon to "down"; both are captioned
    // "move".
    makecontrolicon(gamepad ? captionname(n) : n, gamepad, x, y, cx, cy);
    if (!isdirection(n)) writecaption(n, x, y);
}

bool intree(const std::string& level) {
    const std::string& shown = g_load.generaldata->strings[LEVELNAME];
    // The level being shown does not count, even when it is in the tree.
    return std::any_of(g_map.leveltree.begin(), g_map.leveltree.end(),
                       [&](const std::string& e) { return e == level && e != shown; });
}

void levelspecial(ObjectRecord& special, const std::vector<std::string>& fields) {
    const std::string& file = field(fields, 1);
    const std::string map = g_load.generaldata->strings[CURRLEVEL];
    // Both names become part of a file path below, so they are checked before anything is opened.
    if (!is_safe_name(file) || !is_safe_name(pack())) {
        host_alert("Map " + map + ": a level special names the level file \"" + file +
                   "\", which cannot be a file name; left out");
        return;
    }
    const std::string path = "Data/Worlds/" + pack() + "/" + file + ".ld";
    if (!host_findfile(path)) {
        host_alert("Map " + map + ": a level special names the level file " + file +
                   ", which is not there; left out");
        return;
    }
    // The host's "level" file is switched to the entrance's own file just to read its name and
    // type. It must be switched back to the map afterwards, because later reads of "level" are
    // meant for the map.
    host_setfile("level", path);
    const std::string name = host_read("level", "general", "name");
    const std::string leveltype = host_read("level", "general", "leveltype");
    if (is_safe_name(map)) host_setfile("level", "Data/Worlds/" + pack() + "/" + map + ".ld");

    // The entrance counts as a map only if its file says type 1 and the level is in the tree above
    // the shown one.
    const bool maplevel = parsenumber(leveltype).value_or(0) == 1 && intree(file);
    special.flags[MAPLEVEL] = maplevel;
    for (ObjectId id : findallhere(static_cast<int>(special.values[XPOS]),
                                   static_cast<int>(special.values[YPOS]))) {
        ObjectRecord* u = getobject(id);
        // Units of class "level" on the cell are left as they are.
        if (!u || u->className == "level") continue;
        u->strings[U_LEVELFILE] = file;
        u->strings[U_LEVELNAME] = name;
        u->values[VISUALLEVEL] = fieldnumber(fields, 3);
        u->values[VISUALSTYLE] = fieldnumber(fields, 2);
        u->flags[MAPLEVEL] = maplevel;
        // Without a fourth field the unit keeps its state. loadlevelcompletion replaces this value
        // when it runs later and finds a saved state above 0.
        if (!field(fields, 4).empty()) u->values[COMPLETED] = fieldnumber(fields, 4);
        // A colour needs both of its parts: fields "3" and "1" give "3,1", while one part alone
        // changes nothing. The cleared colour below follows the same rule.
        if (!field(fields, 5).empty() && !field(fields, 6).empty())
            u->strings[COLOUR] = field(fields, 5) + "," + field(fields, 6);
        if (!field(fields, 7).empty() && !field(fields, 8).empty())
            u->strings[CLEARCOLOUR] = field(fields, 7) + "," + field(fields, 8);
    }
}

void flowerspecial(const ObjectRecord& special, const std::vector<std::string>& fields) {
    ObjectRecord* f = getobject(host_specialcreate("Flower_center"));
    if (!f) return;
    f->strings[1] = field(fields, 1) + ", " + field(fields, 2);
    f->strings[2] = "flower";
    f->values[6] = 1;
    f->values[8] = fieldnumber(fields, 3);
    f->values[10] = 2;
    // The flower sits exactly where the special object stands.
    f->x = special.x;
    f->y = special.y;
}

void artspecial(const ObjectRecord& special) {
    ObjectRecord* a = getobject(host_specialcreate("Secret_art"));
    if (!a) return;
    // The shift is half an unzoomed tile: with tile size 24, 12 is added to x and 12 taken from y.
    a->x = special.x + g_load.tilesize * 0.5;
    a->y = special.y - g_load.tilesize * 0.5;
}

void signspecial(const ObjectRecord& special, const std::vector<std::string>& fields, bool lang) {
    auto part = [&](size_t n) {
        return lang ? langtext(field(fields, n), true, true) : field(fields, n);
    };
    // Both separators are written even for missing parts, so a sign with only a first part "a"
    // becomes "a==". With lang set, each part is looked up as a language text first.
    const std::string text = part(1) + "=" + part(2) + "=" + part(3);
    for (ObjectId id : findallhere(static_cast<int>(special.values[XPOS]),
                                   static_cast<int>(special.values[YPOS])))
        if (ObjectRecord* u = getobject(id)) u->strings[UNITSIGNTEXT] = text;
}

} // namespace

// A type that is not listed does nothing. The special object itself is not removed here.
void handlespecial(ObjectId special, const std::string& type,
                   const std::vector<std::string>& fields) {
    ObjectRecord* s = getobject(special);
    if (!s || !g_load.generaldata) return;
    if (type == "controls")
        controlsspecial(*s, fields);
    else if (type == "level")
        levelspecial(*s, fields);
    else if (type == "flower")
        flowerspecial(*s, fields);
    else if (type == "art")
        artspecial(*s);
    else if (type == "sign")
        signspecial(*s, fields, false);
    else if (type == "sign_lang")
        signspecial(*s, fields, true);
}

void checkmaplevel(ObjectId entrance) {
    ObjectRecord* e = getobject(entrance);
    // The flag is only ever set here; an entrance outside the tree keeps whatever it had.
    if (e && g_load.generaldata && intree(e->strings[U_LEVELFILE])) e->flags[MAPLEVEL] = true;
}

bool gateindicatorcheck(int x, int y) {
    for (const ObjectRecord* c : getunitswitheffect("select")) {
        const int dx = static_cast<int>(c->values[XPOS]) - x;
        const int dy = static_cast<int>(c->values[YPOS]) - y;
        // Counts steps along the grid, so the cell and its four direct neighbours match but
        // diagonals do not: for a gate at 5,5 a cursor at 5,6 is 1 away and matches, one at 6,6 is
        // 2 away.
        if (std::abs(dx) + std::abs(dy) <= 1) return true;
    }
    return false;
}

void rewritecontrolicontext(ObjectId icon) {
    const ObjectRecord* r = getobject(icon);
    if (!r) return;
    const auto [x, y] =
        mapdisplaypos(static_cast<int>(r->values[MISC_A]), static_cast<int>(r->values[MISC_B]));
    writecaption(r->strings[BUTTONNAME], x, y);
}

void rewritecontrolcaptions() {
    // The old captions are cleared first, or the new letters would be drawn over them.
    host_letterclear(CAPTION_GROUP);
    for (ObjectId id : host_getbuttongroup(CAPTION_GROUP)) {
        const ObjectRecord* r = getobject(id);
        // Only the icons captioned when the room was drawn: not the direction keys.
        if (r && r->className == "ControlIcon" && !isdirection(r->strings[BUTTONNAME]))
            rewritecontrolicontext(id);
    }
}

// uncalled: END's own step tells the host end_single and credits 1 itself.
void customending_win() {
    host_end_single();
    host_credits(1);
}

bool displaysigntext(int x, int y, std::optional<bool> ignore) {
    // A missing flag counts as false, so the sign is checked.
    if (ignore.value_or(false)) return false;
    const auto& index = g_features.featureindex;
    // The index shows whether any rule uses these words, which spares five lookups per word when
    // none does. "you" is always looked up.
    const bool has3d = index.count("3d") > 0;
    const bool hasyou2 = index.count("you2") > 0;
    // (d + 4) % 5 runs 4, 0, 1, 2, 3, so the sign's own cell is tried before its neighbours.
    for (int d = 0; d < 5; ++d) {
        // The cell itself comes with the four neighbours (the last offset is none).
        const int cx = x + ndirs[static_cast<size_t>((d + 4) % 5)].x;
        const int cy = y + ndirs[static_cast<size_t>((d + 4) % 5)].y;
        if (findallhere(cx, cy).empty()) continue;
        if (!findfeatureat("", "is", "you", cx, cy).empty()) return true;
        if (has3d && !findfeatureat("", "is", "3d", cx, cy).empty()) return true;
        if (hasyou2 && !findfeatureat("", "is", "you2", cx, cy).empty()) return true;
    }
    return false;
}

void specialroomscale() {
    const double zoom = getspecialroomscale();
    // 0 means that no row fits the room, and the zoom then stays as it was.
    if (zoom > 0 && g_load.spritedata) g_load.spritedata->values[TILEMULT] = zoom;
}

double getspecialroomscale() {
    if (!g_load.generaldata) return 0;
    const int x = static_cast<int>(g_load.generaldata->values[ROOMSIZEX]);
    const int y = static_cast<int>(g_load.generaldata->values[ROOMSIZEY]);
    struct Row {
        bool (*match)(int, int);
        double zoom;
    };
    // Tried in order; the first that matches gives the zoom.
    static const Row rows[] = {
        {[](int x, int y) { return x <= 5 && y == 7; }, 2.244},
        {[](int x, int y) { return x <= 16 && y == 9; }, 2.244},
        {[](int x, int y) { return x <= 22 && y == 13; }, 1.544},
        {[](int x, int y) { return x <= 24 && y == 14; }, 1.46},
        {[](int x, int y) { return x <= 29 && y == 17; }, 1.3},
        {[](int x, int y) { return x <= 31 && y == 18; }, 1.14},
        {[](int x, int y) { return y <= 6 && x == 8; }, 4.38},
        {[](int x, int y) { return y <= 7 && x == 19; }, 1.875},
        {[](int x, int y) { return y <= 7 && x == 16; }, 2.24},
        {[](int x, int y) { return y <= 7 && x == 13; }, 2.74},
        {[](int x, int y) { return y <= 7 && x == 11; }, 3.24},
        {[](int x, int y) { return y == 7 && x == 12; }, 2.88},
        {[](int x, int y) { return y == 7 && x >= 5 && x <= 10; }, 2.88},
        {[](int x, int y) { return y <= 8 && x == 24; }, 1.544},
        {[](int x, int y) { return y <= 8 && x == 19; }, 1.875},
        {[](int x, int y) { return y <= 8 && x == 16; }, 2.24},
        {[](int x, int y) { return y <= 9 && x == 24; }, 1.544},
        {[](int x, int y) { return y <= 9 && x == 19; }, 1.875},
        {[](int x, int y) { return y <= 10 && x == 24; }, 1.544},
        {[](int x, int y) { return y <= 10 && x == 19; }, 1.875},
        {[](int x, int y) { return y <= 10 && x == 18; }, 2.0},
        {[](int x, int y) { return y <= 11 && x == 24; }, 1.544},
        {[](int x, int y) { return y <= 12 && x == 24; }, 1.544},
        {[](int x, int y) { return y <= 12 && x == 22; }, 1.64},
        {[](int x, int y) { return y <= 13 && x == 24; }, 1.544},
        {[](int x, int y) { return y <= 13 && x == 23; }, 1.544},
        {[](int x, int y) { return y <= 14 && x == 26; }, 1.46},
        {[](int x, int y) { return y <= 16 && x == 29; }, 1.3},
        {[](int x, int y) { return y <= 17 && x == 30; }, 1.244},
        {[](int x, int y) { return y <= 18 && x == 32; }, 1.144},
        {[](int x, int y) { return y <= 19 && x == 34; }, 1.044},
    };
    // The order of the rows matters where they overlap: a 5 by 7 room fits the first row and gets
    // 2.244, though a later row for height 7 would give 2.88. A 24 by 14 room gets 1.46, and a 33
    // by 20 room fits no row and gives 0.
    for (const Row& r : rows)
        if (r.match(x, y)) return r.zoom;
    return 0;
}

} // namespace rg
