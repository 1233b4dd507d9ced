/*
 * Plays a closing scene in three timed phases and ends by opening the credits menu.
 * allisdone_start puts the data object in phase 1 with its timer at 0, and allisdone hands the
 * phase and timer slots to playscript with the phase functions. A phase moves the scene on by
 * writing the next number to ALLISDONE and zeroing ENDTIMER, so the times in each phase count from
 * its own start.
 */
#include "worldmap/allisdone.hpp"

#include "host/host.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/menu.hpp"
#include "turn/effects.hpp"
#include "worldmap/ending.hpp"

namespace rg {

// An entry's position becomes its slot number in preload(), from 0 for the first to 16 for the
// last, so reordering the list renumbers the slots.
const std::vector<PreloadSprite> g_allisdone_preload = {
    {"tovi_0", 0},   {"vazu_16", 0},     {"wall_0", 0},    {"flag_0", 0},     {"skull_24", 0},
    {"jelly_0", 1},  {"cog_0", 1},       {"leaf_0", 1},    {"statue_24", 0},  {"tree_0", 0},
    {"rocket_8", 1}, {"text_tovi_0", 0}, {"text_is_0", 0}, {"text_you_0", 0}, {"fruit_0", 0},
    {"fire_0", 1},   {"bird_16", 1}};

namespace {

constexpr int RISE_FRAMES = 119; // the camera eases up, then is set to its place

double centrex() {
    return cutscene_centre().x;
}
double centrey() {
    return cutscene_centre().y;
}

// The final lift of the camera over the tall island picture.
double lift() {
    if (!mobilebuild()) return 480;
    // With a multiplier of 2 and a tile size of 24 the lift is 480 * 2 + 2 * 24 = 1008; without
    // spritedata the multiplier counts as 1.
    const double sm = g_load.spritedata ? g_load.spritedata->values[SPRITEMULT] : 1;
    return 480 * sm + 2 * g_load.f_tilesize;
}

// The credits menu takes the place of the menu on top.
void opencredits() {
    if (g_menu.menu.empty())
        g_menu.menu.push_back(ENDCREDITS_MENU);
    else
        g_menu.menu.front() = ENDCREDITS_MENU;
    if (g_load.editor) g_load.editor->strings[MENU] = ENDCREDITS_MENU;
}

void smoke(int count, PaletteColour colour) {
    const bool m = mobilebuild();
    particles("smoke", m ? 14 : 16, m ? 24 : 23, count, colour, 2, 1);
}

void phase1(ObjectRecord& data, int t) {
    if (t != 350) return;
    g_load.generaldata->values[IGNORE] = 1;
    data.values[ALLISDONE] = 2;
    data.values[ENDTIMER] = 0;
    host_setroomoffset(centrex(), centrey() + 1024);
    host_loadbackimage("island_full");
    host_movebackimage(0, -480);
    host_movebackimage(mobilebuild() ? -12 : -24, 0);
}

void preload() {
    const ObjectId holder = host_specialcreate("customsprite");
    for (size_t i = 0; i < g_allisdone_preload.size(); ++i)
        host_loadsprite(holder, g_allisdone_preload[i].sprite, static_cast<int>(i),
                        g_allisdone_preload[i].flag);
    host_cleanspecialremove(holder);
}

void phase2(ObjectRecord& data, int t) {
    const double f = lift();
    // Moves 3% of the remaining distance per frame, so the steps shrink. If Yoffset is still
    // centrey() + 1024 from phase 1 and the lift is 480, the first step is (-480 - 56 - 1024) *
    // 0.03 = -46.8. Easing never lands exactly, hence the fixed offset set at frame 120.
    if (t >= 1 && t <= RISE_FRAMES)
        host_scrollroom(0, (centrey() - f - 56 - g_load.Yoffset) * 0.03);
    if (t == 10) host_playsound("whoooooosh");
    if (t == RISE_FRAMES + 1) host_setroomoffset(centrex(), centrey() - f);
    if (t == 200) {
        host_playsound("burn3_short");
        smoke(10, {0, 3});
    }
    if (t >= 221 && t <= 419) smoke(2, {0, 4});
    if (t == 400) {
        host_playsound("ending_rumble_quiet");
        const ObjectId blob = host_effectcreate("Ending_done_blob");
        if (ObjectRecord* b = getobject(blob)) {
            b->x = 372 + g_load.Xoffset + (mobilebuild() ? 24 * 2.9 : 24);
            // Includes the lift f, so the blob follows the height the camera was raised to.
            b->y = 62 + g_load.Yoffset + 24 + f;
            b->scaleX = 0.01;
            b->scaleY = 0.01;
            b->values[EFFECT] = 1;
        }
        host_setcolour(blob, 0, 4);
    }
    if (t == 1140) {
        // The host empties the room: the unit tables must let go of it first.
        clearunits();
        host_loop("clear", 1);
        data.values[ALLISDONE] = 3;
        data.values[ENDTIMER] = 0;
        data.values[ENDCREDITS] = 1;
        host_setroomoffset(0, 0);
        preload();
    }
}

void phase3(ObjectRecord&, int t) {
    // ALLISDONE stays 3 from here on, so this exact match is what keeps later frames from opening
    // the credits again.
    if (t != 350) return;
    g_load.generaldata->values[MODE] = 2;
    opencredits();
}

} // namespace

void allisdone(ObjectId enddataid) {
    static const std::vector<ScriptPhase> phases = {phase1, phase2, phase3};
    playscript(enddataid, ALLISDONE, ENDTIMER, phases);
}

void allisdone_start(ObjectId enddataid) {
    ObjectRecord* data = getobject(enddataid);
    if (!data) return;
    data->values[ALLISDONE] = 1;
    data->values[ENDTIMER] = 0;
    data->values[ENDCREDITS] = 0;
}

} // namespace rg
