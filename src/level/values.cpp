/*
 * Builds the constant tables declared in the header and provides the lookups and the particle step
 * that read them. Most tables are literals; the regular ones (title letters, raw inputs, keyboard
 * names, old tile sheet) are assembled by local helpers that run once during static
 * initialisation, so a static initialiser in another source file must not count on them being
 * ready. The find functions return pointers into these tables, with nullptr for a missing entry.
 * The particle step writes its results into the record it is given and takes its randomness from
 * the caller's draw function.
 */
#include "level/values.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"

#include <cmath>

namespace rg {

// Ids 0 to 4 follow the same order as the facings in ndirs, so "up" is 1 and ndirs[1] is (0, -1).
// The order of dirs differs: dirs[1] points down. Ids from 5 up are commands without a vector and
// lie outside both arrays.
const std::map<std::string, int> keys{
    {"right", 0}, {"up", 1},   {"left", 2},
    {"down", 3},  {"idle", 4}, {"restart", 5},
    {"undo", 6},  {"quit", 7}, {"restart_instant", 8},
};

// ---- Interface colours ---------------------------------------------------------------------

namespace {

// The title screen spells "RULE GRID" letter by letter and asks for one colour per letter:
// "r1" is the R of RULE, "r2" the R of GRID. Both words are the outer words of the title, so
// all their letters take the title colour (4,1); the middle-word colour (0,3) is left to the
// dash between them.
std::map<std::string, PaletteColour> intro_colours() {
    std::map<std::string, PaletteColour> intro{
        {"presents", {1, 4}},   {"dim_purple", {4, 0}}, {"dim_white", {0, 2}},
        {"editorhype", {2, 3}}, {"dash", {0, 3}},
    };
    // Map keys must be unique, so the two Rs need separate names. The eight letters join the five
    // entries above, which makes thirteen.
    for (const char* letter : {"r1", "u", "l", "e", "g", "r2", "i", "d"})
        intro[letter] = {4, 1};
    return intro;
}

} // namespace

// The first brace fills roles and the second fills groups. "intro" exists only as a group, so
// asking for it without a sub-key finds nothing.
const UiColours colours{
    {
        {"default", {0, 3}},
        {"background", {0, 4}},
        {"edge", {1, 0}},
        {"backparticles", {6, 4}},
        {"editorui", {3, 2}},
        {"selector", {1, 4}},
        {"level", {0, 3}},
        {"path", {4, 1}},
        {"menu_background", {1, 0}},
        {"toggle_on", {4, 1}},
        {"blocked", {2, 2}},
    },
    {{"intro", intro_colours()}},
};

// The result points into the constant table, so it stays valid while the program runs and must not
// be freed. Both maps are searched with find, because operator[] would insert missing names and
// does not compile on a const map.
const PaletteColour* find_uicolour(const std::string& key, const std::string& subkey) {
    // An empty sub-key selects the roles table, and groups are not tried as a fallback. "edge"
    // alone gives (1,0), while "intro" with "dash" gives (0,3).
    if (subkey.empty()) {
        auto it = colours.roles.find(key);
        return it == colours.roles.end() ? nullptr : &it->second;
    }
    auto group = colours.groups.find(key);
    // This test has to come before the inner search, since an end iterator has no group to look
    // in.
    if (group == colours.groups.end()) return nullptr;
    auto it = group->second.find(subkey);
    return it == group->second.end() ? nullptr : &it->second;
}

const std::array<PaletteColour, 6> flowers{{{1, 4}, {2, 4}, {2, 3}, {1, 3}, {4, 2}, {5, 3}}};

// ---- Ambient particle kinds ----------------------------------------------------------------

const std::vector<ParticleType> particletypes{
    {"bubbles", 30, {0}, {1, 0}, ParticleExtra::Bubbles},
    {"soot", 30, {1}, {0, 1}, ParticleExtra::Bubbles},
    {"sparks", 40, {1}, {2, 3}, ParticleExtra::Sparks},
    {"dust", 50, {1}, {1, 0}, ParticleExtra::Dust},
    {"snow", 30, {1}, {0, 3}, ParticleExtra::Snow},
    {"clouds", 90, {2, 12}, {4, 3}, ParticleExtra::Clouds},
    {"smoke", 30, {3}, {1, 0}, ParticleExtra::Smoke},
    {"pollen", 20, {5}, {1, 0}, ParticleExtra::Pollen},
    {"stars", 40, {6, 7}, {3, 2}, ParticleExtra::Stars},
    {"glitter", 60, {8}, {3, 1}, ParticleExtra::Glitter},
    {"leaves", 30, {9, 10}, {6, 0}, ParticleExtra::Leaves},
    {"rain", 50, {11}, {3, 2}, ParticleExtra::Rain},
    {"world", 40, {13}, {4, 0}, ParticleExtra::World},
};

// Compares names exactly, in table order, and returns the first match. The pointer stays good
// because the vector is const and never reallocates. "soot" yields its own record, with its own
// frame and colour, although it shares the Bubbles step.
const ParticleType* find_particletype(const std::string& name) {
    for (const ParticleType& t : particletypes)
        if (t.name == name) return &t;
    return nullptr;
}

namespace {

// Keeps the sprite's proportions. Clouds set the two axes themselves because they are slightly
// flattened.
void set_scale(ObjectRecord& p, double s) {
    p.scaleX = s;
    p.scaleY = s;
}

// A recolouring is shown by the host and recorded, so the particle's COLOUR slot always
// names the pair it shows.
void recolour(ObjectRecord& p, int col, int row) {
    // The host needs the object's handle, whereas the slot below holds the same pair as text:
    // column 1, row 3 becomes "1,3". Change both together, or the record and the screen disagree.
    host_setcolour(p.fixed, col, row);
    p.strings[COLOUR] = std::to_string(col) + "," + std::to_string(row);
}

// Uses up one draw whether it hits or not, so the number of draws a kind makes does not depend on
// the outcome.
bool one_in_four(const RandomDraw& draw) {
    return draw(1, 4) == 1;
}

// Rising kinds: an upward speed, and the faster the particle the larger it is.
void rise(ObjectRecord& p, const RandomDraw& draw, double size) {
    // Screen y grows downwards, so a negative speed moves up. The draw gives -3, -2 or -1 and
    // never 0, which would leave the particle still and with a scale of zero.
    p.values[YVEL] = draw(-3, -1);
    // The minus sign turns the negative speed into a positive scale. With size 0.33, a speed of -3
    // gives 0.99 and a speed of -1 gives 0.33.
    set_scale(p, -size * p.values[YVEL]);
}

} // namespace

// Needs a particle whose direction and base colour are already set, because Stars reads the
// direction and most recolourings happen only by chance. Slots a kind does not mention keep their
// earlier values; Bubbles, for instance, leaves XVEL alone. The order of draws matters when the
// caller passes a repeatable generator: swapping two of them changes every later value.
void particle_extra_step(ParticleExtra kind, ObjectRecord& p, const RandomDraw& draw) {
    switch (kind) {
    case ParticleExtra::Bubbles:
        rise(p, draw, 0.33);
        break;
    case ParticleExtra::Sparks: {
        rise(p, draw, 0.23);
        // Picks the row within palette column 2. Row 3 is also the table's colour for sparks, so
        // one draw in three leaves the look unchanged.
        int row = draw(2, 4);
        recolour(p, 2, row);
        break;
    }
    case ParticleExtra::Dust:
        // The factor makes dust a tenth larger than bubbles at the same speed: 0.363 to 1.089.
        rise(p, draw, 0.33 * 1.1);
        break;
    case ParticleExtra::Snow: {
        // Drifts left at 1.0 to 5.0.
        p.values[XVEL] = draw(-50, -10) * 0.1;
        // The size of the drift drives both fall speed and scale, so it must be positive; the
        // signed value would send snow upwards with a negative scale.
        double sideways = std::abs(p.values[XVEL]);
        // Falls at 0.5 to 1.5 times the drift, so fast flakes also fall fast. Draws of -30 and 10
        // give a drift of -3, a fall of 3 and a scale of 0.6.
        p.values[YVEL] = sideways * (draw(5, 15) * 0.1);
        set_scale(p, 0.2 * sideways);
        p.flags[INFRONT] = true;
        break;
    }
    case ParticleExtra::Clouds:
        // Width ranges from 0.7 to 1.3 and the rest follows from it. A draw of -30 gives width
        // 0.7, height 0.63 and a speed of -0.7 on both axes, so clouds move up and left, larger
        // ones faster.
        p.scaleX = 1 + draw(-30, 30) * 0.01;
        p.scaleY = 0.9 * p.scaleX;
        p.values[XVEL] = -p.scaleX;
        p.values[YVEL] = -p.scaleX;
        break;
    case ParticleExtra::Smoke:
        // A whole degree over the full circle; 360 is left out because it would repeat 0.
        p.angle = draw(0, 359);
        set_scale(p, 1 + draw(-30, 30) * 0.01);
        p.values[YVEL] = -1;
        // Ranges from -1.25 to 1.25 in steps of 0.05, and may be exactly 0.
        p.values[DIR] = draw(-25, 25) * 0.05;
        break;
    case ParticleExtra::Pollen:
        // Sideways speed runs from -2 to 2, either way or none, while the fall below is always
        // between 2 and 4.
        p.values[XVEL] = draw(-20, 20) * 0.1;
        p.values[YVEL] = draw(40, 80) * 0.05;
        set_scale(p, draw(2, 5) * 0.2);
        break;
    case ParticleExtra::Stars:
        // Relies on the frames 6 and 7 listed for "stars" in the table. Frame 6 gives speeds of
        // 0.05 to 0.55 and frame 7 gives 1.05 to 1.55; the added 0.05 keeps the slowest star
        // moving. Changing the frames in the table means changing this line and the test below.
        p.values[XVEL] = (p.direction - 6) + draw(0, 5) * 0.1 + 0.05;
        if (p.direction == 7) recolour(p, 1, 3);
        set_scale(p, draw(2, 5) * 0.2);
        break;
    case ParticleExtra::Glitter:
        // Two separate draws; when both hit, the later colour stays.
        if (one_in_four(draw)) recolour(p, 4, 2);
        // Since this draw wins a tie, (0,3) appears in 4 of 16 cases, (4,2) in 3 of 16, and the
        // kind's own colour stays in 9 of 16.
        if (one_in_four(draw)) recolour(p, 0, 3);
        set_scale(p, draw(2, 5) * 0.2);
        break;
    case ParticleExtra::Leaves:
        // Three leaves in four keep the table's colour (6,0).
        if (one_in_four(draw)) recolour(p, 6, 3);
        set_scale(p, draw(3, 6) * 0.2);
        p.values[XVEL] = draw(-30, -10) * 0.1;
        // Falls at 0 to 0.5, well below the leftward speed of 1 to 3, so leaves travel mostly
        // sideways.
        p.values[YVEL] = draw(0, 10) * 0.05;
        break;
    case ParticleExtra::Rain:
        set_scale(p, draw(3, 5) * 0.2);
        // Between 80 and 81, far faster than the other kinds; the small spread keeps drops from
        // moving in lockstep.
        p.values[YVEL] = 80 + draw(0, 10) * 0.1;
        break;
    case ParticleExtra::World: {
        // Scale runs from 0.2 to 4.2 in steps of 0.01.
        double s = 0.2 + draw(0, 400) * 0.01;
        set_scale(p, s);
        double sign = draw(1, 2) == 1 ? -1.0 : 1.0;
        // The magnitude shrinks as the scale grows: 1.9 at scale 0.2, 1 at scale 2 and 0 at scale
        // 4. Above 4 the bracket turns slightly negative, down to -0.1, which reverses the drawn
        // sign.
        p.values[DIR] = sign * (2 - 0.5 * s);
        break;
    }
    }
}

// ---- Name-entry titles ---------------------------------------------------------------------

const std::map<int, NameGivingTitle> namegivingtitles{
    {1, {"namegiving_newworldname", "minlen1,maxlen24"}},
    {2, {"namegiving_changelevelname", "minlen1,maxlen24"}},
    {3, {"namegiving_newlevelname", "minlen1,maxlen24"}},
    {4, {"namegiving_changeunitname", "lower,minlen1,maxlen24"}},
    {5, {"namegiving_changeunittype", "lower,minlen1,maxlen12"}},
    {6, {"namegiving_newthemename", "minlen1,maxlen16"}},
    {7, {"namegiving_objectsearchstring", "lower,minlen1,maxlen12"}},
    {8, {"namegiving_newthemename", "minlen1,maxlen16"}},
    {9, {"namegiving_levelauthor", "maxlen16"}},
    {10, {"namegiving_worldauthor", "maxlen16"}},
    {11, {"namegiving_changeworldname", "minlen1,maxlen24"}},
    {12, {"namegiving_downloadcode", "upper,maxlen9"}},
    {13, {"namegiving_levelsearchstring", "minlen1,maxlen24"}},
    {14, {"namegiving_spritesearchstring", "lower,minlen1,maxlen24"}},
    {15, {"namegiving_slotname", "minlen1,maxlen16"}},
    {16, {"namegiving_subtitle", "maxlen26"}},
    {17, {"namegiving_editor_autopick", "lower"}},
    {18, {"namegiving_currobjlist_autoadd", "lower"}},
    {19, {"namegiving_changeunittype", ""}},
};

NameGivingEntry namegivingtitle(int index) {
    auto it = namegivingtitles.find(index);
    if (it == namegivingtitles.end()) return {"", NAMEGIVING_DEFAULT_FILTERS};
    // Only an absent filter string falls back to the defaults; one that is present is returned as
    // it stands, even if empty. The caller gets copies, so changing them does not touch the table.
    return {it->second.title, it->second.filters.value_or(NAMEGIVING_DEFAULT_FILTERS)};
}

// ---- Input glyphs --------------------------------------------------------------------------

namespace {

// The index numbers run on without a gap: buttons take 1 to 25, axes 26 to 34, hat positions 35 to
// 44, and the missing-input glyph has 45. Adding an input in the middle means shifting the ranges
// after it.
std::map<std::string, BindGlyph> raw_binds() {
    std::map<std::string, BindGlyph> raw;
    for (int n = 0; n <= 24; ++n)
        raw["b" + std::to_string(n)] = {n + 1, 0, n};
    // Each axis pair shares one glyph.
    for (int n = 0; n <= 8; ++n)
        raw["a" + std::to_string(n)] = {26 + n, 0, 25 + n / 2};
    // Positions 1, 2, 4 and 8 carry the frames that the named table gives dpup, dpright, dpdown
    // and dpleft; the other positions share frame 13. The array must have an entry for each n of
    // the loop below.
    const int hat_frames[10] = {13, 17, 15, 13, 19, 13, 13, 13, 18, 13};
    for (int n = 0; n <= 9; ++n)
        raw["h0." + std::to_string(n)] = {35 + n, 2, hat_frames[n]};
    // Stored under its own key so that an ordinary lookup of "b-1" yields the same glyph as an
    // unknown input.
    raw["b-1"] = BIND_INPUT_MISSING;
    return raw;
}

// Order is the data here, because a name's 1-based position is its frame: A is 1, Z is 26, "1" is
// 27, "9" is 35, "0" is 36 and "Backspace" is 55. A name inserted anywhere but the end shifts all
// frames after it. The local list hides the namespace's keys map inside this function.
std::vector<std::string> keyboard_binds() {
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys.emplace_back(1, c);
    for (char c = '1'; c <= '9'; ++c)
        keys.emplace_back(1, c);
    for (const char* k :
         {"0", "Right", "Up", "Left", "Down",    ".",     ",",      "-",   "+",     "´",
          "'", "¨",     "§",  "<",    "Control", "Shift", "Return", "Esc", "Space", "Backspace"})
        keys.emplace_back(k);
    return keys;
}

} // namespace

// Sticks and their axes share pictures but not indices: leftstick, leftx and lefty all show frame
// 11 under indices 12, 14 and 15. Compare the index, not the frame, to tell such controls apart.
const BindTables binds{
    raw_binds(),
    {
        {"a", {1, 2, 0}},
        {"b", {2, 2, 1}},
        {"x", {3, 2, 2}},
        {"y", {4, 2, 3}},
        {"start", {5, 2, 4}},
        {"back", {6, 2, 5}},
        {"guide", {7, 2, 6}},
        {"leftshoulder", {8, 2, 7}},
        {"rightshoulder", {9, 2, 8}},
        {"lefttrigger", {10, 2, 9}},
        {"righttrigger", {11, 2, 10}},
        {"leftstick", {12, 2, 11}},
        {"rightstick", {13, 2, 12}},
        {"leftx", {14, 2, 11}},
        {"lefty", {15, 2, 11}},
        {"rightx", {16, 2, 12}},
        {"righty", {17, 2, 12}},
        {"dpup", {18, 2, 17}},
        {"dpright", {19, 2, 15}},
        {"dpdown", {20, 2, 19}},
        {"dpleft", {21, 2, 18}},
    },
    keyboard_binds(),
};

// ---- Button icons --------------------------------------------------------------------------

const std::map<std::string, int> bicons{
    {"controls_disablegamepad_off", 0},
    {"controls_disablegamepad_on", 1},
    {"r_arrow", 3},
    {"u_arrow", 4},
    {"l_arrow", 5},
    {"d_arrow", 6},
    {"cog", 7},
    {"dr_arrow", 10},
    {"du_arrow", 11},
    {"dl_arrow", 12},
    {"dd_arrow", 13},
    {"t_pen", 14},
    {"t_line", 15},
    {"t_fill", 16},
    {"t_rect", 17},
    {"t_frect", 18},
    {"t_erase", 19},
    {"t_select", 20},
    {"cross", 21},
    {"search", 22},
    {"rsearch", 23},
    {"tags", 24},
    {"o_add", 25},
    {"o_del", 26},
    {"o_edit", 27},
    {"l_separate", 28},
    {"l_pairs", 29},
    {"swap", 30},
    {"m_start", 31},
    {"m_settings", 32},
    {"m_credits", 33},
    {"m_erase", 34},
    {"m_return", 35},
    {"m_settings_grid_no", 36},
    {"m_settings_grid", 37},
    {"m_settings_wobble_no", 38},
    {"m_settings_wobble", 39},
    {"m_settings_particles_no", 40},
    {"m_settings_particles", 41},
    {"m_settings_shake_no", 42},
    {"m_settings_shake", 43},
    {"yes", 44},
    {"no", 45},
    {"m_settings_language", 46},
    {"m_settings_hand_right", 47},
    {"m_settings_hand_left", 48},
};

// ---- Letter sprites ------------------------------------------------------------------------

// In the order of the letter sheet: small letters, digits, punctuation and symbols, accented
// small letters, Cyrillic small letters, two Vietnamese letters, further characters, capital
// letters with ";" and the double quote, accented capitals and marks, Cyrillic capitals.
const std::array<int, 252> lookup_table{
    // a-z
    97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
    117, 118, 119, 120, 121, 122,
    // 0-9
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
    // punctuation and symbols (28)
    45, 46, 63, 33, 44, 39, 58, 95, 62, 60, 40, 41, 38, 43, 129315, 164, 163, 123, 125, 47, 36, 32,
    8217, 37, 8230, 183, 161, 191,
    // accented small letters (54)
    228, 246, 269, 271, 283, 287, 328, 345, 353, 357, 365, 382, 279, 230, 339, 235, 239, 252, 224,
    232, 236, 249, 226, 265, 234, 285, 293, 238, 309, 244, 349, 251, 227, 241, 245, 261, 281, 322,
    225, 263, 233, 237, 243, 324, 347, 250, 253, 378, 380, 229, 367, 248, 231, 351,
    // Cyrillic small letters
    1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082, 1083, 1084, 1085, 1086, 1087,
    1088, 1089, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098, 1099, 1100, 1101, 1102, 1103,
    1104, 1105,
    // Vietnamese
    7871, 7879,
    // further characters (25)
    193, 268, 305, 304, 26085, 26412, 35486, 188, 190, 352, 9658, 9650, 9668, 9660, 128169, 9807,
    9796, 26059, 24459, 26143, 33828, 20013, 25991, 31616, 20307,
    // A-Z, ";" and '"'
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
    89, 90, 59, 34,
    // accented capitals and marks (13)
    197, 201, 217, 223, 7838, 284, 348, 346, 379, 171, 187, 124, 42,
    // Cyrillic capitals
    1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055,
    1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068, 1069, 1070, 1071};

// ---- Instrument sounds ---------------------------------------------------------------------

PlayData play_data{
    {
        {"tovi", "beep5"},      {"box", "drum_kick"},  {"rock", "drum_snare"},
        {"key", "drum_hat"},    {"vazu", "tune_blop"}, {"skull", "tune_short2"},
        {"piano", "piano2"},    {"guitar", "guitar2"}, {"sax", "sax2"},
        {"drum", "drum_snare"}, {"hihat", "drum_hat"}, {"trumpet", "trumpet"},
        {"frog", "frog"},       {"fire", "burn6"},     {"lava", "burn5"},
        {"crystal", "clink"},   {"gem", "clink"},      {"shell", "clink"},
        {"vase", "clink"},      {"mirror", "clink"},   {"car", "honk"},
        {"water", "splash"},    {"fish", "splash"},    {"bubble", "splash"},
        {"crab", "splash"},     {"bottle", "splash"},  {"bunny", "boing"},
        {"arm", "drum_kick"},
    },
    {},
};

// ---- Control names -------------------------------------------------------------------------

const std::array<std::vector<std::string>, 4> controlnames{{
    {"right", "up", "left", "down", "right2", "up2", "left2", "down2", "idle", "undo", "restart",
     "confirm", "pause", "idle2", "undo2", "restart2", "confirm2"},
    {"move", "move2", "idle", "undo", "restart", "confirm", "pause", "idle2", "undo2", "restart2",
     "confirm2"},
    {"move",
     "rotate",
     "place",
     "copy",
     "drag",
     "undo",
     "scrollright_hotbar",
     "scrollleft_hotbar",
     "scrollright_tool",
     "scrollleft_tool",
     "currobjlist",
     "quickmenu",
     "swap",
     "scrollright_layer",
     "scrollleft_layer",
     "moveall",
     "altpress",
     "emptytile",
     "showdir",
     "cut",
     "autopick",
     "pickempty",
     "lock",
     "empty_hotbar",
     "save",
     "test"},
    {"move", "select", "swap", "drag", "tooltip", "scrollleft", "scrollright", "closemenu", "tags",
     "remove", "edit", "addnew", "search", "autoadd", "altsave", "settings", "menu"},
}};

// ---- Game content --------------------------------------------------------------------------

// Words spelled as one tile whose written-out form reads better split.
const std::map<std::string, std::string> word_names{
    {"nudgeright", "nudge right"}, {"nudgeup", "nudge up"},       {"nudgeleft", "nudge left"},
    {"nudgedown", "nudge down"},   {"fallright", "fall right"},   {"fallup", "fall up"},
    {"fallleft", "fall left"},     {"falldown", "fall down"},     {"lockedright", "locked right"},
    {"lockedup", "locked up"},     {"lockedleft", "locked left"}, {"lockeddown", "locked down"},
};

// Ids are keys, not positions: there is no row for 4, so a lookup must cope with a missing id.
const std::map<int, SoundEntry> soundnames{
    {1, {"destroy", 5}}, // a unit destroyed
    {2, {"vanish", 3}},  // a bonus taken, a level wiped as runaway
    {3, {"sink", 4}},
    {5, {"push", 5}},
    {6, {"tele", 3}},
    {7, {"open", 4}},
    {8, {"move", 5}}, // the default sound of a turn that changed something
    {9, {"melt", 3}},
    {10, {"done", 2}},
    {11, {"silent", std::nullopt}}, // PLAY plays its notes itself
};

// Negative y lifts the decoration, as screen y grows downwards. Check the list's length before
// indexing by facing: "tovi" has four entries, so facing 2 gives (-6, -9), but "vazu" and "robot"
// have a single one for all facings.
const std::map<std::string, std::vector<Vec2>> decor_offsets{
    {"vazu", {{0, -8}}},
    {"tovi", {{6, -9}, {0, -10}, {-6, -9}, {0, -7}}},
    {"robot", {{0, -10}}},
};

// ---- Old tile sheet ------------------------------------------------------------------------

namespace {

// The same name can stand at several positions, such as "wall", so the sheet maps positions to
// names but cannot be reversed into one position per name.
std::map<Vec2, std::string> old_sheet() {
    // Row y, column x; an empty name is no position of the old sheet.
    static const char* const rows[11][11] = {
        {"wall", "wall", "tovi", "vazu", "rock", "text_grass", "tile", "text_and", "text_hide",
         "text_follow", "text_float"},
        {"wall", "wall", "lava", "water", "wall", "text_empty", "text_tile", "text_weak",
         "text_back", "cloud", "pillar"},
        {"text_tovi", "text_vazu", "text_flag", "flag", "ice", "text_shift", "statue", "text_all",
         "text_right", "text_cloud", "text_pillar"},
        {"text_rock", "text_lava", "text_wall", "text_ice", "text_is", "text_statue", "text_more",
         "text_safe", "text_up", "star", "text_rose"},
        {"text_water", "text_win", "text_push", "text_stop", "text_move", "text_best", "text_tele",
         "hand", "text_left", "text_star", "text_red"},
        {"text_melt", "text_hot", "text_you", "text_not", "text_sink", "love", "door", "text_hand",
         "text_down", "dust", "text_violet"},
        {"text_stick", "text_defeat", "skull", "grass", "text_skull", "text_love", "text_door",
         "text_text", "text_restart", "text_dust", "text_blue"},
        {"key", "text_key", "text_open", "text_shut", "text_has", "box", "text_box", "belt",
         "text_make", "text_fall", "violet"},
        {"text_belt", "me", "text_me", "orb", "text_orb", "text_swap", "text_pull", "text_on",
         "text_star", "moon", "rose"},
        {"text_moon", "star", "moon", "hedge", "text_hedge", "text_level", "text_orb", "orb",
         "text_bonus", "text_moon", "text_group"},
        {"brick", "text_brick", "text_wonder", "text_eat", "text_statue", "statue", "", "", "", "",
         ""},
    };
    std::map<Vec2, std::string> sheet;
    // The array is indexed row first while the key is (x, y): rows[0][2] is "tovi" and is stored
    // under (2, 0). Unused cells must be written as "", since an entry left out of a row would be
    // a null pointer and the test reads its first character. The last row has five such cells,
    // which leaves 116 of the 121 positions in the map.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            if (*rows[y][x]) sheet[{x, y}] = rows[y][x];
    return sheet;
}

} // namespace

const std::map<Vec2, std::string> oldtilesheet = old_sheet();

} // namespace rg
