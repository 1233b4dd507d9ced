#include "level/destroy.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"

#include <cmath>
#include <vector>

namespace rg {

DestroyState g_destroy;

namespace {

constexpr PaletteColour WIPE_COLOUR{4, 1};
constexpr int INFINITY_LIMIT = 200;

// The one-line warning near the top left of the screen; the host removes the group's letters
// after a while.
void timedwarning(const std::string& text) {
    const double t = g_load.f_tilesize;
    TextStyle style;
    style.centred = false;
    style.layer = 3;
    writetext(text, -1, t * 0.5, t * 1.5, "timedmessage", style);
}

bool ineditor() {
    return g_load.generaldata && g_load.generaldata->values[MODE] == 5;
}

// One more use of an effect already in the history, its counter given.
EffectDamping useagain(double& counter) {
    counter += 1;
    EffectDamping d;
    d.mult = counter > 5 ? 0.2 : 0.5;
    // A fractional counter carries last turn's use.
    if (counter != std::floor(counter)) d.suffix = "_short";
    return d;
}

// What every unit of a wipe asks for its particles, read once for the whole wipe.
struct WipeParticles {
    bool bling = false, win = false; // none for the silent styles
    const std::string effect = "destroylevel", field = "colour";
    const std::string blingkind = "bling", winkind = "win";
    // The wipe's counter in the effect history once the first unit has counted it: nothing
    // else counts or drops an effect while the units go.
    double* counter = nullptr;
    // The colour of the class met last: a wipe changes no class, and a class's units mostly
    // stand together in the registry. Others are resolved once each by the wipe's ColourMemo.
    std::string lastclass;
    PaletteColour lastcolour;
    bool anycolour = false;
};

// Only the bling shows the unit's own colour.
PaletteColour blingcolour(const ObjectRecord& unit, WipeParticles& w) {
    if (!w.anycolour || unit.className != w.lastclass) {
        w.lastcolour = getcolour(unit.fixed, w.field);
        w.lastclass = unit.className;
        w.anycolour = true;
    }
    return w.lastcolour;
}

// The particles one unit leaves as it is wiped.
void wipeparticles(const ObjectRecord& unit, WipeParticles& w) {
    const double mult = w.counter ? useagain(*w.counter).mult : checkeffecthistory(w.effect).mult;
    if (!w.counter) w.counter = &g_destroy.effecthistory.find(w.effect)->second;
    const int count = static_cast<int>(std::lround(10 * mult));
    const int x = static_cast<int>(unit.values[XPOS]);
    const int y = static_cast<int>(unit.values[YPOS]);
    if (w.bling) {
        const PaletteColour colour = blingcolour(unit, w);
        host_particles(w.blingkind, x, y, count, colour.col, colour.row, 1, true);
    } else if (w.win)
        host_particles(w.winkind, x, y, count, WIPE_COLOUR.col, WIPE_COLOUR.row, 1, true);
}

void wipeunits(const std::string& style) {
    // A wipe makes nothing and changes no class, so each class's colour is resolved once.
    const ColourMemo colours;
    WipeParticles w;
    w.bling = style.empty() || style == "toocomplex";
    w.win = style == "bonus";
    deleteevery([&w](const ObjectRecord& unit) { wipeparticles(unit, w); });
}

// The big centred message of a runaway level.
void wipemessage(const std::string& textid, double dy) {
    TextStyle style;
    style.centred = true;
    style.layer = 3;
    style.colour = WIPE_COLOUR;
    style.size = 3;
    writetext(langtext(textid), 0, g_load.screenw / 2.0 - 12, g_load.screenh / 2.0 + dy, "", style);
}

void wipeannounce(const std::string& style) {
    if (style == "infinity") {
        // A request made after the counter was reset still wipes, but silently.
        if (g_rules.HACK_INFINITY < INFINITY_LIMIT) return;
        wipemessage("ingame_infiniteloop", 60);
        g_rules.HACK_INFINITY = 0;
        host_playsound("infinity");
        const ObjectId sign = host_specialcreate("Special_infinity");
        if (ObjectRecord* r = getobject(sign)) {
            r->x = g_load.screenw / 2.0;
            r->y = g_load.screenh / 2.0 - 36;
            r->layer = 2;
        }
        host_setcolour(sign, WIPE_COLOUR.col, WIPE_COLOUR.row);
    } else if (style == "toocomplex") {
        wipemessage("ingame_toocomplex", 0);
        g_rules.HACK_INFINITY = 0;
        host_playsound("infinity");
    } else if (style == "bonus") {
        host_playsound("bonus");
    }
}

// The next rebuild starts from nothing; every index goes with the store so that no query
// finds a rule the store no longer holds.
void clearrules() {
    host_removeblockeffect(0);
    g_rules.updatecode = 1;
    g_features.features.clear();
    g_features.featureindex.clear();
    g_features.condfeatureindex.clear();
    g_features.visualfeatures.clear();
    g_features.notfeatures.clear();
    g_features.groupfeatures.clear();
    featureschanged(false);
}

} // namespace

void destroylevel_do() {
    if (!g_rules.destroylevel_check) return;
    // Only a request is worth the warning; the wipe stays pending until play resumes.
    if (ineditor()) {
        timedwarning("Destroylevel() called from editor. Report this!");
        return;
    }

    host_musicstate(1);
    if (g_load.generaldata2) g_load.generaldata2->values[NOPLAYER] = 1;
    g_rules.destroylevel_check = false;
    const std::string style = g_rules.destroylevel_style;
    g_rules.destroylevel_style = "";

    wipeunits(style);
    // delete_ leaves keeping the turn to its caller: without this the turn's record, and with
    // it every unit, would be dropped at newundo.
    g_undo.updateundo = true;
    wipeannounce(style);
    clearrules();
    host_destroyed(style);
}

std::string setsoundname(const std::string& kind, int id, const std::string& suffix) {
    std::string name;
    auto it = soundnames.find(id);
    if (id > 0 && it != soundnames.end()) {
        name = it->second.name;
        // Sound variants do not affect play, so the plain generator chooses them.
        if (it->second.count) name += std::to_string(plainrandom(1, *it->second.count));
    }
    name += suffix;
    if (g_load.generaldata2) {
        if (kind == "removal") g_load.generaldata2->strings[REMOVALSOUND] = name;
        if (kind == "turn") g_load.generaldata2->strings[TURNSOUND] = name;
    }
    return name;
}

void checkturnsound() {
    if (!g_load.generaldata2 || !g_load.editor) return;
    if (!g_load.generaldata2->strings[TURNSOUND].empty()) return;
    if (g_load.editor->strings[MENU] != "ingame" || !g_undo.updateundo) return;
    setsoundname("turn", 8);
}

EffectDamping checkeffecthistory(const std::string& effect) {
    auto it = g_destroy.effecthistory.find(effect);
    if (it == g_destroy.effecthistory.end()) {
        g_destroy.effecthistory[effect] = 2;
        return {1, ""};
    }
    return useagain(it->second);
}

void updateeffecthistory() {
    for (auto it = g_destroy.effecthistory.begin(); it != g_destroy.effecthistory.end();) {
        if (it->second > 1.5) {
            it->second = 1.5;
            ++it;
        } else {
            it = g_destroy.effecthistory.erase(it);
        }
    }
}

// uncalled: a host entry; leaving a level empties the history with the rest.
void reseteffecthistory() {
    g_destroy.effecthistory.clear();
}

} // namespace rg
