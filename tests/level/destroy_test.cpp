/*
 * Exercises the wiping of a whole level, from the request through the end-of-turn step that
 * carries it out to what stays behind in the unit registry, rules, undo record, action queue and
 * recorded host calls. A wipe takes two steps: destroylevel notes the style, and destroylevel_do
 * acts on it and clears the request unless the editor mode refuses. Two tests remove the units one
 * at a time on an identically built level and use the result as the yardstick for the wipe. The
 * remaining tests cover the sound names, the default turn sound and the effect history that thins
 * out repeated particles. State lives in globals such as g_units, g_rules and g_undo, so a level
 * has to be built again before it can be wiped a second time.
 */
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "fixture.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace rg {
namespace {

// Seven units, two of them sharing a cell.
const char* const SEVEN = R"(sketch
[legend]
V = vazu:down
R = rock
F = flag
t = text_vazu, text_is
y = text_flag
[grid]
V.R.F
t.y.R
)";

using UnitState = std::tuple<int, std::string, int, int, int>; // game id, name, x, y, facing

// Starts a test with the seven-unit level in play and offers helpers to wipe it and to filter the
// recorded host calls.
class DestroyTest : public SketchTest {
  protected:
    // Table-driven tests call this again by hand for each row, because a wipe leaves no units for
    // the next row. The count check stops a test early if the sketch did not load as drawn: V, R,
    // F, two texts under t, y and the second R make seven.
    void SetUp() override {
        SketchTest::SetUp();
        play(SEVEN);
        ASSERT_EQ(g_units.units.size(), 7u);
        g_load.generaldata2->strings[TURNSOUND] = "";
        g_load.generaldata2->strings[REMOVALSOUND] = "";
    }
    // Copies the values out of the records, so the result outlives the units. Sorting makes two
    // snapshots comparable even when undo puts the units back in another list order.
    std::vector<UnitState> unitstates() const {
        std::vector<UnitState> out;
        for (const ObjectRecord* u : g_units.units)
            out.emplace_back(static_cast<int>(u->values[ID]), u->strings[UNITNAME],
                             static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS]),
                             static_cast<int>(u->values[DIR]));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Wipes with the style and returns the host calls the wipe made.
    std::vector<HostCall> wipe(const std::string& style) {
        // The request comes before the mark, so host calls made while merely asking for the wipe
        // are left out of the result.
        destroylevel(style);
        const size_t mark = engine().calls.mark();
        destroylevel_do();
        return engine().calls.since(mark);
    }
    // Keeps the order in which the calls were made, so index 0 of the result is the first call of
    // that name.
    static std::vector<HostCall> callsof(const std::vector<HostCall>& calls,
                                         const std::string& fn) {
        std::vector<HostCall> out;
        for (const HostCall& c : calls)
            if (c.fn == fn) out.push_back(c);
        return out;
    }
};

TEST_F(DestroyTest, PlainWipeDampsTheParticlesByTheHistory) {
    // One row per state of the effect history before the wipe; counts holds the particle count
    // expected for each unit, in list order.
    struct Case {
        const char* what;
        bool wipedlastturn;
        std::vector<int> counts;
    };
    // The base count is 10, scaled by the damping for each use. A fresh history gives multipliers
    // 1, 0.5, 0.5, 0.5, 0.2, 0.2, 0.2, hence 10, 5, 5, 5, 2, 2, 2. Starting from 1.5, the uses
    // count up to 2.5, 3.5 and 4.5 at half strength, and the fourth reaches 5.5 and drops to 0.2,
    // hence 5, 5, 5, 2, 2, 2, 2.
    const Case cases[] = {
        {"first wipe", false, {10, 5, 5, 5, 2, 2, 2}},
        {"a wipe last turn", true, {5, 5, 5, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.wipedlastturn) g_destroy.effecthistory["destroylevel"] = 1.5;
        // Must be gathered before the wipe, since the unit list is empty afterwards and positions
        // and colours could no longer be read from it.
        std::vector<std::tuple<int, int, PaletteColour>> expected; // cell and colour, list order
        for (const ObjectRecord* u : g_units.units)
            expected.emplace_back(static_cast<int>(u->values[XPOS]),
                                  static_cast<int>(u->values[YPOS]), getcolour(u->fixed));
        const auto particles = callsof(wipe(""), "host_particles");
        ASSERT_EQ(particles.size(), 7u) << c.what;
        for (size_t i = 0; i < particles.size(); ++i) {
            const HostCall& p = particles[i];
            const auto& [x, y, colour] = expected[i];
            EXPECT_EQ(p.text(0), "bling") << c.what;
            EXPECT_EQ(p.num(1), x) << c.what << " " << i;
            EXPECT_EQ(p.num(2), y) << c.what << " " << i;
            EXPECT_EQ(p.num(3), c.counts[i]) << c.what << " " << i;
            EXPECT_EQ(p.num(4), colour.col) << c.what << " " << i;
            EXPECT_EQ(p.num(5), colour.row) << c.what << " " << i;
            EXPECT_EQ(p.num(6), 1) << c.what; // layer
            EXPECT_EQ(p.num(7), 1) << c.what; // zoom
        }
        EXPECT_TRUE(g_units.units.empty()) << c.what;
    }
}

TEST_F(DestroyTest, StylesDecideParticlesTextAndSound) {
    // One row per style and loop counter. The fields after the counter are the effects expected
    // from the wipe; the removal of the units is expected in all rows.
    struct Case {
        std::string style;
        int counter;           // HACK_INFINITY at the wipe
        std::string particles; // kind, "" for none
        std::string text;      // language text written, "" for none
        double texty;          // offset from the screen centre
        bool sound;            // the "infinity" or "bonus" sound
        bool sign;             // the infinity sign
        int counterafter;
    };
    // The two infinity rows differ only in the counter: at 200 the wipe shows text, sound and sign
    // and resets the counter, at 5 it removes the units without any of them and leaves the 5
    // alone. The toocomplex row shows that its counter of 7 is reset as well.
    const Case cases[] = {
        {"", 0, "bling", "", 0, false, false, 0},
        {"toocomplex", 7, "bling", "Too complex! The level falls apart.", 0, true, false, 0},
        {"infinity", 200, "", "Infinite loop! The level falls apart.", 60, true, true, 0},
        {"infinity", 5, "", "", 0, false, false, 5}, // silent after the counter was reset
        {"empty", 0, "", "", 0, false, false, 0},
        {"bonus", 0, "win", "", 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string what = c.style + "/" + std::to_string(c.counter);
        g_rules.HACK_INFINITY = c.counter;
        const auto calls = wipe(c.style);
        EXPECT_TRUE(g_units.units.empty()) << what;
        EXPECT_EQ(g_rules.HACK_INFINITY, c.counterafter) << what;
        EXPECT_EQ(engine().events.back(), "destroy:" + c.style) << what;

        const auto particles = callsof(calls, "host_particles");
        // One particle call per unit or none at all, so a style that skipped some units would fail
        // here.
        EXPECT_EQ(particles.size(), c.particles.empty() ? 0u : 7u) << what;
        for (const HostCall& p : particles) {
            EXPECT_EQ(p.text(0), c.particles) << what;
            // The bonus style uses one fixed colour for all its particles instead of the units'
            // own colours, which the test above checks for the plain style.
            if (c.style == "bonus") {
                EXPECT_EQ(std::make_pair(p.num(4), p.num(5)), std::make_pair(4.0, 1.0));
            }
        }

        const auto texts = callsof(calls, "host_drawtext");
        ASSERT_EQ(texts.size(), c.text.empty() ? 0u : 1u) << what;
        if (!c.text.empty()) {
            const HostCall& t = texts[0];
            EXPECT_EQ(t.text(0), c.text) << what;
            // The horizontal offset is the same for both messages, while the vertical one comes
            // from the row: 60 below the centre for the infinity text, which leaves room for the
            // sign 36 above it.
            EXPECT_EQ(t.num(2), g_load.screenw / 2.0 - 12) << what;
            EXPECT_EQ(t.num(3), g_load.screenh / 2.0 + c.texty) << what;
            EXPECT_EQ(t.num(5), 1) << what; // centred
            EXPECT_EQ(t.num(6), 3) << what; // draw layer
            EXPECT_EQ(std::make_pair(t.num(7), t.num(8)), std::make_pair(4.0, 1.0)) << what;
            EXPECT_EQ(t.num(9), 3) << what; // letter size
        }

        // The whole list of sounds is compared, so a second sound, or one played by a silent
        // style, fails just as a missing one does.
        std::vector<std::string> sounds;
        for (const HostCall& s : callsof(calls, "host_playsound"))
            sounds.push_back(s.text(0));
        std::vector<std::string> wantsounds;
        if (c.sound) wantsounds.push_back(c.style == "bonus" ? "bonus" : "infinity");
        EXPECT_EQ(sounds, wantsounds) << what;

        const auto signs = callsof(calls, "host_specialcreate");
        ASSERT_EQ(signs.size(), c.sign ? 1u : 0u) << what;
        if (c.sign) {
            // The host call only tells that a special object was created. The object itself is
            // looked up by class name, and the null check below must come before its fields are
            // read.
            ObjectRecord* sign = nullptr;
            for (ObjectId id : engine().objects.ids(ObjectKind::Special))
                if (getobject(id)->className == "Special_infinity") sign = getobject(id);
            ASSERT_NE(sign, nullptr);
            EXPECT_EQ(sign->x, g_load.screenw / 2.0);
            EXPECT_EQ(sign->y, g_load.screenh / 2.0 - 36);
            EXPECT_EQ(sign->layer, 2);
            EXPECT_EQ(sign->display.colour, (PaletteColour{4, 1}));
        }
    }
}

TEST_F(DestroyTest, WipeEmptiesTheRulesAndEndsThePlayer) {
    // One shared rule is entered by hand in six containers. A wipe that cleared only the main list
    // would leave the rule alive and findable through one of the indexes.
    auto r = std::make_shared<Rule>();
    r->triple = {"vazu", "is", "you"};
    g_features.features.push_back(r);
    g_features.featureindex["you"].push_back(r);
    g_features.condfeatureindex["on"].push_back(r);
    g_features.visualfeatures.push_back(r);
    g_features.notfeatures["you"][0].push_back(r);
    g_features.groupfeatures.push_back(r);
    // Both values start as the opposite of what is expected afterwards, so the checks below prove
    // that the wipe wrote them.
    g_rules.updatecode = 0;
    g_load.generaldata2->values[NOPLAYER] = 0;

    const auto calls = wipe("empty");
    EXPECT_TRUE(g_features.features.empty());
    EXPECT_TRUE(g_features.featureindex.empty());
    EXPECT_TRUE(g_features.condfeatureindex.empty());
    EXPECT_TRUE(g_features.visualfeatures.empty());
    EXPECT_TRUE(g_features.notfeatures.empty());
    EXPECT_TRUE(g_features.groupfeatures.empty());
    EXPECT_EQ(g_rules.updatecode, 1);
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "");
    EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], 1);
    const auto blocks = callsof(calls, "host_removeblockeffect");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].num(0), 0);
    const auto music = callsof(calls, "host_musicstate");
    // Only the first music call is pinned; the wipe may make further ones.
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music[0].num(0), 1);

    // Nothing is pending any more: the next end of turn does nothing.
    const size_t mark = engine().calls.mark();
    destroylevel_do();
    EXPECT_TRUE(engine().calls.since(mark).empty());
}

TEST_F(DestroyTest, EditorRefusesTheWipeAndKeepsItPending) {
    // Mode 5 makes destroylevel_do refuse. The first call runs with no request pending, which
    // separates the warning for a refused wipe from a call that has nothing to do.
    g_load.generaldata->values[MODE] = 5;
    const size_t mark = engine().calls.mark();
    destroylevel_do(); // no request: no warning either
    EXPECT_TRUE(callsof(engine().calls.since(mark), "host_drawtext").empty());
    const auto calls = wipe("infinity");
    EXPECT_EQ(g_units.units.size(), 7u);
    // The flag and the style both have to survive the refusal, because the later call in play mode
    // takes them up without a new destroylevel.
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "infinity");
    EXPECT_TRUE(callsof(calls, "host_destroyed").empty());
    const auto texts = callsof(calls, "host_drawtext");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text(0), "Destroylevel() called from editor. Report this!");
    EXPECT_EQ(texts[0].text(4), "timedmessage");

    g_load.generaldata->values[MODE] = 0; // back in play the pending wipe goes ahead
    destroylevel_do();
    EXPECT_TRUE(g_units.units.empty());
}

TEST_F(DestroyTest, UndoBringsEveryUnitBack) {
    // The snapshot includes the game ids, so undo has to restore the units' identities along with
    // names, places and facings.
    const auto before = unitstates();
    g_undo.updateundo = false; // the turn moved nothing before the wipe
    g_rules.HACK_INFINITY = 200;
    wipe("infinity");
    ASSERT_TRUE(g_units.units.empty());
    newundo();
    // With the wipe's turn dropped, undo would have nothing to bring the seven units back from, so
    // the record count is asserted before undo runs.
    ASSERT_EQ(g_undo.undobuffer.size(), 2u); // the wipe's turn is kept
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(unitstates(), before);
}

// A wall block with a hole, walls sharing cells with rocks, and walls on the ring's inner
// edge: the frames each wall shows when its undo line is written depend on which of its
// neighbours went before it.
const char* const WALLS = R"(sketch
[legend]
V = vazu
W = wall
R = rock
X = wall, rock
t = text_vazu, text_is
y = text_you
[grid]
WWW.X.WW
W.WRXWWW
WWWWW..W
V.t.y.XW
)";

// What a removal leaves: its undo line's name, cell, frame and game id, the order in which
// the host removed the units, as places in the registration order, and the sizes of the
// lists left behind.
struct Removals {
    std::vector<std::tuple<std::string, int, int, double, int>> lines;
    // Places are stored instead of object ids, because the two levels being compared are built
    // separately and their ids need not match. An id that was not registered would show up as the
    // place just past the last one.
    std::vector<long> removed;
    std::vector<std::pair<std::string, size_t>> lists;
};

// Builds the same level twice for each tiling mode, removes the units one by one on the first and
// wipes the second, then compares what both left. The order matters for walls: a wall's undo line
// holds the frame it shows at the moment it goes, which depends on the neighbours removed before
// it.
TEST_F(DestroyTest, AWipeWritesTheUndoLinesOfRemovingEachUnitInTurn) {
    // Stale frames show whether a wall was re-tiled before it went.
    auto level = [this](bool special) {
        play(WALLS);
        setspecialtiling("wall", special);
        g_tiling.specialtiling["exists"] = special;
        for (ObjectRecord* u : g_units.units)
            if (u->values[TILING] == 1) u->values[VISUALDIR] = 99;
        g_undo.undobuffer.front().lines.clear();
    };
    auto removals = [](const std::vector<ObjectId>& ids, const std::vector<HostCall>& calls) {
        Removals out;
        for (const UndoLine& l : g_undo.undobuffer.front().lines)
            if (const auto* r = undoline<UndoRemove>(l))
                out.lines.emplace_back(r->name, r->x, r->y, r->visualdir, r->gameid);
        for (const HostCall& c : calls)
            if (c.fn == "host_remove")
                out.removed.push_back(std::find(ids.begin(), ids.end(), c.num(0)) - ids.begin());
        // Sizes are collected under a label and sorted, so the iteration order of the containers
        // cannot make two equal states look different. The unit map's per-cell name tables are
        // included, which exposes a cell that keeps a name after its units have gone.
        for (const auto& [name, list] : g_units.unitlists)
            out.lists.emplace_back(name, list.size());
        out.lists.emplace_back("units", g_units.units.size());
        out.lists.emplace_back("tiled", g_units.tiledunits.size());
        out.lists.emplace_back("code", g_units.codeunits.size());
        out.lists.emplace_back("unit map", g_unitmap.unitmap.size());
        for (const auto& [tid, names] : g_unitmap.unittypeshere)
            out.lists.emplace_back(std::to_string(tid), names.size());
        out.lists.emplace_back("game ids", g_units.bygameid.size());
        std::sort(out.lists.begin(), out.lists.end());
        return out;
    };
    // Taken before any removal. The copy is also what the removal loop walks, since g_units.units
    // shrinks with each delete_.
    auto registered = [] {
        std::vector<ObjectId> ids;
        for (const ObjectRecord* u : g_units.units)
            ids.push_back(u->fixed);
        return ids;
    };
    for (bool special : {false, true}) {
        level(special);
        std::vector<ObjectId> ids = registered();
        const size_t mark = engine().calls.mark();
        for (ObjectId id : ids)
            delete_(id, 0, 0, false, true);
        const Removals one = removals(ids, engine().calls.since(mark));

        level(special);
        ids = registered();
        const Removals all = removals(ids, wipe("empty"));
        EXPECT_TRUE(g_units.units.empty());
        // One removal line per unit of the sketch: the four rows hold 7, 8, 6 and 7 units, with X
        // and t counting as two each.
        ASSERT_EQ(all.lines.size(), 28u) << special;
        EXPECT_EQ(all.lines, one.lines) << special;
        EXPECT_EQ(all.removed, one.removed) << special;
        EXPECT_EQ(all.lists, one.lists) << special;
        ASSERT_EQ(all.removed.size(), ids.size());
        // Places in rising order mean that the host removed the units in the order they were
        // registered.
        EXPECT_TRUE(std::is_sorted(all.removed.begin(), all.removed.end()));
        // Some walls were re-tiled on the way, and the last ones kept their frame.
        const auto retiled = std::count_if(all.lines.begin(), all.lines.end(),
                                           [](const auto& l) { return std::get<3>(l) != 99; });
        EXPECT_GT(retiled, 0) << special;
    }
}

// What a wipe leaves besides its undo lines, as removing each unit in turn leaves it: the
// kinds of the queued actions (a conversion's kept, the level's, an empty cell's and those of
// a unit removed earlier left alone), the WORD lists, the game ids the open record notes of
// them and whether the rules ask for a rebuild.
TEST_F(DestroyTest, AWipeLeavesTheQueueAndTheWordListsAsRemovingEachUnitDoes) {
    // Snapshot of the queue, the WORD lists and the rebuild flag, in a form that does not depend
    // on the actual object ids.
    struct Left {
        std::vector<std::pair<int, std::string>> queue; // subject, kind
        std::vector<ObjectId> wordunits, related;
        std::vector<int> notedwords, notedrelated;
        int updatecode = 0;
        bool operator==(const Left&) const = default;
    };
    // The units by their place in the registration order; the earlier removed rock's id
    // stays the same in both levels, as the level is built the same way.
    ObjectId gone = 0;
    // Prepares the level that both ways of removal start from. The unit pointers are copied first,
    // because removing the seventh unit changes the list they come from.
    auto level = [this, &gone] {
        play(SEVEN);
        const std::vector<ObjectRecord*> units(g_units.units.begin(), g_units.units.end());
        gone = units[6]->fixed;
        delete_(gone, 0, 0, false, true);
        const char* kinds[] = {"update", "convert", "dofloat", "updatedir"};
        // The four kinds are dealt out in turn, so units 0 to 5 get update, convert, dofloat,
        // updatedir, update, convert. Only the two converts, at 1 and 5, are expected to survive
        // the removal of their units.
        for (size_t i = 0; i < 6; ++i) {
            Action a;
            a.kind = kinds[i % 4];
            addaction(units[i]->fixed, a);
        }
        for (int subject : {1, 2}) {
            Action a;
            a.kind = "update";
            addaction(subject, a);
        }
        // Queued for the rock after it went: not one of the wipe's units.
        Action late;
        late.kind = "update";
        // Put straight into the list with its subject set by hand, as the unit it names is already
        // gone.
        g_update.updatelist.push_back(late);
        g_update.updatelist.back().subject = gone;
        // A text unit stays in the WORD list when it goes; the others leave it.
        auto named = [&units, &gone](const std::string& name) {
            for (const ObjectRecord* u : units)
                if (u->fixed != gone && u->strings[UNITNAME] == name) return u->fixed;
            return ObjectId{0};
        };
        g_rules.wordunits = {{named("flag"), {}}, {named("text_is"), {}}, {named("vazu"), {}}};
        g_rules.wordrelatedunits = {{named("text_flag"), {}}, {named("rock"), {}}};
        // Clears what loading and the earlier removal may have noted and lowers the rebuild flag,
        // so that what is found later comes from the removals under test.
        g_undo.undobuffer.front().wordunits.clear();
        g_undo.undobuffer.front().wordrelatedunits.clear();
        g_rules.updatecode = 0;
    };
    auto left = [&gone] {
        Left out;
        std::vector<ObjectId> order;
        // Ids are reduced to marks: -1 for the rock removed beforehand, the number itself for
        // subjects below 1000, which keeps 1 and 2 readable, and 0 for the remaining units.
        for (const Action& a : g_update.updatelist)
            out.queue.emplace_back(a.subject == gone  ? -1
                                   : a.subject < 1000 ? a.subject
                                                      : 0,
                                   a.kind);
        for (const WordUnit& w : g_rules.wordunits)
            out.wordunits.push_back(w.id == gone ? -1 : 0);
        for (const WordUnit& w : g_rules.wordrelatedunits)
            out.related.push_back(w.id == gone ? -1 : 0);
        out.notedwords = g_undo.undobuffer.front().wordunits;
        out.notedrelated = g_undo.undobuffer.front().wordrelatedunits;
        out.updatecode = g_rules.updatecode;
        return out;
    };

    level();
    // Copied up front because each delete_ shortens the list being read.
    std::vector<ObjectId> ids;
    for (const ObjectRecord* u : g_units.units)
        ids.push_back(u->fixed);
    for (ObjectId id : ids)
        delete_(id, 0, 0, false, true);
    const Left one = left();

    level();
    wipe("empty");
    ASSERT_TRUE(g_units.units.empty());
    const Left all = left();
    EXPECT_EQ(all.queue, one.queue);
    EXPECT_EQ(all.wordunits, one.wordunits);
    EXPECT_EQ(all.related, one.related);
    EXPECT_EQ(all.notedwords, one.notedwords);
    EXPECT_EQ(all.notedrelated, one.notedrelated);
    EXPECT_EQ(all.updatecode, one.updatecode);

    // What removing each unit leaves, spelled out, so that both ways cannot be wrong alike.
    const std::vector<std::pair<int, std::string>> queue = {
        {0, "DELETED"}, {0, "convert"}, {0, "DELETED"}, {0, "DELETED"}, {0, "DELETED"},
        {0, "convert"}, {1, "update"},  {2, "update"},  {-1, "update"}};
    EXPECT_EQ(all.queue, queue);
    EXPECT_EQ(all.wordunits.size(), 1u) << "the text unit's entry stays";
    EXPECT_TRUE(all.related.empty());
    // Flag and vazu leave the first list and are noted, while text_is stays and is not. In the
    // related list text_flag goes too, so both of its entries are noted.
    EXPECT_EQ(all.notedwords.size(), 2u);
    EXPECT_EQ(all.notedrelated.size(), 2u);
    EXPECT_EQ(all.updatecode, 1);
}

TEST_F(DestroyTest, SoundNames) {
    // One row per request; a name is expected to be the prefix, then a variant number if there are
    // variants, then the suffix.
    struct Case {
        std::string kind;
        int id;
        std::string suffix;
        std::string prefix; // the name before the variant number
        int variants;       // 0: no number
        bool removal, turn; // the slots written
    };
    const Case cases[] = {
        {"removal", 1, "", "destroy", 5, true, false},
        {"turn", 5, "_short", "push", 5, false, true},
        {"turn", 11, "", "silent", 0, false, true},
        {"other", 3, "", "sink", 4, false, false},
        {"turn", 4, "_short", "", 0, false, true}, // no such sound: the suffix alone
        {"removal", 0, "", "", 0, true, false},
        {"removal", -1, "_short", "", 0, true, false},
    };
    for (const Case& c : cases) {
        const std::string what = c.kind + "/" + std::to_string(c.id);
        std::set<int> seen;
        // The variant changes from draw to draw, so the name is drawn 200 times to let the whole
        // range turn up.
        for (int draw = 0; draw < 200; ++draw) {
            // Both slots are filled with a marker before each draw, so a slot that should stay
            // untouched can be told from one that was written.
            g_load.generaldata2->strings[TURNSOUND] = "x";
            g_load.generaldata2->strings[REMOVALSOUND] = "x";
            const std::string name = setsoundname(c.kind, c.id, c.suffix);
            EXPECT_EQ(g_load.generaldata2->strings[REMOVALSOUND], c.removal ? name : "x") << what;
            EXPECT_EQ(g_load.generaldata2->strings[TURNSOUND], c.turn ? name : "x") << what;
            ASSERT_EQ(name.substr(0, c.prefix.size()), c.prefix) << what;
            // Guards the subtraction below, which is unsigned and would wrap round for a name
            // shorter than its suffix.
            ASSERT_GE(name.size(), c.suffix.size());
            ASSERT_EQ(name.substr(name.size() - c.suffix.size()), c.suffix) << what;
            // Cuts the number out of the middle: push3_short has 11 characters, less 4 for push
            // and 6 for _short leaves the single character 3.
            const std::string number =
                name.substr(c.prefix.size(), name.size() - c.prefix.size() - c.suffix.size());
            if (c.variants == 0) {
                EXPECT_EQ(number, "") << what;
                continue;
            }
            seen.insert(std::stoi(number));
        }
        std::set<int> all;
        for (int i = 1; i <= c.variants; ++i)
            all.insert(i);
        // Equality of the sets catches both a variant that never comes up and a number outside 1
        // to variants. For rows without variants both sets are empty.
        EXPECT_EQ(seen, all) << what;
    }
}

TEST_F(DestroyTest, DefaultTurnSound) {
    struct Case {
        const char* what;
        std::string before;
        std::string menu;
        bool changed;
        bool defaulted;
    };
    // The default needs three things together: a turn that changed something, the ingame menu and
    // no sound already set. The first row meets them all, and each later row breaks exactly one.
    const Case cases[] = {
        {"a turn that changed something", "", "ingame", true, true},
        {"a turn that moved nothing", "", "ingame", false, false},
        {"another menu", "", "pause", true, false},
        {"a sound of its own", "tele2", "ingame", true, false},
    };
    for (const Case& c : cases) {
        g_load.generaldata2->strings[TURNSOUND] = c.before;
        g_load.editor->strings[MENU] = c.menu;
        g_undo.updateundo = c.changed;
        checkturnsound();
        const std::string& sound = g_load.generaldata2->strings[TURNSOUND];
        if (c.defaulted) {
            // The expected length of 5 leaves one character after move for the variant.
            EXPECT_EQ(sound.substr(0, 4), "move") << c.what;
            EXPECT_EQ(sound.size(), 5u) << c.what;
        } else {
            EXPECT_EQ(sound, c.before) << c.what;
        }
    }
}

TEST_F(DestroyTest, EffectHistoryDampsRepeatsAndAges) {
    // Asking is itself a use: each call raises the count for the effect, so the order and number
    // of calls below matter.
    auto use = [](const std::string& e) {
        const EffectDamping d = checkeffecthistory(e);
        return std::make_pair(d.mult, d.suffix);
    };
    using P = std::pair<double, std::string>;
    // Five times in one turn.
    const std::vector<P> burst = {{1, ""}, {0.5, ""}, {0.5, ""}, {0.5, ""}, {0.2, ""}};
    for (const P& want : burst)
        EXPECT_EQ(use("boom"), want);
    // Once in each of two turns in a row.
    EXPECT_EQ(use("win"), P(1, ""));
    // Ageing turns any count used in the turn into 1.5, whether it was 5 for boom or 1 for win.
    // The half marks the use as last turn's, which is what brings the _short suffix; repeats
    // within one turn get a lower multiplier without it.
    updateeffecthistory();
    EXPECT_EQ(g_destroy.effecthistory["boom"], 1.5);
    EXPECT_EQ(g_destroy.effecthistory["win"], 1.5);
    EXPECT_EQ(use("win"), P(0.5, "_short"));
    EXPECT_EQ(g_destroy.effecthistory["win"], 2.5);
    // A turn without it: last turn's use is forgotten the turn after.
    updateeffecthistory();
    // Uses count, because reading with the index operator would insert the missing entry. Boom
    // stood at 1.5 with no new use and is dropped, while win had risen to 2.5 and falls back to
    // 1.5.
    EXPECT_EQ(g_destroy.effecthistory.count("boom"), 0u);
    EXPECT_EQ(g_destroy.effecthistory["win"], 1.5);
    // Three uses take win from 1.5 to 4.5, and the next one reaches 5.5, where the multiplier
    // falls to 0.2.
    for (int i = 0; i < 3; ++i)
        use("win");
    EXPECT_EQ(use("win"), P(0.2, "_short")); // 5.5
    // The first call brings 5.5 down to 1.5 and the second, with no use in between, removes the
    // entry.
    updateeffecthistory();
    updateeffecthistory();
    EXPECT_TRUE(g_destroy.effecthistory.empty());

    use("tele");
    // A reset forgets at once instead of ageing, so the next use is at full strength and without a
    // suffix.
    reseteffecthistory();
    EXPECT_TRUE(g_destroy.effecthistory.empty());
    EXPECT_EQ(use("tele"), P(1, ""));
}

} // namespace
} // namespace rg
