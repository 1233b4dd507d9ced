#include "worldmap/mapcursor.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/surrounds.hpp"
#include "level/syntax.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/captions.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "worldmap/map.hpp"

#include <algorithm>

namespace rg {

namespace {

bool isentrance(const ObjectRecord& r) {
    return !r.strings[U_LEVELFILE].empty();
}

bool isopen(const ObjectRecord& r) {
    return r.values[COMPLETED] > 1;
}

// The object a reference names, when it still exists (0 and -1 name none).
ObjectRecord* referenced(const ObjectRecord& cursor) {
    const auto ref = static_cast<ObjectId>(cursor.values[CURSOR_ONLEVEL]);
    return host_findunit_fixed(ref) ? getobject(ref) : nullptr;
}

bool iscursor(const std::vector<ObjectRecord*>& cursors, const ObjectRecord* r) {
    return std::find(cursors.begin(), cursors.end(), r) != cursors.end();
}

void setnameflag(double value) {
    if (g_load.editor) g_load.editor->values[NAMEFLAG] = value;
}

// Moves the cursor's cell in the registry; the drawn position is the host's.
void putcursor(ObjectRecord& cursor, int x, int y) {
    const int oldx = static_cast<int>(cursor.values[XPOS]);
    const int oldy = static_cast<int>(cursor.values[YPOS]);
    cursor.values[XPOS] = x;
    cursor.values[YPOS] = y;
    if (oldx != x || oldy != y)
        updateunitmap(cursor.fixed, oldx, oldy, x, y, cursor.strings[UNITNAME]);
}

// The cursor stands on the entrance and refers to it, drawn where it is drawn.
void ontoentrance(ObjectRecord& cursor, const ObjectRecord& entrance) {
    putcursor(cursor, static_cast<int>(entrance.values[XPOS]),
              static_cast<int>(entrance.values[YPOS]));
    cursor.values[CURSOR_ONLEVEL] = entrance.fixed;
    cursor.x = entrance.x;
    cursor.y = entrance.y;
}

// The first open, living entrance to the level file.
ObjectRecord* openentrance(const std::string& levelfile) {
    for (ObjectId id : host_findlevelunit(levelfile))
        if (ObjectRecord* r = getobject(id); r && r->values[COMPLETED] >= 2 && !r->flags[DEAD])
            return r;
    return nullptr;
}

// The main cursor on the level file's selector cell: the cursor standing there, or a new one
// when the pack has the object.
void selectorcursor(ObjectRecord& gd4) {
    const int sx = static_cast<int>(readnumber("level", "general", "selectorX", 0));
    const int sy = static_cast<int>(readnumber("level", "general", "selectorY", 0));
    if (sx <= 0 || sy <= 0) return;
    for (ObjectId id : findallhere(sx, sy))
        if (const ObjectRecord* r = getobject(id); r && r->strings[UNITNAME] == "cursor")
            gd4.values[MAINCURSOR] = id;
    if (gd4.values[MAINCURSOR] == 0 && g_load.unitreference.count("cursor"))
        gd4.values[MAINCURSOR] = create("cursor", sx, sy, 0, sx, sy, 0, true).first;
}

// The main cursor goes to the entrance of the level the player comes from.
void placemain(ObjectRecord& cursor) {
    const ObjectRecord* gd = g_load.generaldata;
    ObjectRecord* found = nullptr;
    if (ObjectRecord* e = openentrance(gd->strings[PARENT])) found = e;
    if (ObjectRecord* e = openentrance(host_read("save", gd->strings[WORLD], "Previous")))
        found = e;
    const std::string& previous =
        g_load.generaldata2 ? g_load.generaldata2->strings[PREVIOUSLEVEL] : std::string();
    if (!found && gd->strings[WORLD] != gd->strings[BASEWORLD] && !previous.empty())
        found = openentrance(previous);
    if (found) ontoentrance(cursor, *found);
}

// A pending reference becomes the last visible open entrance of the cell, or, when the cell
// holds none, its last visible open other thing; it stays pending when there is nothing.
void resolvereference(ObjectRecord& cursor) {
    setnameflag(0);
    bool entrance = false;
    for (ObjectId id : findallhere(static_cast<int>(cursor.values[XPOS]),
                                   static_cast<int>(cursor.values[YPOS]), cursor.fixed, true)) {
        const ObjectRecord* r = getobject(id);
        if (!r || !isopen(*r) || !r->visible) continue;
        if (isentrance(*r)) {
            cursor.values[CURSOR_ONLEVEL] = id;
            entrance = true;
        } else if (!entrance) {
            cursor.values[CURSOR_ONLEVEL] = id;
        }
    }
}

// Cursors show while play goes on and during a plain unlock or reveal, not during the win
// sequence, a map clear or a gate opening.
bool cursorsshown() {
    const ObjectRecord* gd = g_load.generaldata;
    const ObjectRecord* gd2 = g_load.generaldata2;
    // The win sequence runs while the timer is above 0 (a fresh record holds -1 there).
    if (gd->values[WINTIMER] > 0) return false;
    const double unlock = gd2->values[UNLOCK];
    if (unlock < 2) return true;
    return (unlock == 2 || unlock == 3) && gd2->values[MAPCLEAR] == 0 && !g_map.matches;
}

// The choice menu is pushed over play like any menu, so its entry draws it; its list
// builder reads the choices from g_map.levelchoices.
void openchoicemenu(std::vector<EntranceChoice> choices) {
    g_map.levelchoices = std::move(choices);
    submenu("enterlevel_multiple");
}

// The level's name as the map shows it, after its number or letter when it has one
// ("level 3: rewrite").
std::string numbered(const ObjectRecord& entrance) {
    const int n = static_cast<int>(entrance.values[VISUALLEVEL]);
    std::string id;
    if (entrance.values[VISUALSTYLE] == 0)
        id = std::to_string(n);
    else if (entrance.values[VISUALSTYLE] == 1 && n >= 0 && n < 26)
        id = std::string(1, static_cast<char>('a' + n));
    // A shipped level's name in the player's language where it has one.
    const std::string translated = translatedlevelname(entrance.strings[U_LEVELFILE]);
    const std::string& name = translated.empty() ? entrance.strings[U_LEVELNAME] : translated;
    return id.empty() ? name : langtext("level") + " " + id + ": " + name;
}

// The name of the level under a cursor, centred half a tile below the top of the screen,
// where it is read whole whatever its length.
void displaylevelname(const std::string& name) {
    host_letterclear("editorname");
    const double half = g_load.tilesize * 0.5;
    TextStyle style;
    style.layer = 2;
    style.centred = true;
    writetext(name, -1, g_load.screenw * 0.5, half, "editorname", style);
}

} // namespace

std::vector<ObjectRecord*> mapcursors() {
    // A unit is listed once per SELECT rule that holds for it; a cursor acts once.
    std::vector<ObjectRecord*> out;
    for (ObjectRecord* unit : getunitswitheffect("select", true))
        if (!iscursor(out, unit)) out.push_back(unit);
    return out;
}

void mapcursor_load() {
    ObjectRecord* gd4 = g_load.generaldata4;
    if (!gd4 || !g_load.generaldata) return;
    gd4->values[MAINCURSOR] = 0;
    selectorcursor(*gd4);
    for (ObjectRecord* cursor : mapcursors()) {
        cursor->values[POSITIONING] = 7;
        setnameflag(0);
        if (gd4->values[MAINCURSOR] == 0) gd4->values[MAINCURSOR] = cursor->fixed;
        if (gd4->values[MAINCURSOR] == cursor->fixed) placemain(*cursor);
    }
}

void mapcursor_levelstart() {
    for (ObjectRecord* cursor : mapcursors())
        for (ObjectId id : findallhere(static_cast<int>(cursor->values[XPOS]),
                                       static_cast<int>(cursor->values[YPOS]), cursor->fixed, true))
            if (const ObjectRecord* r = getobject(id); r && isopen(*r)) {
                cursor->values[CURSOR_ONLEVEL] = id;
                break;
            }
}

void mapcursor_idle() {
    ObjectRecord* gd = g_load.generaldata;
    ObjectRecord* gd4 = g_load.generaldata4;
    if (!gd || !gd4 || !g_load.generaldata2) return;
    bool mainseen = false;
    ObjectId fallback = 0;
    for (ObjectRecord* cursor : mapcursors()) {
        if (gd4->values[MAINCURSOR] == cursor->fixed)
            mainseen = true;
        else if (fallback == 0)
            fallback = cursor->fixed;
        const double ref = cursor->values[CURSOR_ONLEVEL];
        if (const ObjectRecord* stop = referenced(*cursor)) {
            putcursor(*cursor, static_cast<int>(stop->values[XPOS]),
                      static_cast<int>(stop->values[YPOS]));
        } else if (ref == -1) {
            resolvereference(*cursor);
        } else {
            cursor->values[CURSOR_ONLEVEL] = 0;
            if (gd4->values[DISPLAYLEVEL] == cursor->fixed) {
                gd4->values[DISPLAYLEVEL] = 0;
                setnameflag(0);
            }
        }
        if (gd->values[MODE] == 0) cursor->visible = cursorsshown();
    }
    // In the main pack the main cursor stays the one the map placed.
    if (gd->strings[WORLD] != gd->strings[BASEWORLD] && !mainseen)
        gd4->values[MAINCURSOR] = fallback;
}

void mapcursor_enter(ObjectId varsid) {
    const ObjectRecord* gd = g_load.generaldata;
    ObjectRecord* gd2 = g_load.generaldata2;
    if (!gd || !gd2) return;
    const std::vector<ObjectRecord*> cursors = mapcursors();
    std::vector<EntranceChoice> choices;
    for (ObjectRecord* cursor : cursors) {
        if (!referenced(*cursor)) continue;
        for (ObjectId id : findallhere(static_cast<int>(cursor->values[XPOS]),
                                       static_cast<int>(cursor->values[YPOS]), cursor->fixed)) {
            const ObjectRecord* r = getobject(id);
            if (!r || r->strings[U_LEVELFILE].empty() || r->strings[U_LEVELNAME].empty() ||
                !isopen(*r) || gd->values[IGNORE] != 0 || iscursor(cursors, r))
                continue;
            choices.push_back({id, r->strings[U_LEVELNAME], r->strings[U_LEVELFILE]});
        }
    }
    if (choices.empty()) return;
    dolog("end", "event");
    if (choices.size() == 1) {
        gd2->values[UNLOCK] = 0;
        gd2->values[UNLOCKTIMER] = 0;
        if (ObjectRecord* vars = getobject(varsid)) vars->values[1] = choices.front().id;
        host_loop("enterlevel", 1);
        return;
    }
    host_menuselector_hack(1);
    openchoicemenu(std::move(choices));
}

// uncalled: cursors are placed by mapcursor_levelstart and only ever move by keys after.
void mapcursor_hardset(ObjectId entrance) {
    const ObjectRecord* e = getobject(entrance);
    if (!e) return;
    for (ObjectRecord* cursor : mapcursors()) {
        ontoentrance(*cursor, *e);
        cursor->values[POSITIONING] = 7;
    }
}

void mapcursor_displayname() {
    ObjectRecord* gd4 = g_load.generaldata4;
    const std::vector<ObjectRecord*> cursors = mapcursors();
    for (ObjectRecord* cursor : cursors) {
        const ObjectRecord* stop = cursor->visible ? referenced(*cursor) : nullptr;
        if (!stop || iscursor(cursors, stop) || stop->strings[U_LEVELNAME].empty() ||
            !isopen(*stop))
            continue;
        setnameflag(1);
        if (gd4) gd4->values[DISPLAYLEVEL] = cursor->fixed;
        displaylevelname(numbered(*stop));
    }
}

// uncalled: our host lets the idle key through on a map whatever the cursors stand on.
bool idleblockcheck() {
    for (ObjectRecord* cursor : mapcursors())
        if (const ObjectRecord* stop = referenced(*cursor); stop && isentrance(*stop)) return true;
    return false;
}

// uncalled: the select key goes to mapcursor_enter, which finds the cursors itself.
int cursorcheck() {
    return g_features.featureindex.count("select") && !mapcursors().empty() ? 1 : 0;
}

void mapcursor_tofront() {
    if (g_load.spritedata && g_load.spritedata->values[VISION] != 0) return;
    for (ObjectRecord* cursor : mapcursors())
        if (cursor->strings[UNITTYPE] != "text") host_bringtofront(cursor->fixed);
}

// uncalled: our host has no moment that hides the map cursors.
void hidecursor() {
    for (ObjectRecord* cursor : mapcursors())
        cursor->visible = false;
}

// uncalled: a cursor's own moves keep CURSOR_ONLEVEL; the host never forces it.
void mapcursor_setonlevel(double value) {
    for (ObjectRecord* cursor : mapcursors())
        cursor->values[CURSOR_ONLEVEL] = value;
}

namespace {

// A gate's path record while its gate still stands locked: the gate holds the cursor back,
// however open the record is.
bool lockedgate(const ObjectRecord& r) {
    if (r.strings[UNITNAME] != "path" || r.values[PATH_GATE] <= 0) return false;
    const ObjectRecord* gate = getobject(static_cast<ObjectId>(r.values[PATH_TARGET]));
    return gate && !gate->flags[DEAD] && !isopen(*gate);
}

// The first thing of the cell a cursor may stop on: open, visible and not DEAD.
ObjectRecord* findstop(int x, int y, ObjectId self) {
    for (ObjectId id : findallhere(x, y, self, true))
        if (ObjectRecord* r = getobject(id);
            r && r->visible && !r->flags[DEAD] && isopen(*r) && !lockedgate(*r))
            return r;
    return nullptr;
}

void movecursor(ObjectRecord& cursor, int ox_, int oy_, int mdir) {
    const int oldx = static_cast<int>(cursor.values[XPOS]);
    const int oldy = static_cast<int>(cursor.values[YPOS]);
    const int olddir = static_cast<int>(cursor.values[DIR]);
    const double oldref = cursor.values[CURSOR_ONLEVEL];
    int dir = mdir, ox = ox_, oy = oy_;
    if (g_features.featureindex.count("reverse")) {
        const Reversed r = reversecheck(cursor.fixed, dir, oldx, oldy, ox, oy);
        dir = r.dir;
        ox = r.ox;
        oy = r.oy;
    }
    const bool held = cantmove(getname(cursor), cursor.fixed, dir);
    const int x = oldx + ox, y = oldy + oy;
    cursor.flags[CURSOR_LIMITER] = false;
    ObjectRecord* stop = held ? nullptr : findstop(x, y, cursor.fixed);
    if (!stop) return;
    const bool entrance = isentrance(*stop);
    setnameflag(0);
    cursor.values[CURSOR_ONLEVEL] = stop->fixed;
    if (entrance) cursor.flags[CURSOR_LIMITER] = true;

    putcursor(cursor, x, y);
    cursor.values[DIR] = dir;
    cursor.values[POSITIONING] = 0;
    addundo(UndoMapCursor{oldref, oldx, oldy, olddir, static_cast<double>(stop->fixed), x, y, dir,
                          static_cast<int>(cursor.values[ID])});
    g_undo.updateundo = true;
    checkwordchanges(cursor.fixed, getname(cursor));
    // The cursor refers only to entrances after a move; a path stop is kept in the undo line.
    if (!entrance) {
        setnameflag(0);
        cursor.values[CURSOR_ONLEVEL] = 0;
    }
    if (cursor.strings[UNITTYPE] == "text") g_rules.updatecode = 1;
    ObjectRecord* gd2 = g_load.generaldata2;
    if (gd2 && g_load.generaldata5 && g_load.generaldata5->values[AUTO_ON] == 1 &&
        gd2->strings[TURNSOUND].empty() && dir == 4)
        gd2->strings[TURNSOUND] = "silent";
}

} // namespace

void mapcursor_move(int ox_, int oy_, int mdir) {
    for (ObjectRecord* cursor : mapcursors())
        movecursor(*cursor, ox_, oy_, mdir);
}

void mapcursor_set(int x, int y, int dir, int gameid) {
    ObjectRecord* cursor = getobject(getunitid(gameid));
    if (!cursor) return;
    // Written straight into the slots: putting a cursor back is no move, so it writes no
    // undo line and nudges nothing.
    putcursor(*cursor, x, y);
    cursor->values[DIR] = dir;
    cursor->values[POSITIONING] = 0;
    cursor->values[CURSOR_ONLEVEL] = -1;
}

} // namespace rg
