#include "engine/mapshow.hpp"

#include "engine/display.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "menus/text.hpp"
#include "worldmap/mapcursor.hpp"
#include "worldmap/mapload.hpp"
#include "worldmap/specials.hpp"
#include "worldmap/unlock.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace rg {

namespace {

constexpr const char* NAME_GROUP = "editorname";
constexpr const char* SIGN_GROUP = "signtext";
constexpr const char* GATE_GROUP = "gateindicator";

struct MapShow {
    std::string sign;
    std::string gate;
    bool looked = false; // the gate indicator was looked for at `cursor`
    Vec2 cursor;
};
MapShow g_show;

Vec2 cellof(const ObjectRecord& r) {
    return {static_cast<int>(r.values[XPOS]), static_cast<int>(r.values[YPOS])};
}

// The level's name is written again whenever the cursors dropped it (NAMEFLAG 0): after a
// move, a map load or a menu over the map.
void levelname() {
    if (!g_load.editor || g_load.editor->values[NAMEFLAG] != 0) return;
    host_letterclear(NAME_GROUP);
    mapcursor_displayname();
}

// A sign speaks while a player stands at it; on a map the cursor is the player's.
void signtext() {
    std::string shown;
    for (const ObjectRecord* u : g_units.units) {
        if (u->strings[UNITSIGNTEXT].empty() || u->flags[DEAD]) continue;
        const Vec2 c = cellof(*u);
        if (displaysigntext(c.x, c.y) || gateindicatorcheck(c.x, c.y)) {
            shown = u->strings[UNITSIGNTEXT];
            break;
        }
    }
    if (shown == g_show.sign) return;
    g_show.sign = shown;
    host_letterclear(SIGN_GROUP);
    TextStyle style;
    style.centred = true;
    const double step = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    double y = g_load.screenh - 3.5 * step;
    for (size_t from = 0; !shown.empty() && from <= shown.size(); y += step) {
        const size_t to = std::min(shown.find('=', from), shown.size());
        if (to > from)
            writetext(shown.substr(from, to - from), -1, g_load.screenw * 0.5, y, SIGN_GROUP,
                      style);
        from = to + 1;
    }
}

// The cell of the main cursor, where the gate indicator was last looked for.
Vec2 maincursorcell() {
    const ObjectRecord* gd4 = g_load.generaldata4;
    const ObjectRecord* c =
        gd4 ? getobject(static_cast<ObjectId>(gd4->values[MAINCURSOR])) : nullptr;
    return c ? cellof(*c) : Vec2{-1, -1};
}

// A locked gate next to the cursor shows its count against what it asks for. It is looked
// for again only when the cursor has moved.
void gateindicator() {
    const Vec2 at = maincursorcell();
    if (g_show.looked && at.x == g_show.cursor.x && at.y == g_show.cursor.y) return;
    g_show.looked = true;
    g_show.cursor = at;
    std::string shown;
    double gx = 0, gy = 0;
    const auto counts = gatecounts();
    for (ObjectId id : host_findgates()) {
        const ObjectRecord* record = getobject(id);
        const ObjectRecord* gate =
            record ? getobject(static_cast<ObjectId>(record->values[PATH_TARGET])) : nullptr;
        if (!gate || gate->flags[DEAD] || gate->values[COMPLETED] != 1) continue;
        const Vec2 c = cellof(*gate);
        if (!gateindicatorcheck(c.x, c.y)) continue;
        const int type = static_cast<int>(record->values[PATH_GATE]);
        if (type < 1 || type > GATE_TYPES) continue;
        shown = std::to_string(static_cast<long>(counts[static_cast<size_t>(type - 1)])) + "/" +
                std::to_string(static_cast<long>(record->values[PATH_REQUIREMENT]));
        gx = gate->x;
        gy = gate->y - (g_load.tilesize > 0 ? g_load.tilesize : 24);
        break;
    }
    if (shown == g_show.gate) return;
    g_show.gate = shown;
    host_letterclear(GATE_GROUP);
    if (shown.empty()) return;
    TextStyle style;
    style.centred = true;
    writetext(shown, -1, gx, gy, GATE_GROUP, style);
}

// A prize of a win rises from its level, slowing as it grows; once it stands still it is
// collected (prizeget sparkles there) and goes.
void prizes() {
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        ObjectRecord* p = e.objects.get(id);
        if (!p || p->className != "Prize") continue;
        p->y += p->values[YVEL] * 0.25;
        p->values[YVEL] *= 0.9;
        p->scaleX = p->scaleY = std::min(1.0, p->scaleX + 0.05);
        if (std::abs(p->values[YVEL]) >= 1) continue;
        prizeget(id);
        e.objects.remove(id);
    }
}

} // namespace

void mapshow_frame() {
    if (!g_load.generaldata || g_load.generaldata->values[MODE] != 0) return;
    prizes();
    levelname();
    signtext();
    gateindicator();
}

void mapshow_reset() {
    g_show = {};
}

// uncalled: the tests read the sign shown; the front ends draw it from the shown texts
const std::string& mapshow_sign() {
    return g_show.sign;
}

std::unordered_map<ObjectId, MapPiece> mapshow_pieces() {
    std::unordered_map<ObjectId, MapPiece> out;
    const LevelSource* level = engine_currentlevel();
    if (!level || level->ld.get("general", "leveltype") != "1" || engine_editing()) return out;
    const std::string pathclass = g_load.editor ? g_load.editor->strings[PATHOBJECT] : "";
    std::set<std::pair<int, int>> joined; // cells a path reaches into
    std::vector<const ObjectRecord*> paths;
    for (const ObjectRecord* u : g_units.units) {
        if (u->flags[DEAD] || !engine_unitshown(*u)) continue;
        const Vec2 c = cellof(*u);
        const double state = u->values[COMPLETED];
        if (!u->strings[U_LEVELFILE].empty()) {
            joined.insert({c.x, c.y});
            if (!engine_entrancesymbol(*u).empty()) out[u->fixed] = {MapPiece::Kind::Level, 0};
        } else if (!pathclass.empty() && u->className == pathclass) {
            joined.insert({c.x, c.y});
            paths.push_back(u);
        } else if (state == MAPSTATE_LOCKED || state < -1) {
            joined.insert({c.x, c.y}); // a gate, locked or about to open
        }
    }
    for (const ObjectRecord* p : paths) {
        const Vec2 c = cellof(*p);
        int joins = 0;
        for (int d = 0; d < 4; ++d)
            if (joined.count(
                    {c.x + ndirs[static_cast<size_t>(d)].x, c.y + ndirs[static_cast<size_t>(d)].y}))
                joins |= 1 << d;
        out[p->fixed] = {MapPiece::Kind::Path, joins};
    }
    for (const ObjectRecord* cursor : mapcursors())
        out[cursor->fixed] = {MapPiece::Kind::Cursor, 0};
    return out;
}

} // namespace rg
