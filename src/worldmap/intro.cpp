/*
 * Plays the opening of the first level by uncovering its hidden words step by step. intro_prepare
 * hides the words and greys the units, intro_start sets phase 2, and dointro then plays one frame
 * per call through playscript. Phase 2 reveals four nouns, phases 3 and 4 place and open flowers
 * on the beat, phase 5 shows the beat words, and phase 6 shows the last word, releases the game
 * and notes in the save that the intro has played. Each phase hands over through nextphase, and
 * flowers are found again by tag across phases.
 */
#include "worldmap/intro.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/random.hpp"
#include "level/stores.hpp"
#include "level/units.hpp"
#include "worldmap/ending.hpp"

#include <cmath>

namespace rg {

// A reveal row is key, start frame, word to show, unit to settle, and the two sounds. The key
// doubles as the tag of the row's flowers, so it must differ from "is" and "you", which later
// phases use.
const IntroTables g_introtables = [] {
    IntroTables t;
    // The main pack's first level: VAZU IS YOU, WALL IS STOP, ROCK IS PUSH, FLAG IS WIN.
    t.reveals = {{"vazu", 160, "text_vazu", "vazu", "intro_reveal_1f", "intro_disappear_1"},
                 {"wall", 530, "text_wall", "wall", "intro_reveal_2f", "intro_disappear_2"},
                 {"rock", 900, "text_rock", "rock", "intro_reveal_3f", "intro_disappear_3"},
                 {"flag", 1220, "text_flag", "flag", "intro_reveal_4f", "intro_disappear_4"}};
    t.beatwords = {"text_is", "text_stop", "text_push", "text_win"};
    t.hiddenwords = {"text_vazu", "text_wall", "text_rock", "text_flag", "text_is",
                     "text_stop", "text_push", "text_win",  "text_you"};
    return t;
}();

namespace {

const IntroTables& T = g_introtables;

// The beat words in unit-list order.
std::vector<ObjectRecord*> beatunits() {
    // The units form the outer loop, so beats follow the order of the level's units and not the
    // order of T.beatwords.
    std::vector<ObjectRecord*> out;
    for (ObjectRecord* u : g_units.units)
        for (const std::string& w : T.beatwords)
            if (u->strings[UNITNAME] == w) out.push_back(u);
    return out;
}

void show(const std::string& name) {
    for (ObjectRecord* u : unitsnamed(name))
        u->visible = true;
}

void flowersover(const std::string& name, const std::string& tag, double style, double size) {
    for (ObjectRecord* u : unitsnamed(name))
        flowerprop(tag, u->x, u->y, style, size);
}

// A trembling unit shifts by up to two pixels each way; now and then a sparkle rises from
// the cell it is drawn on.
void tremble(ObjectRecord& u, bool sparkle) {
    u.x += plainrandom(-2, 2);
    u.y += plainrandom(-2, 2);
    // The size test guards the divisions below.
    if (!sparkle || g_load.tilesize <= 0) return;
    // Turns the pixel position back into a cell: x 253 with an offset of 7 and a tile size of 24
    // gives 10.25, rounded to 10.
    const double cx = (u.x - g_load.Xoffset) / g_load.tilesize;
    const double cy = (u.y - g_load.Yoffset) / g_load.tilesize;
    host_particles("bling", static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)), 1,
                   1, 1, 0, true);
}

// The unit settles into its own colour: the level's colour for its class when the level
// changes it, else the definition's, and the definition's draw layer.
void settle(ObjectRecord& u) {
    u.values[FLOAT] = 0;
    u.values[POSITIONING] = -10;
    auto ref = g_load.unitreference.find(u.strings[UNITNAME]);
    // A name without an entry falls back to the unit's own class, so the lookups below still have
    // a key.
    const std::string cls = ref != g_load.unitreference.end() ? ref->second : u.className;
    std::optional<PaletteColour> colour;
    if (auto ch = g_changes.changes.find(cls); ch != g_changes.changes.end() && ch->second.colour) {
        const std::vector<std::string> parts = host_parsestring(*ch->second.colour);
        // A colour that is too short or not numeric leaves the value empty, and the definition's
        // colour is used as if the level had made no change.
        if (parts.size() >= 2) {
            const std::optional<double> c = parsenumber(parts[0]), r = parsenumber(parts[1]);
            if (c && r) colour = PaletteColour{static_cast<int>(*c), static_cast<int>(*r)};
        }
    }
    auto def = g_metadata.tileslist.find(cls);
    if (!colour && def != g_metadata.tileslist.end()) colour = def->second.colour;
    if (colour) host_setcolour(u.fixed, colour->col, colour->row);
    if (def != g_metadata.tileslist.end()) u.values[ZLAYER] = def->second.layer;
}

// Only the record changes; the running call goes on with its old frame number, so code after a
// call to this still runs. The next call sees frame 1.
void nextphase(ObjectRecord& data, int phase) {
    data.values[INTROPHASE] = phase;
    data.values[INTROTIMER] = 0;
}

void reveal(ObjectRecord& data, const RevealRecord& r, int t) {
    // Each moment is counted from the one before. With waits of 10, 20 and 30, the row starting at
    // 530 would open at 540, show its word at 560 and settle its units at 590.
    const int open = r.start + T.wait_until_open;
    const int shown = open + T.wait_until_reveal;
    const int placed = shown + T.wait_until_position;
    // The settling frame has to lie inside this window, so wait_until_position must not exceed
    // disregard_after. Otherwise the units are not settled and the flag row does not start phase
    // 3.
    if (t < r.start || t > open + T.wait_until_reveal + T.disregard_after) return;
    if (t == r.start) {
        flowersover(r.what_to_reveal, r.key, 0, 0);
        host_playsound(r.appear_sound);
    }
    if (t == open) setbloom(r.key, 1);
    if (t == shown) {
        setbloom(r.key, 2);
        show(r.what_to_reveal);
        host_playsound(r.disappear_sound);
    }
    if (t == placed) {
        for (ObjectRecord* u : unitsnamed(r.what_to_position))
            settle(*u);
        // The test is on the row's name and not on the units found, so phase 3 also starts on a
        // level without a flag unit.
        if (r.what_to_position == "flag") nextphase(data, 3);
        // The random part gives a frequency from 35000 to 53000, so the sound differs a little
        // each time.
        host_playsound_full("whoooooosh_loud", 0, 0, 44000 + plainrandom(-9000, 9000));
    }
    if (t > shown && t < placed)
        for (ObjectRecord* u : unitsnamed(r.what_to_position))
            tremble(*u, t % 3 == 0);
}

// The IS beat: seven beats, with three silent ones after the fourth. A beat without its
// word still sounds, so the intro goes on on a level with fewer words.
void isbeat(ObjectRecord& data, int t) {
    if (t % 20 != 0) return;
    // Frames 160 to 220 give beats 1 to 4. Frames 240, 260 and 280 give 5 to 7 and return
    // silently. Frame 300 gives 8, less 3 is beat 5, and frame 340 gives beat 7, which ends the
    // phase.
    int k = t / 20 - 7;
    if (k > 7)
        k -= 3;
    else if (k >= 5)
        return;
    if (k < 1 || k > 7) return;
    const std::vector<ObjectRecord*> words = beatunits();
    if (static_cast<size_t>(k) <= words.size()) {
        const ObjectRecord* w = words[static_cast<size_t>(k - 1)];
        flowerprop("is", w->x, w->y, 2, 0);
    }
    host_playsound("intro_flower_" + std::to_string(k));
    if (k == 7) nextphase(data, 4);
}

void openbeat(ObjectRecord& data, int t) {
    if (t % 20 != 0) return;
    // Seven beats without a pause: frame 40 is beat 1 and frame 160 is beat 7. The phase moves on
    // at beat 7 even when there are fewer flowers.
    const int k = t / 20 - 1;
    if (k < 1 || k > 7) return;
    const std::vector<ObjectId> flowers = host_findspecial("is");
    if (static_cast<size_t>(k) <= flowers.size())
        if (ObjectRecord* f = getobject(flowers[static_cast<size_t>(k - 1)]))
            f->values[FLOWER_BLOOM] = 1;
    if (k == 7) nextphase(data, 5);
}

void phase5(ObjectRecord& data, int t) {
    if (t != 100) return;
    setbloom("is", 2);
    for (const std::string& w : T.beatwords)
        show(w);
    host_playsound("intro_disappear_1");
    nextphase(data, 6);
}

// The save files note that the intro has played: the shared file only "firsttime", the
// slot's file the keys the next start of the slot reads. "save" stays bound to the slot.
void storeplayed() {
    const std::string section = g_load.generaldata->strings[BASEWORLD];
    // Slot 0 stands in when there is no second general data object to name the slot.
    const int slot =
        g_load.generaldata2 ? static_cast<int>(g_load.generaldata2->values[SAVESLOT]) : 0;
    host_setfile("save", savefilepath(-1));
    host_store("save", section, "firsttime", "1");
    host_setfile("save", savefilepath(slot));
    for (const char* key : {"intro", "firsttime", "0level_intro"})
        host_store("save", section, key, "1");
}

void reveals(ObjectRecord& data, int t) {
    // Every row gets every frame and decides by its own window whether to act, so rows may overlap
    // in time.
    for (const RevealRecord& r : T.reveals)
        reveal(data, r, t);
}

void phase7(ObjectRecord& data, int t) {
    // Phase 0 has no function, so this ends the script.
    if (t == 141) nextphase(data, 0);
}

void phase6(ObjectRecord& data, int t) {
    if (t == 80) host_playsound("intro_reverse_tovi");
    if (t == 110)
        for (ObjectRecord* u : unitsnamed("text_you"))
            flowerprop("you", u->x, u->y, 1, 3);
    if (t == 280) setbloom("you", 1);
    // Trembling starts at 381 and also runs on frame 620, just before settle gives the tiles their
    // final state.
    if (t >= 381)
        for (ObjectRecord* u : unitsnamed("tile"))
            tremble(*u, t % 5 == 0);
    if (t != 620) return;
    setbloom("you", 2);
    for (ObjectRecord* u : unitsnamed("tile"))
        settle(*u);
    show("text_you");
    for (ObjectRecord* u : g_units.units) {
        u->values[A] = 0;
        u->values[VISUALDIR] = 0;
    }
    nextphase(data, 7);
    // Releases what intro_start set. Phase 7 still counts 141 frames after this, but no longer
    // holds the game.
    g_load.generaldata->values[IGNORE] = 0;
    storeplayed();
    data.values[VERYFIRSTTIME] = 0;
}

} // namespace

void dointro(ObjectId introdataid) {
    // The empty first entry keeps list position and phase number in step: the script starts at
    // phase 2, and phase 1 would do nothing.
    static const std::vector<ScriptPhase> phases = {nullptr, reveals, isbeat, openbeat,
                                                    phase5,  phase6,  phase7};
    playscript(introdataid, INTROPHASE, INTROTIMER, phases);
}

void intro_start(ObjectId introdataid) {
    ObjectRecord* data = getobject(introdataid);
    if (!data) return;
    data->values[INTROPHASE] = 2;
    data->values[INTROTIMER] = 0;
    data->values[VERYFIRSTTIME] = 1;
    if (g_load.generaldata) g_load.generaldata->values[IGNORE] = 1;
}

void intro_prepare() {
    // A word hidden here comes back only through a reveal row, the beat words in phase 5 or
    // "text_you" in phase 6. A name added to the hidden list needs one of these, or it stays
    // invisible.
    for (const std::string& w : T.hiddenwords)
        for (ObjectRecord* u : unitsnamed(w))
            u->visible = false;
    // These are the names that settle is later called for, which undoes the float value and the
    // colour set below.
    std::vector<std::string> settled{"tile"};
    for (const RevealRecord& r : T.reveals)
        settled.push_back(r.what_to_position);
    for (const std::string& name : settled)
        for (ObjectRecord* u : unitsnamed(name)) {
            u->values[FLOAT] = 1;
            host_setcolour(u->fixed, 0, 1);
        }
}

} // namespace rg
