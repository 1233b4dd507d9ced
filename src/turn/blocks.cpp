#include "turn/blocks.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/vision.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>

namespace rg {

namespace {

// What one run of the pass carries from step to step: the removal list and the removal sound
// the steps asked for (the last one written wins).
struct Pass {
    std::vector<ObjectId> dels;
    std::vector<ObjectRecord*> players; // the last players() asked
    bool sound = false;
    int entry = 1;
    std::string suffix;
};

int cellx(const ObjectRecord& u) {
    return static_cast<int>(u.values[XPOS]);
}
int celly(const ObjectRecord& u) {
    return static_cast<int>(u.values[YPOS]);
}
int gameidof(const ObjectRecord& u) {
    return static_cast<int>(u.values[ID]);
}
bool istext(const ObjectRecord& u) {
    return u.strings[UNITTYPE] == "text";
}

bool listed(const Pass& pass, ObjectId id) {
    return std::find(pass.dels.begin(), pass.dels.end(), id) != pass.dels.end();
}

void shake(int strength) {
    if (g_load.generaldata) g_load.generaldata->values[SHAKE] = strength;
}

void particles(const std::string& kind, int x, int y, int count, int col, int row, int layer = 1) {
    host_particles(kind, x, y, count, col, row, layer, true);
}

// A repeated effect shows fewer particles.
int damped(int count, const EffectDamping& d) {
    return static_cast<int>(count * d.mult);
}

// A removal that names the turn's removal sound.
void removalsound(Pass& pass, int entry, const std::string& suffix) {
    pass.entry = entry;
    pass.suffix = suffix;
}

void settle(Pass& pass, bool simultaneous = false) {
    pass.sound = handledels(pass.dels, pass.sound, simultaneous);
}

// The words the pass asks about every turn, made once.
struct PassWords {
    std::string none, is{"is"};
    KnownWord done{"done"}, more{"more"}, play{"play"}, hold{"hold"}, sink{"sink"}, boom{"boom"},
        weak{"weak"}, melt{"melt"}, hot{"hot"}, defeat{"defeat"}, open{"open"}, shut{"shut"},
        eat{"eat"}, make{"make"}, bonus{"bonus"}, end{"end"}, win{"win"}, crash{"crash"},
        you{"you"}, you2{"you2"}, threed{"3d"}, safe{"safe"};
};

const PassWords& words() {
    static const PassWords w;
    return w;
}

// The units for which X IS <effect> holds, those the pass removes left out; none, without a
// look-up, while no rule uses the word.
std::vector<ObjectRecord*> holding(const KnownWord& effect, const Pass& pass) {
    if (!filed(effect)) return {};
    return getunitswitheffect(effect.text, false, pass.dels);
}

// The rules X IS <effect>, whatever their subject.
std::vector<FeaturePair> isrules(const KnownWord& effect) {
    if (!filed(effect)) return {};
    return findfeature(words().none, words().is, effect.text);
}

// Per subject and effect of the verb, the units (or empty cells) for which it holds.
std::vector<VerbEntry> verbgroups(const KnownWord& verb, const Pass& pass) {
    if (!filed(verb)) return {};
    return getunitswithverb(verb.text, pass.dels);
}

// IS <property> for a unit, under its own name (rules on "text" count for text units).
bool is(ObjectId id, const std::string& property) {
    const ObjectRecord* u = getobject(id);
    return u && hasfeature(u->strings[UNITNAME], "is", property, id, cellx(*u), celly(*u));
}

bool rulefor(const std::string& subject) {
    return subject != "empty";
}

// The units of a rule's subject on a cell whose conditions hold, in unit-map order.
std::vector<ObjectId> subjecthere(const FeaturePair& rule, int x, int y) {
    static const CondList none;
    return findtype(rule.name, rule.conds ? *rule.conds : none, x, y);
}

// YOU, then YOU2, then 3D, into the pass's own list.
const std::vector<ObjectRecord*>& players(Pass& pass) {
    pass.players.clear();
    const PassWords& w = words();
    for (const KnownWord* p : {&w.you, &w.you2, &w.threed})
        if (filed(*p)) getunitswitheffect(pass.players, p->text, false, pass.dels);
    return pass.players;
}

bool playing() {
    return g_load.generaldata && g_load.generaldata->values[MODE] == 0;
}

// ---- 1. DONE -------------------------------------------------------------------------------

void done(const Pass& pass) {
    if (g_load.generaldata2 && g_load.generaldata2->values[ENDINGGOING] != 0) return;
    const auto units = holding(words().done, pass);
    if (units.empty()) return;
    setsoundname("turn", 10);
    for (ObjectRecord* unit : units)
        if (!unit->flags[DEAD]) flyaway(*unit); // a unit under two DONE rules goes once
}

// ---- 2. MORE -------------------------------------------------------------------------------

bool refusesmore(const ObjectRecord& more, int x, int y) {
    static const char* const blockers[] = {"stop", "push", "pull"};
    bool unitthere = false;
    for (int o : findobstacle(x, y)) {
        if (o == -1) return true;
        const ObjectRecord* u = getobject(o);
        if (!u) continue;
        unitthere = true;
        if (u->strings[UNITNAME] == more.strings[UNITNAME]) return true;
        for (const char* b : blockers)
            if (hasfeature(u->strings[UNITNAME], "is", b, o, x, y)) return true;
    }
    if (!unitthere)
        for (const char* b : blockers)
            if (hasfeature("empty", "is", b, 2, x, y)) return true;
    return false;
}

void more(const Pass& pass) {
    // Taken before any copy is made, so copies spread from the next turn on.
    const auto units = holding(words().more, pass);
    for (ObjectRecord* unit : units) {
        if (unit->flags[DEAD]) continue;
        const int x = cellx(*unit), y = celly(*unit);
        for (int d = 0; d < 4; ++d) {
            const int nx = x + ndirs[d].x, ny = y + ndirs[d].y;
            if (refusesmore(*unit, nx, ny)) continue;
            copy(unit->fixed, nx, ny);
            g_undo.updateundo = true;
        }
    }
}

// ---- 3. PLAY -------------------------------------------------------------------------------

void play(const Pass& pass) {
    for (const VerbEntry& group : verbgroups(words().play, pass)) {
        if (group.members.empty() && group.cells.empty()) continue;
        auto tune = play_data.tunes.find(group.subject);
        auto freq = play_data.freqs.find(group.effect);
        host_playsound_freq(tune != play_data.tunes.end() ? tune->second : PLAY_DEFAULT_TUNE,
                            freq != play_data.freqs.end() ? freq->second : PLAY_DEFAULT_FREQ);
        setsoundname("turn", 11);
        if (group.subject == "empty") continue;
        for (const ObjectRecord* u : group.members)
            particles("music", cellx(*u), celly(*u), 1, 0, 3, 3);
    }
}

// ---- 4. HOLD -------------------------------------------------------------------------------

void setholder(ObjectRecord& unit, int holder) {
    if (unit.unit.holder != holder) g_undo.updateundo = true;
    addundo(UndoHolder{gameidof(unit), unit.unit.holder, holder});
    unit.unit.holder = holder;
}

void hold(const Pass& pass) {
    if (!g_load.generaldata || g_load.generaldata->strings[WORLD] != "museum") return;
    std::set<int> holders;
    for (ObjectRecord* h : holding(words().hold, pass)) {
        holders.insert(gameidof(*h));
        for (ObjectId o : findallhere(cellx(*h), celly(*h), h->fixed))
            if (ObjectRecord* u = getobject(o); u && floating(h->fixed, o))
                setholder(*u, gameidof(*h));
    }
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* u : units) {
        const int holder = u->unit.holder;
        if (holder == 0) continue;
        if (!holders.count(holder)) {
            setholder(*u, 0);
            continue;
        }
        const ObjectRecord* h = getobject(getunitid(holder));
        if (h) update(u->fixed, cellx(*h), celly(*h));
    }
}

// ---- 5. SINK -------------------------------------------------------------------------------

void sink(Pass& pass) {
    for (ObjectRecord* s : holding(words().sink, pass)) {
        const ObjectId id = s->fixed;
        const int x = cellx(*s), y = celly(*s);
        const bool safe = issafe(id);
        bool sunk = false;
        for (ObjectId o : findallhere(x, y, id)) {
            if (!floating(id, o) || listed(pass, id) || listed(pass, o)) continue;
            const bool othersafe = issafe(o);
            if (safe && othersafe) continue;
            shake(3);
            if (!othersafe) pass.dels.push_back(o);
            const EffectDamping d = checkeffecthistory("sink");
            removalsound(pass, 3, d.suffix);
            const PaletteColour c = getcolour(id);
            particles("destroy", x, y, damped(15, d), c.col, c.row);
            if (!safe) sunk = true;
        }
        if (sunk) pass.dels.push_back(id);
    }
    settle(pass);
}

// ---- 6. BOOM -------------------------------------------------------------------------------

// One square side per BOOM rule beyond the first; a text unit also counts the rules on TEXT.
int boomradius(const ObjectRecord& b) {
    const int x = cellx(b), y = celly(b);
    int rules = hasfeature_count(b.strings[UNITNAME], "is", "boom", b.fixed, x, y);
    if (istext(b)) rules += hasfeature_count("text", "is", "boom", b.fixed, x, y);
    return std::min(rules - 1, std::max(g_load.roomsizex, g_load.roomsizey));
}

void boom(Pass& pass) {
    for (ObjectRecord* b : holding(words().boom, pass)) {
        const ObjectId id = b->fixed;
        const int x = cellx(*b), y = celly(*b);
        const bool safe = issafe(id);
        // A SAFE bomb still goes off, and is heard.
        if (safe) pass.sound = true;
        const int r = std::max(boomradius(*b), 0);
        for (int cx = x - r; cx <= x + r; ++cx)
            for (int cy = y - r; cy <= y + r; ++cy) {
                if (!inbounds(cx, cy, 1)) continue;
                for (ObjectId o : findallhere(cx, cy, id)) {
                    if (!floating(id, o) || listed(pass, o) || issafe(o)) continue;
                    pass.dels.push_back(o);
                    particles("smoke", cx, cy, 4, 0, 2);
                }
            }
        shake(6);
        const EffectDamping d = checkeffecthistory("boom");
        removalsound(pass, 1, d.suffix);
        const PaletteColour c = getcolour(id);
        particles("smoke", x, y, damped(15, d), c.col, c.row);
        if (!safe) pass.dels.push_back(id);
    }
    settle(pass);
}

// ---- 7. WEAK -------------------------------------------------------------------------------

void weak(Pass& pass) {
    for (ObjectRecord* w : holding(words().weak, pass)) {
        const ObjectId id = w->fixed;
        // Fresh units are spared until the colour pass has seen them.
        if (issafe(id) || w->unit.isnew) continue;
        const int x = cellx(*w), y = celly(*w);
        const auto here = findallhere(x, y, id);
        if (std::none_of(here.begin(), here.end(), [id](ObjectId o) { return floating(id, o); }))
            continue;
        pass.dels.push_back(id);
        const EffectDamping d = checkeffecthistory("weak");
        particles("destroy", x, y, damped(5, d), 0, 3);
        removalsound(pass, 1, d.suffix);
        shake(4);
    }
    settle(pass, true);
}

// ---- 8. MELT and HOT -----------------------------------------------------------------------

void melt(Pass& pass) {
    const std::vector<FeaturePair> hots = isrules(words().hot);
    for (ObjectRecord* m : holding(words().melt, pass)) {
        const ObjectId id = m->fixed;
        if (issafe(id)) continue;
        const int x = cellx(*m), y = celly(*m);
        for (const FeaturePair& hot : hots) {
            if (!rulefor(hot.name)) continue;
            const auto found = subjecthere(hot, x, y);
            if (std::none_of(found.begin(), found.end(),
                             [id](ObjectId o) { return floating(id, o); }))
                continue;
            pass.dels.push_back(id);
            const EffectDamping d = checkeffecthistory("hot");
            removalsound(pass, 9, d.suffix);
            particles("smoke", x, y, damped(5, d), 0, 1);
            shake(5);
        }
    }
    settle(pass, true);
}

// ---- 9. YOU and DEFEAT ---------------------------------------------------------------------

// A WEAK thing breaks on the player instead of defeating it, unless it is SAFE.
bool defeats(ObjectId player, ObjectId o) {
    if (o == player) return true;
    if (!floating(player, o)) return false;
    return !is(o, "weak") || issafe(o);
}

void defeat(Pass& pass) {
    const std::vector<FeaturePair> rules = isrules(words().defeat);
    // The players are found in any case: the conditions of their rules are evaluated as ever.
    const std::vector<ObjectRecord*>& list = players(pass);
    // Without a DEFEAT rule nothing is defeated, and without a SAFE rule asking whether a
    // player is SAFE evaluates nothing: the players need not be visited.
    if (rules.empty() && !filed(words().safe)) {
        settle(pass);
        return;
    }
    for (ObjectRecord* p : list) {
        const ObjectId id = p->fixed;
        if (issafe(id)) continue;
        const int x = cellx(*p), y = celly(*p);
        for (const FeaturePair& rule : rules) {
            if (!rulefor(rule.name)) continue;
            for (ObjectId o : subjecthere(rule, x, y)) {
                if (!defeats(id, o)) continue;
                pass.dels.push_back(id);
                const EffectDamping d = checkeffecthistory("defeat");
                removalsound(pass, 1, d.suffix);
                particles("destroy", x, y, damped(5, d), 0, 3);
                shake(5);
            }
        }
    }
    settle(pass);
}

// ---- 10. SHUT and OPEN ---------------------------------------------------------------------

void shutopen(Pass& pass) {
    const std::vector<FeaturePair> rules = isrules(words().open);
    for (ObjectRecord* s : holding(words().shut, pass)) {
        const ObjectId id = s->fixed;
        const int x = cellx(*s), y = celly(*s);
        for (const FeaturePair& rule : rules) {
            if (!rulefor(rule.name)) continue;
            const auto found = subjecthere(rule, x, y);
            auto key = std::find_if(found.begin(), found.end(),
                                    [id](ObjectId o) { return floating(id, o); });
            if (key == found.end()) continue;
            bool opened = false;
            if (!issafe(id)) {
                pass.dels.push_back(id);
                shake(8);
                opened = true;
            }
            if (*key != id && !issafe(*key)) {
                pass.dels.push_back(*key);
                opened = true;
            }
            if (!opened) continue;
            const EffectDamping d = checkeffecthistory("unlock");
            setsoundname("turn", 7, d.suffix);
            particles("unlock", x, y, damped(15, d), 2, 4);
        }
    }
    settle(pass);
}

// ---- 11. EAT -------------------------------------------------------------------------------

void eat(Pass& pass) {
    std::set<ObjectId> eaten;
    for (const VerbEntry& group : verbgroups(words().eat, pass)) {
        if (!rulefor(group.subject)) continue;
        for (const ObjectRecord* e : group.members) {
            const int x = cellx(*e), y = celly(*e);
            for (ObjectId o : findallhere(x, y, e->fixed)) {
                const ObjectRecord* u = getobject(o);
                if (!u) continue;
                const bool named =
                    group.effect == "text" ? istext(*u) : u->strings[UNITNAME] == group.effect;
                if (!named || issafe(o) || !floating(e->fixed, o) || eaten.count(o)) continue;
                pass.dels.push_back(o);
                eaten.insert(o);
                shake(4);
                const EffectDamping d = checkeffecthistory("eat");
                removalsound(pass, 1, d.suffix);
                particles("eat", x, y, damped(5, d), 0, 3);
            }
        }
    }
    settle(pass, true);
}

// ---- 12. MAKE ------------------------------------------------------------------------------

struct Maker {
    int x = 0, y = 0, dir = 4;
    std::string name;
    std::optional<LevelIconData> leveldata;
    bool unit = false; // an empty cell otherwise
};

// Whether a thing of the made name stood on the maker's cell before this turn.
bool alreadythere(const Maker& mk, const std::string& made) {
    for (ObjectId o : findallhere(mk.x, mk.y)) {
        const ObjectRecord* u = getobject(o);
        if (!u || u->flags[CONVERTED]) continue;
        if (made == "text" ? istext(*u) : u->strings[UNITNAME] == made) return true;
    }
    return false;
}

void makeone(const Maker& mk, const std::string& made) {
    const int dir = mk.dir == 4 ? fixedrandom(0, 3) : mk.dir;
    if (!g_units.objectlist.count(made) && made != "text" && made != "all") return;
    if (mk.unit && alreadythere(mk, made)) return;
    if (made == "text") {
        if (mk.name == "text" || mk.name == "all") return;
        create("text_" + mk.name, mk.x, mk.y, dir, {}, {}, 0, false, mk.leveldata);
        g_rules.updatecode = 1;
        g_undo.updateundo = true;
        return;
    }
    if (made.rfind("group", 0) == 0 || made == "all" || made == "empty") return;
    create(made, mk.x, mk.y, dir, {}, {}, 0, false, mk.leveldata);
    g_undo.updateundo = true;
}

void make(Pass& pass) {
    for (const VerbEntry& group : verbgroups(words().make, pass)) {
        for (const ObjectRecord* u : group.members) {
            Maker mk;
            mk.x = cellx(*u);
            mk.y = celly(*u);
            mk.dir = static_cast<int>(u->values[DIR]);
            mk.name = getname(*u);
            mk.leveldata = leveliconof(*u);
            mk.unit = true;
            makeone(mk, group.effect);
        }
        if (g_load.roomsizex <= 0) continue;
        for (int tid : group.cells) {
            Maker mk;
            mk.x = tid % g_load.roomsizex;
            mk.y = tid / g_load.roomsizex;
            mk.dir = emptydir(mk.x, mk.y);
            mk.name = "empty";
            makeone(mk, group.effect);
        }
    }
    settle(pass);
}

// ---- 13. BONUS, END and WIN ----------------------------------------------------------------

void bonus(Pass& pass, const ObjectRecord& p) {
    const int x = cellx(p), y = celly(p);
    for (const FeaturePair& rule : isrules(words().bonus)) {
        if (!rulefor(rule.name)) continue;
        for (ObjectId o : subjecthere(rule, x, y)) {
            if (!floating(p.fixed, o)) continue;
            const EffectDamping d = checkeffecthistory("bonus");
            removalsound(pass, 2, d.suffix);
            particles("bonus", x, y, damped(10, d), 4, 1);
            host_playsound("bonus");
            host_bonus(1);
            // The host's count changed: undo must take the bonus back.
            g_undo.updateundo = true;
            addundo(UndoBonus{1});
            if (issafe(o)) continue;
            shake(5);
            pass.dels.push_back(o);
        }
    }
}

void winparticles(int x, int y, const EffectDamping& d) {
    particles("win", x, y, damped(10, d), 2, 4);
}

// Where an END leads depends on what is being played.
void reportend(const ObjectRecord& p, ObjectId endunit) {
    const int x = cellx(p), y = celly(p);
    const ObjectRecord* gd = g_load.generaldata;
    if (!gd) return;
    if (gd->strings[WORLD] == gd->strings[BASEWORLD]) {
        particles("unlock", x, y, 10, 1, 4);
        host_end(p.fixed, endunit);
        return;
    }
    const EffectDamping d = checkeffecthistory("win");
    if (g_load.editor && g_load.editor->values[INEDITOR] != 0) {
        winparticles(x, y, d);
        host_end_single();
        host_win();
        return;
    }
    // A pack's own mod may take over its ending.
    if (do_mod_hook("levelpack_end")) return;
    winparticles(x, y, d);
    host_end_single();
    host_win();
    host_credits(1);
}

void end(const ObjectRecord& p) {
    if (!playing()) return;
    const int x = cellx(p), y = celly(p);
    for (const FeaturePair& rule : isrules(words().end)) {
        if (!rulefor(rule.name)) continue;
        const auto found = subjecthere(rule, x, y);
        auto e = std::find_if(found.begin(), found.end(),
                              [&p](ObjectId o) { return floating(p.fixed, o); });
        if (e != found.end()) reportend(p, *e);
    }
}

void win(const ObjectRecord& p) {
    const int x = cellx(p), y = celly(p);
    for (const FeaturePair& rule : isrules(words().win)) {
        if (!rulefor(rule.name)) continue;
        const auto found = subjecthere(rule, x, y);
        // What flies away or ends the game here does not also win.
        auto w = std::find_if(found.begin(), found.end(), [&](ObjectId o) {
            return floating(p.fixed, o) && !hasfeature(rule.name, "is", "done", o, x, y) &&
                   !hasfeature(rule.name, "is", "end", o, x, y);
        });
        if (w == found.end()) continue;
        winparticles(x, y, checkeffecthistory("win"));
        do_mod_hook("level_win");
        host_win();
        do_mod_hook("level_win_after");
    }
}

void bonusendwin(Pass& pass, bool small) {
    // The players are found in any case: the conditions of their rules are evaluated as ever.
    const std::vector<ObjectRecord*>& list = players(pass);
    // While no rule uses BONUS, END or WIN, a player's look for them does nothing, and so
    // cannot make a rule use them: the players need not be visited.
    const PassWords& w = words();
    if (!filed(w.win) && (small || (!filed(w.bonus) && !filed(w.end)))) {
        settle(pass);
        return;
    }
    for (ObjectRecord* p : list) {
        if (p->flags[DEAD] || listed(pass, p->fixed)) continue;
        if (!small) {
            bonus(pass, *p);
            end(*p);
        }
        win(*p);
    }
    settle(pass);
}

// ---- 14. Out of bounds, 15. CRASH ----------------------------------------------------------

void outofbounds(Pass& pass) {
    // inbounds(x, y, 1) with the room's size read once for the whole walk: 0 < x < w - 1 is
    // x - 1 < w - 2 in unsigned numbers, one test without a branch for each bound.
    const unsigned w = static_cast<unsigned>(std::max(g_load.roomsizex - 2, 0));
    const unsigned h = static_cast<unsigned>(std::max(g_load.roomsizey - 2, 0));
    g_units.units.eachof([&](const ObjectRecord* u) {
        const unsigned x = static_cast<unsigned>(cellx(*u)) - 1u;
        const unsigned y = static_cast<unsigned>(celly(*u)) - 1u;
        if ((x >= w) | (y >= h)) pass.dels.push_back(u->fixed);
    });
    settle(pass);
}

bool crash(const Pass& pass) {
    if (holding(words().crash, pass).empty()) return false;
    g_rules.HACK_INFINITY = 200;
    destroylevel("infinity");
    return true;
}

} // namespace

void flyaway(ObjectRecord& unit) {
    g_undo.updateundo = true;
    const double before = unit.values[FLOAT];
    const bool wasdead = unit.flags[DEAD];
    unit.values[FLOAT] = 2;
    // The drift only steers the animation, so it is no replayed draw.
    unit.values[EFFECTCOUNT] = plainrandom(-10, 10);
    unit.values[POSITIONING] = 7;
    unit.flags[DEAD] = true;
    const ObjectRecord* sd = g_load.spritedata;
    if (sd && sd->values[VISION] == 1 && sd->values[CAMTARGET] == gameidof(unit))
        updatevisiontargets();
    const int x = cellx(unit), y = celly(unit);
    if (before != 2 && !wasdead)
        addundo(UndoDone{unit.strings[UNITNAME], x, y, static_cast<int>(unit.values[DIR]),
                         gameidof(unit), unit.fixed, before, unit.unit.originalname});
    delunit(unit.fixed);
    dynamicat(x, y);
}

bool handledels(std::vector<ObjectId>& dels, bool soundflag, bool simultaneous) {
    const bool sound = soundflag || !dels.empty();
    std::vector<ObjectId> todo;
    for (ObjectId id : dels)
        if (!g_units.deleted.count(id) && std::find(todo.begin(), todo.end(), id) == todo.end())
            todo.push_back(id);
    dels.clear();
    // A removal is a change of the turn that undo must be able to take back.
    if (!todo.empty()) g_undo.updateundo = true;
    if (simultaneous) {
        // Everything destroyed together leaves what it holds before any of it goes.
        for (ObjectId id : todo)
            handleinside(id);
        for (ObjectId id : todo)
            if (!g_units.deleted.count(id)) delete_(id, 0, 0, false, true);
        return sound;
    }
    for (ObjectId id : todo)
        if (!g_units.deleted.count(id)) delete_(id);
    return sound;
}

void block(bool small) {
    // The lists of a pass are kept for the next one at the same depth (a pass may start
    // another through the host), so that the passes of a turn allocate nothing.
    static std::deque<Pass> kept;
    static size_t depth = 0;
    if (kept.size() <= depth) kept.emplace_back();
    Pass& pass = kept[depth];
    pass.dels.clear();
    pass.sound = false;
    pass.entry = 1;
    pass.suffix.clear();
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } nested;
    if (!small) {
        done(pass);
        more(pass);
    }
    play(pass);
    hold(pass);
    sink(pass);
    boom(pass);
    weak(pass);
    melt(pass);
    defeat(pass);
    shutopen(pass);
    eat(pass);
    if (!small) make(pass);
    bonusendwin(pass, small);
    outofbounds(pass);
    if (!small && crash(pass)) return;
    if (pass.sound) setsoundname("removal", pass.entry, pass.suffix);
}

} // namespace rg
