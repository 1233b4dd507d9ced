/*
 * Runs the end cutscene from the end-data record: playscript counts a frame, then hands the record
 * and the frame number to the function for the current phase. Phase 1 turns the level's texts into
 * blossoms and ends when none are left. Phases 2 and 3 each finish with a screen wipe and wait for
 * TRANSITIONED before they clear the units and set the next phase. Phase 4 plays the credits rows
 * of g_endingtables, and phases 5 and 6 place the roll and the closing picture. Props are found
 * again later by their tag, so the tag given at creation has to match the one used afterwards. The
 * prop, bloom and script helpers near the end also serve the intro.
 */
#include "worldmap/ending.hpp"

#include "host/host.hpp"
#include "level/clears.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/stores.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"
#include "turn/effects.hpp"

#include <algorithm>
#include <cmath>

namespace rg {

namespace {

using S = CreditsStep;

// These four helpers build the schedule rows that phase4 plays. Fields a step does not read get
// fillers: a Place row carries show -1 and a default colour, a Remove row also x and y of 0.
CreditsAction place(int f, const char* tag, double x, double y) {
    return {f, S::Place, tag, x, y, -1, {}};
}
CreditsAction move(int f, const char* tag, double dx, double dy, int show) {
    return {f, S::Move, tag, dx, dy, show, {}};
}
CreditsAction removetile(int f, const char* tag) {
    return {f, S::Remove, tag, 0, 0, -1, {}};
}
CreditsAction recolour(int f, const char* tag, PaletteColour c) {
    return {f, S::Recolour, tag, 0, 0, -1, c};
}

// The credits read, in turn: TOVI IS YOU; MADE BY RULEGRID MAKERS (pushed about by Tovi);
// PORT BY TERMINAL EDITION; MADE WITH OUR OWN ENGINE.
EndingTables maketables() {
    EndingTables t;
    // Each row is tag, sheet frame, colour. A tag placed by the schedule needs a row here, or
    // ending_load raises an alert and makes no tile.
    t.creditstiles = {{"tovi", 0, {4, 1}},     {"is", 1, {0, 3}},
                      {"you", 2, {4, 1}},      {"by", 3, {1, 3}},
                      {"rulegrid", 4, {0, 3}}, {"makers", 5, {0, 3}},
                      {"port", 6, {1, 3}},     {"terminal_logo", 7, {4, 1}},
                      {"terminal", 8, {0, 3}}, {"edition", 9, {0, 3}},
                      {"made", 10, {1, 3}},    {"with", 11, {1, 3}},
                      {"our", 12, {5, 3}},     {"own", 13, {5, 3}},
                      {"engine", 14, {5, 3}},  {"tovi_obj", 15, {0, 3}}};
    // Each row is name, cell x, cell y, colour, level. The level string is the key that island
    // looks up in the save, so it has to match the key under which completion is stored.
    t.otherareas = {
        {"mountain", 10, 3, {1, 4}, "232level"}, {"cave", 11, 5, {2, 2}, "179level"},
        {"garden", 13, 8, {4, 1}, "180level"},   {"ruins", 18, 6, {2, 4}, "206level"},
        {"space", 20, 4, {3, 2}, "87level"},     {"forest", 21, 6, {5, 2}, "169level"},
        {"island", 18, 9, {5, 3}, "207level"},   {"lake", 16, 10, {1, 4}, "177level"},
        {"fall", 21, 13, {2, 4}, "16level"},     {"abstract", 24, 10, {0, 2}, "182level"}};
    // The walking tile goes right under the first maker's name and pushes it up (540), then
    // pushes "by" down (816).
    t.schedule = {place(80, "tovi", -1, 0),
                  place(120, "is", 0, 0),
                  place(150, "you", 1, 0),
                  place(190, "tovi_obj", -2.5, 2),
                  removetile(310, "tovi"),
                  removetile(330, "is"),
                  place(345, "made", -1.5, 0),
                  removetile(350, "you"),
                  place(375, "by", -0.5, 0),
                  place(426, "rulegrid", 0.5, 0),
                  place(465, "makers", 1.5, 0),
                  move(490, "tovi_obj", 1, 0, 22),
                  move(500, "tovi_obj", 1, 0, 19),
                  move(510, "tovi_obj", 1, 0, 22),
                  move(530, "tovi_obj", 0, -1, 16),
                  move(540, "tovi_obj", 0, -1, 16),
                  move(540, "rulegrid", 0, -1, -1),
                  recolour(540, "rulegrid", {0, 1}),
                  recolour(540, "makers", {0, 1}),
                  removetile(605, "made"),
                  place(615, "port", -2, 0),
                  move(625, "by", -0.5, 0, -1),
                  move(625, "tovi_obj", -0.5, 0, 23),
                  move(645, "tovi_obj", 0, -1, 16),
                  removetile(645, "rulegrid"),
                  move(665, "tovi_obj", -1, 0, 23),
                  removetile(665, "makers"),
                  place(673, "terminal_logo", 0, 0),
                  place(695, "terminal", 1, 0),
                  place(725, "edition", 2, 0),
                  removetile(816, "port"),
                  move(816, "tovi_obj", 0, 1, 18),
                  move(816, "by", 0, 1, -1),
                  place(826, "made", -1, -1),
                  move(836, "tovi_obj", -1, 0, 23),
                  removetile(840, "terminal_logo"),
                  place(840, "with", 0, -1),
                  move(846, "tovi_obj", -1, 0, 17),
                  place(854, "our", 1.2, -1),
                  removetile(854, "terminal"),
                  move(856, "tovi_obj", -1, 0, 20),
                  move(866, "tovi_obj", -1, 0, 17),
                  removetile(876, "edition"),
                  move(876, "tovi_obj", -1, 0, 23),
                  place(881, "own", 0.2, 1),
                  removetile(906, "tovi_obj"),
                  place(926, "engine", 1.2, 1),
                  removetile(1040, "made"),
                  removetile(1050, "with"),
                  removetile(1060, "our"),
                  removetile(1070, "by"),
                  removetile(1080, "own"),
                  removetile(1090, "engine")};
    t.rolltiles = {{"vazu", 24, {2, 2}},
                   {"skull", 25, {2, 1}},
                   {"flag", 26, {2, 4}},
                   {"key", 27, {2, 4}},
                   {"rocket", 28, {1, 1}}};
    // Positions are grid steps from the screen centre, y growing downwards. At 96 pixels a step
    // "vazu" starts 12.4 * 96 = 1190.4 pixels below the centre and "rocket" 55.1 * 96 = 5289.6,
    // which sets the order in which they come up.
    t.roll = {{"vazu", -3.75, 12.4},
              {"skull", 3.5, 20.4},
              {"flag", -3.5, 34.5},
              {"key", 3.5, 39},
              {"rocket", -3.5, 55.1}};
    t.closetiles = {{"tovi", 21, {0, 3}}};
    return t;
}

// Has to stay above the last schedule frame, now 1090: phase4 leaves at this frame, and a later
// row would not be played.
constexpr int CREDITS_END = 1100; // the grid makes way for the roll
constexpr int ROLL_PLACE = 100;

// Without sprite data the factor is 1, so the pixel sums that use it keep the plain tile size.
double tilemult() {
    return g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
}

double spritemult() {
    return g_load.spritedata ? g_load.spritedata->values[SPRITEMULT] : 1;
}

// The cell a unit stands on, as the blossom step compares it: its tile position as it is.
struct Cell {
    double x = 0, y = 0;
};

// The result is empty when the object no longer exists, which lets blossomstep go on after the
// player or the END unit is gone.
std::optional<Cell> cellof(ObjectId id) {
    const ObjectRecord* u = getobject(id);
    if (!u) return std::nullopt;
    return Cell{u->values[XPOS], u->values[YPOS]};
}

// The screen wipe: the blobs of the transition fly in, and the host sets TRANSITIONED to 1
// once they cover the screen. The flag is cleared first so that an old report cannot stand
// for this wipe.
void wipe() {
    g_load.generaldata->values[TRANSITIONED] = 0;
    dotransition();
}

// TEXT IS PUSH stops acting: its records take the single condition "never" and the rules
// listed under "text" are forgotten. Every table shares the records, so one change is seen
// through all of them.
void disabletextpush() {
    const Triple textpush{"text", "is", "push"};
    const CondList never{{"never", {}}};
    for (const RulePtr& r : g_features.features)
        if (r->triple == textpush) r->conds = never;
    // Empties the list but keeps the key; the records themselves live on in the other tables,
    // which is why their conditions are changed too.
    g_features.featureindex["text"].clear();
    // The "push" list also holds rules for other words, so it is filtered by triple instead of
    // being cleared. It is looked up with find so that no empty "push" entry is created.
    if (auto it = g_features.featureindex.find("push"); it != g_features.featureindex.end())
        for (const RulePtr& r : it->second)
            if (r->triple == textpush) r->conds = never;
    featureschanged(g_features.settled);
}

// A blossom that travels leaves the unit map of the cell it was registered on.
void leavecell(const ObjectRecord& u) {
    // A drifting blossom has a fractional position, so it is rounded to the nearest cell: (4.6,
    // 7.2) looks in cell (5, 7).
    const int x = static_cast<int>(std::lround(u.values[XPOS]));
    const int y = static_cast<int>(std::lround(u.values[YPOS]));
    const int tid = tileid(x, y);
    auto cell = g_unitmap.unitmap.find(tid);
    // The drift calls this on every frame. Once the unit is gone from the cell the erase finds
    // nothing and the function returns here, so the name count below is not lowered twice for one
    // unit.
    if (cell == g_unitmap.unitmap.end() || !cell->second.erase(u.fixed)) return;
    if (auto counts = g_unitmap.unittypeshere.find(tid); counts != g_unitmap.unittypeshere.end()) {
        auto c = counts->second.find(u.strings[UNITNAME]);
        // An entry is dropped when its count reaches 0, so a name whose last unit has left the
        // cell does not linger with an empty count.
        if (c != counts->second.end() && --c->second <= 0) counts->second.erase(c);
    }
}

void bling(const ObjectRecord& u) {
    particles("bling", u.values[XPOS], u.values[YPOS], 10, {0, 3}, 1, 1);
}

void tremble(int spread, const std::string& unittype) {
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITTYPE] == unittype) {
            u->x += plainrandom(-spread, spread);
            u->y += plainrandom(-spread, spread);
            u->values[POSITIONING] = 0;
        }
}

void textintoblossoms() {
    // The texts are gathered before any is converted, because a conversion can add and remove
    // units and must not run inside a loop over the unit list.
    std::vector<ObjectRecord*> texts;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITTYPE] == "text") texts.push_back(u);
    for (ObjectRecord* u : texts) {
        const int gid = static_cast<int>(u->values[ID]);
        Action a;
        a.subject = u->fixed;
        a.kind = "convert";
        a.conversions = std::vector<ActionConversion>{{"blossom", gid, gid}};
        doconvert(a);
        g_rules.updatecode = 0; // the rules stay as they are
    }
}

// The blossoms gather at END (their own flight, on the host's side, lifts them to float layer
// 3 and brings them there), then drift to the player's cell and vanish there.
void blossomstep(ObjectRecord& data, int t) {
    // Both cells are looked up anew on each frame, since either unit may disappear while the
    // blossoms are still on their way.
    const std::optional<Cell> end = cellof(static_cast<ObjectId>(data.values[ENDUNIT]));
    const std::optional<Cell> you = cellof(static_cast<ObjectId>(data.values[ENDPLAYER]));
    // The loop just sorts blossoms into these lists. Deleting and changing float layers wait until
    // it is done, so each blossom takes a single step per frame.
    std::vector<ObjectRecord*> taken, arrived;
    int remaining = 0;
    for (ObjectRecord* u : unitsnamed("blossom")) {
        // Counts the blossoms present before this frame's removals. The phase therefore ends one
        // frame after the last one is taken, or at frame 221 when the texts left no blossom at
        // all.
        ++remaining;
        const double fl = u->values[FLOAT];
        // The comparison is exact, so the flight has to end precisely on END's position; a blossom
        // that is merely close does not count as arrived.
        if (fl == 3 && end && u->values[XPOS] == end->x && u->values[YPOS] == end->y) {
            // Float 0 is what an arrived blossom is given further down, which sends it into this
            // branch on a later frame. The wait until frame 231 gives fresh blossoms time to be
            // lifted to float 3 first.
            arrived.push_back(u);
        } else if (fl == 0 && t >= 231) {
            leavecell(*u);
            // Without a player left to drift to, a blossom is taken where it is.
            const Cell to = you.value_or(Cell{u->values[XPOS], u->values[YPOS]});
            // Each frame covers a fifth of the remaining way, so the distance shrinks to 80
            // percent. A blossom 5 cells away along one axis is at 0.54 after ten frames and at
            // 0.43 after eleven, which is under the 0.5 limit, and is then taken.
            u->values[XPOS] += (to.x - u->values[XPOS]) * 0.2;
            u->values[YPOS] += (to.y - u->values[YPOS]) * 0.2;
            u->values[POSITIONING] = 0;
            if (std::abs(to.x - u->values[XPOS]) + std::abs(to.y - u->values[YPOS]) < 0.5)
                taken.push_back(u);
        }
    }
    // One sound for the frame, however many blossoms arrive together.
    if (!arrived.empty()) host_playsound("intro_flower_" + std::to_string(plainrandom(1, 7)));
    for (ObjectRecord* u : taken) {
        bling(*u);
        delete_(u->fixed);
        g_rules.updatecode = 0;
    }
    for (ObjectRecord* u : arrived) {
        bling(*u);
        u->values[FLOAT] = 0;
        leavecell(*u);
    }
    // Setting the timer to 0 makes the first frame of phase 2 frame 1, because playscript counts
    // before it calls.
    if (remaining == 0) {
        g_load.generaldata->values[ONLYARROWS] = 1;
        data.values[ENDPHASE] = 2;
        data.values[ENDTIMER] = 0;
    }
}

void phase1(ObjectRecord& data, int t) {
    // The player can be missing, so every use below tests the pointer; the script then runs on
    // without the smoke and the flower.
    ObjectRecord* you = getobject(static_cast<ObjectId>(data.values[ENDPLAYER]));
    if (t == 2) {
        if (you) {
            particles("smoke", you->values[XPOS], you->values[YPOS], 20, getcolour(you->fixed), 1,
                      1);
            // The player is hidden, not deleted, because blossomstep still reads its cell as the
            // goal of the drift.
            you->visible = false;
        }
        g_load.generaldata2->values[ENDINGGOING] = 1;
        disabletextpush();
    }
    tremble(1, "text");
    if (t == 13) host_playsound_musicvolume("ending_reverse_tovi_loop_start", 4);
    if (t == 52 && you) {
        // On the usual layout the flower stands one tile right of the player's tile position and
        // half a tile down. With 48 pixels a tile and the player at x 10 that is 48 * 11 = 528;
        // the "m" layout gives 48 * 9.75 = 468.
        const double tp = cutscene_tilepixels();
        const double x =
            mobilebuild() ? tp * (you->values[XPOS] - 0.25) : tp * (you->values[XPOS] + 1);
        const double y =
            mobilebuild() ? tp * (you->values[YPOS] - 0.5) : tp * (you->values[YPOS] + 0.5);
        // The tag "you" is how phase2 finds this flower again to change its bloom.
        flowerprop("you", x, y, 1, 15);
    }
    // The conversion has a frame to itself; blossomstep starts on the next one, so it does not see
    // an empty list before the blossoms exist and end the phase early.
    if (t == 220) textintoblossoms();
    if (t > 220) blossomstep(data, t);
}

// A palette pair "col,row", or none.
std::optional<PaletteColour> colourpair(const std::string& text) {
    const std::vector<std::string> parts = host_parsestring(text);
    // Exactly two parts are accepted: "4,1" gives column 4, row 1, while "4" and "4,1,2" give
    // none. Fractions are cut off by the casts.
    if (parts.size() != 2) return std::nullopt;
    const std::optional<double> c = parsenumber(parts[0]), r = parsenumber(parts[1]);
    if (!c || !r) return std::nullopt;
    return PaletteColour{static_cast<int>(*c), static_cast<int>(*r)};
}

// The pack's own areas, from the section "endingareas" of its world data: per index i the keys
// iname, iX, iY, icolour and ilevel. An entry without a level or with a bad cell or colour is
// left out.
std::vector<EndingArea> packareas() {
    std::vector<EndingArea> out;
    // Every index from 0 to 63 is tried, so a gap in the numbering does not end the list. The keys
    // of entry 3 are "3name", "3X", "3Y", "3colour" and "3level".
    for (int i = 0; i < MAX_ENDING_AREAS; ++i) {
        const std::string idx = std::to_string(i);
        auto get = [&](const char* key) { return host_read("world", "endingareas", idx + key); };
        const std::string level = get("level");
        // An index without a level counts as unused and is passed over silently; the alert below
        // is for entries that were begun but cannot be used.
        if (level.empty()) continue;
        const std::optional<double> x = parsenumber(get("X")), y = parsenumber(get("Y"));
        const std::optional<PaletteColour> colour = colourpair(get("colour"));
        if (!x || !y || !colour) {
            host_alert("Ending area " + idx + " needs a cell and a colour; left out");
            continue;
        }
        // Cells are cut to whole numbers here, but their range is not tested; island does that
        // against the actual room size.
        out.push_back({get("name"), static_cast<int>(*x), static_cast<int>(*y), *colour, level});
    }
    return out;
}

// The island with the middle flower and one flower for each completed area.
void island(ObjectRecord& data) {
    clearunits();
    host_loop("clear", 1);
    ObjectRecord* gd = g_load.generaldata;
    gd->values[MODE] = 3;
    // Changing the phase here also ends the wait in phase2, so the island is built once and not
    // again on the next frame.
    data.values[ENDPHASE] = 3;
    data.values[ENDTIMER] = 0;
    // Takes back the 1 that blossomstep set at the end of phase 1. IGNORE is set in its place and
    // stays until ending_leave clears it.
    gd->values[ONLYARROWS] = 0;
    gd->values[IGNORE] = 1;
    gd->values[TRANSITIONED] = 0;
    gd->values[TRANSITIONREASON] = 0;
    const double tp = cutscene_tilepixels();
    const ScreenOffset centre = cutscene_centre();
    host_setroomoffset(centre.x, centre.y);
    host_loadbackimage("island,island_decor");
    levelborder();
    const bool m = mobilebuild();
    const double fp = g_load.f_tilesize * tilemult() * spritemult();
    if (m)
        flowerprop("endingflower", fp * 16 - 64, fp * 14 - 28, 1, 2, 1);
    else
        flowerprop("endingflower", tp * 16, tp * 14, 1, 2, 1);
    // Completion is stored per world: for a world named "abc" the section is "abc_complete", with
    // one key for each area's level.
    const std::string section = gd->strings[WORLD] + "_complete";
    for (const EndingArea& a : endingareas()) {
        // A missing or unreadable value parses to none, which is not equal to 1, so such an area
        // counts as not completed.
        if (parsenumber(host_read("save", section, a.level)) != 1.0) continue;
        // The island is the room: an area beside it has no place for its flower.
        if (a.xpos < 0 || a.ypos < 0 || a.xpos >= g_load.roomsizex || a.ypos >= g_load.roomsizey) {
            host_alert("Ending area " + a.name + " lies outside the room; it has no flower");
            continue;
        }
        // The half cell moves the flower from the corner to the middle of its cell. With 48 pixels
        // a cell, column 10 lies at Xoffset + 504.
        const double x =
            m ? g_load.Xoffset + fp * (a.xpos + 0.5) - 64 : g_load.Xoffset + tp * (a.xpos + 0.5);
        const double y =
            m ? g_load.Yoffset + fp * (a.ypos + 0.5) - 28 : g_load.Yoffset + tp * (a.ypos + 0.5);
        // The flower opens with bloom 1 at once. Its colour is handed over as text, "1,4" for the
        // mountain of the built-in table.
        const ObjectId f = flowerprop("otherarea", x, y, 2, 1, 1);
        if (ObjectRecord* r = getobject(f))
            r->strings[SPECIAL_COLOUR] =
                std::to_string(a.colour.col) + "," + std::to_string(a.colour.row);
    }
}

void phase2(ObjectRecord& data, int t) {
    if (t == 30) setbloom("you", 3);
    if (t == 250) {
        setbloom("you", 1);
        host_playsound_musicvolume("ending_reverse_tovi_loop_end", 4);
    }
    if (t == 430) {
        g_load.generaldata->values[TRANSITIONREASON] = 0;
        wipe();
    }
    // Frame 430 itself is left out, so the flag is looked at only after wipe has cleared it. There
    // is no upper limit: the phase holds until the wipe has covered the screen.
    if (t > 430 && g_load.generaldata->values[TRANSITIONED] == 1) island(data);
}

ObjectId theend(const std::string& cls, double x, double y) {
    const ObjectId id = host_effectcreate(cls);
    if (ObjectRecord* r = getobject(id)) {
        r->x = x;
        r->y = y;
        r->layer = 2;
    }
    return id;
}

void phase3(ObjectRecord& data, int t) {
    const double mx = g_load.screenw * 0.5, my = g_load.screenh * 0.5;
    const double half = g_load.tilesize * 0.5;
    if (t == 30) host_playsound("dididi");
    if (t == 700) {
        // Two copies are made 4 pixels apart, the lower one recoloured and the upper one given
        // style -1. With a screen height of 480 and a tile size of 24 they stand at y 232 and 228,
        // and the backing that follows at 236.
        host_setcolour(theend("Ending_theend", mx, my + 4 - half), 1, 2);
        if (ObjectRecord* r = getobject(theend("Ending_theend", mx, my - half)))
            r->values[THEEND_STYLE] = -1;
    }
    if (t == 750) {
        theend("Ending_theend_back", mx, my + 8 - half);
        host_playsound("themetune");
    }
    if (t == 1150) wipe();
    // The same wait as in phase2: the level is cleared only once the wipe hides it.
    if (t > 1150 && g_load.generaldata->values[TRANSITIONED] == 1) {
        clearunits();
        host_loop("clear", 1);
        g_load.generaldata->values[MODE] = 3;
        data.values[ENDPHASE] = 4;
        // The negative start delays the credits. The first call of phase 4 sees frame -99, and the
        // row at frame 80 runs on the 180th call.
        data.values[ENDTIMER] = -100;
        host_playmusic("ending", 0, 1, 1);
        host_channelvolume(1, 0);
        host_channelvolume(2, 0);
    }
}

void phase4(ObjectRecord& data, int t) {
    // The whole table is scanned each frame, so row order matters only within one frame, as with
    // the five rows at 540. The timer rises by one per call, so a row runs once; a jump in the
    // timer would skip rows.
    for (const CreditsAction& a : g_endingtables.schedule) {
        if (a.frame != t) continue;
        switch (a.step) {
        case S::Place:
            ending_load(g_endingtables.creditstiles, a.tag, a.x, a.y);
            break;
        case S::Move:
            // The offsets are passed on as text and still in grid steps, unlike in ending_load,
            // which turns steps into pixels itself.
            host_hack_movecredit(a.tag, numbertext(a.x), numbertext(a.y), a.show);
            break;
        case S::Remove:
            host_hack_removecredit(a.tag);
            break;
        case S::Recolour:
            // The colour goes to every special with this tag; when none is left on the screen the
            // step does nothing.
            for (ObjectId id : host_findspecial(a.tag))
                host_setcolour(id, a.colour.col, a.colour.row);
            break;
        }
    }
    if (t == CREDITS_END) {
        g_load.generaldata->values[MODE] = 2;
        data.values[ENDPHASE] = 5;
        data.values[ENDTIMER] = 0;
        data.values[ENDCREDITS] = 1;
    }
}

void phase5(ObjectRecord&, int t) {
    // All roll tiles are made on this one frame; the spacing between them comes from their
    // starting heights, not from separate start times.
    if (t != ROLL_PLACE) return;
    for (const RollTile& r : g_endingtables.roll)
        ending_load(g_endingtables.rolltiles, r.tag, r.x, r.y);
}

void phase6(ObjectRecord&, int t) {
    if (t == 2) ending_load(g_endingtables.closetiles, "tovi", 0, 0.3);
    if (t == 60) {
        TextStyle style;
        style.centred = true;
        style.layer = 2;
        style.size = 2;
        // The text stands 1.6 * 96 = 153.6 pixels above the centre, clear of the picture, which
        // was placed 0.3 * 96 = 28.8 pixels below it.
        writetext(langtext("ending"), 0, g_load.screenw * 0.5,
                  g_load.screenh * 0.5 - CREDITS_STEP * 1.6, "ending", style);
    }
}

} // namespace

// Filled during start-up, so a static initialiser in another source file must not read it: the
// order between files is not fixed.
const EndingTables g_endingtables = maketables();

std::vector<EndingArea> endingareas() {
    std::vector<EndingArea> pack = packareas();
    // A pack's list replaces the built-in one and is not merged with it. When all of its entries
    // were left out, the built-in table is used as well.
    return pack.empty() ? g_endingtables.otherareas : pack;
}

double cutscene_tilepixels() {
    return g_load.tilesize * tilemult();
}

ScreenOffset cutscene_centre() {
    // Half of what the room leaves free on each axis. A screen 854 wide and 35 columns of 24
    // pixels (840) give 7; a room larger than the screen gives a negative offset.
    const double tp = cutscene_tilepixels();
    return {(g_load.screenw - g_load.roomsizex * tp) * 0.5,
            (g_load.screenh - g_load.roomsizey * tp) * 0.5};
}

bool mobilebuild() {
    return g_load.generaldata && g_load.generaldata->strings[BUILD] == "m";
}

std::vector<ObjectRecord*> unitsnamed(const std::string& name) {
    // The list is a copy, so a caller may change the unit list while going through it. The
    // pointers themselves last no longer than their units.
    std::vector<ObjectRecord*> out;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == name) out.push_back(u);
    return out;
}

ObjectId flowerprop(const std::string& tag, double x, double y, double style, double size,
                    std::optional<double> bloom) {
    const ObjectId id = host_specialcreate("Flower_center");
    ObjectRecord* r = getobject(id);
    if (!r) return id;
    r->x = x;
    r->y = y;
    r->strings[SPECIAL_TAG] = tag;
    r->values[FLOWER_STYLE] = style;
    r->values[FLOWER_SIZE] = size;
    // Without a bloom value the slot is left as the host created it; it is not set to 0.
    if (bloom) r->values[FLOWER_BLOOM] = *bloom;
    return id;
}

void setbloom(const std::string& tag, double bloom) {
    for (ObjectId id : host_findspecial(tag))
        if (ObjectRecord* r = getobject(id)) r->values[FLOWER_BLOOM] = bloom;
}

ObjectId ending_load(const std::vector<CreditsTile>& database, const std::string& name, double x,
                     double y) {
    const CreditsTile* row = nullptr;
    // The search does not stop at a match, so the last row wins if a tag appears twice.
    for (const CreditsTile& t : database)
        if (t.tag == name) row = &t;
    if (!row) {
        host_alert("No credits tile named " + name);
        return 0;
    }
    const ObjectId id = host_specialcreate("Ending_credits");
    ObjectRecord* r = getobject(id);
    if (!r) return 0;
    // The object itself starts outside the top left corner, while its place on the screen goes
    // into XPOS and YPOS. XPOS is held within the width: on a screen 640 wide, step -3.75 gives
    // 320 - 360 = -40, which becomes 0.
    r->x = -96;
    r->y = -96;
    r->values[ONLINE] = 1;
    // A tile never stands beside the screen; below it the roll carries it up.
    r->values[XPOS] = std::clamp(g_load.screenw * 0.5 + x * CREDITS_STEP, 0.0,
                                 static_cast<double>(g_load.screenw));
    // The height is not clamped, because the roll needs its tiles to start far below the screen.
    r->values[YPOS] = g_load.screenh * 0.5 + y * CREDITS_STEP;
    r->direction = row->frame;
    r->strings[SPECIAL_TAG] = name;
    host_setcolour(id, row->colour.col, row->colour.row);
    return id;
}

void playscript(ObjectId dataid, int phaseslot, int timerslot,
                const std::vector<ScriptPhase>& phases) {
    ObjectRecord* data = getobject(dataid);
    // When any of these is missing the counter does not advance either, so the script pauses and
    // resumes on the same frame.
    if (!data || !g_load.generaldata || !g_load.generaldata2) return;
    const int phase = static_cast<int>(data->values[phaseslot]);
    data->values[timerslot] += 1;
    const int t = static_cast<int>(data->values[timerslot]);
    // The test for phase 1 comes first so that a negative phase is not cast to a huge unsigned
    // index. The counter has already moved by now, even for a phase without a function.
    if (phase >= 1 && static_cast<size_t>(phase) <= phases.size() && phases[phase - 1])
        phases[static_cast<size_t>(phase - 1)](*data, t);
}

void ending(ObjectId enddataid) {
    // The position in this list is the phase number less one, so an entry cannot be inserted
    // without renumbering the phases set in the code above.
    static const std::vector<ScriptPhase> phases = {phase1, phase2, phase3, phase4, phase5, phase6};
    playscript(enddataid, ENDPHASE, ENDTIMER, phases);
}

void ending_start(ObjectId enddataid, ObjectId player, ObjectId endunit) {
    ObjectRecord* data = getobject(enddataid);
    if (!data) return;
    // The ids are kept in number slots of the record and cast back to ObjectId where the phases
    // look the units up.
    data->values[ENDPLAYER] = player;
    data->values[ENDUNIT] = endunit;
    data->values[ENDPHASE] = 1;
    data->values[ENDTIMER] = 0;
    data->values[ENDCREDITS] = 0;
}

void ending_leave(ObjectId enddataid) {
    // The record and the two general data objects are tested separately, so whatever still exists
    // is put back even when another one is already gone.
    if (ObjectRecord* data = getobject(enddataid)) {
        data->values[ENDPHASE] = 0;
        data->values[ENDTIMER] = 0;
        data->values[ENDCREDITS] = 0;
    }
    if (g_load.generaldata2) g_load.generaldata2->values[ENDINGGOING] = 0;
    if (ObjectRecord* gd = g_load.generaldata) {
        gd->values[ONLYARROWS] = 0;
        gd->values[IGNORE] = 0;
        gd->values[MODE] = 0;
    }
}

} // namespace rg
