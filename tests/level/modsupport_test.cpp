/*
 * Runs Lua mods against the game and checks what they can do, what they are refused and how much
 * they may use. A test writes scripts into the user folder, loads them with setupmods_global or
 * setupmods_levelpack, then fires hooks directly or by playing a level. Results are read from the
 * engine's record of host calls after a mark, and from the game's own tables. Scripts must be
 * written before the set-up call, and the mark must be moved before the step whose calls are to be
 * judged. Bad mods are expected to end in an alert while the other mods and the game carry on.
 */
#include "Editor/editor.hpp"
#include "engine/level.hpp"
#include "engine/run_menu.hpp"
#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/luasandbox.hpp"
#include "level/modsupport.hpp"
#include "level/surrounds.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"

#include "level/surrounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace rg {
namespace {

// The tests never read the whole call record, just the part after mark. Moving the mark forward is
// how a test forgets earlier prints and alerts without resetting the engine.
class ModsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Taken after the base set-up, so that host calls made there do not count as the mods'
        // work.
        mark = engine().calls.mark();
    }
    // What the mods printed since the test began, without the loading notices.
    std::vector<std::string> prints() const {
        // The loader's notices go through host_print like the mods' own prints. They are told
        // apart by their beginning: rfind with position 0 matches nowhere but at the start of the
        // text.
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_print" && c.text(0).rfind("Loading mod ", 0) != 0)
                out.push_back(c.text(0));
        return out;
    }
    // Keeps the first argument of each matching call, which is the printed text, the alert, the
    // folder or the sound name, depending on the function asked for.
    std::vector<std::string> calls(const std::string& fn) const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == fn) out.push_back(c.text(0));
        return out;
    }
    std::vector<std::string> alerts() const { return calls("host_alert"); }
    // setupmods_levelpack takes no argument; the pack is chosen by this global setting, so it has
    // to be set first.
    void setpack(const std::string& pack) { g_load.generaldata->strings[WORLD] = pack; }
    // A level of the main pack drawn as a sketch.
    static std::optional<LevelSource> sketchlevel(const std::string& text) {
        std::string error;
        auto level = readlevelsource("t.sketch", text, std::nullopt, error);
        // A sketch that cannot be read is reported with the reader's own error, but the empty
        // result still goes back, so callers assert on it before playing.
        EXPECT_TRUE(level) << error;
        return level;
    }
    // A fresh scripting environment and no global mod files.
    void resetmods() {
        // The files go as well as the environment; otherwise the script of the previous case would
        // run again at the next set-up.
        std::filesystem::remove_all(user / "Lua");
        g_mods = {};
        mark = engine().calls.mark();
    }
    size_t mark = 0;
};

// Every hook gets two callbacks that print what they were given; a text that is no callback
// sits between them.
const char* const RECORDER = R"(
local function describe(extra)
    local parts = {}
    for i, v in ipairs(extra) do parts[i] = tostring(v) .. ":" .. type(v) end
    return table.concat(parts, " ")
end
for name, list in pairs(mod_hook_functions) do
    table.insert(list, function(extra) print("1 " .. name .. " [" .. describe(extra) .. "]") end)
    table.insert(list, "not a callback")
    table.insert(list, function(extra) print("2 " .. name .. " " .. #extra) end)
end
)";

TEST_F(ModsTest, EveryHookCallsItsCallbacksInOrderWithTheExtraList) {
    writeuserfile("Lua/recorder.lua", RECORDER);
    setupmods_global();
    ASSERT_TRUE(alerts().empty()) << alerts().front();

    struct Case {
        std::string hook;
        std::vector<ModArg> args;
        std::string seen;
    };
    // Whole numbers reach Lua as integers: 1.0 prints as "1" and not "1.0", while 2.5 keeps its
    // fraction. Mods that build texts from turn or player numbers depend on this.
    const std::vector<Case> cases = {
        {"level_start", {}, ""},
        {"command_given", {std::string("right"), 1.0}, "right:string 1:number"},
        {"turn_auto", {4.0, 2.0, true}, "4:number 2:number true:boolean"},
        {"rule_update", {false}, "false:boolean"},
        {"always", {2.5}, "2.5:number"},
        {"text_input_ok", {std::string("my level")}, "my level:string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        mark = engine().calls.mark();
        EXPECT_TRUE(do_mod_hook(c.hook, c.args));
        // Two lines for three list entries, as the text between the callbacks is passed over
        // without ending the firing. For command_given they are "1 command_given [right:string
        // 1:number]" and "2 command_given 2".
        EXPECT_EQ(prints(),
                  (std::vector<std::string>{"1 " + c.hook + " [" + c.seen + "]",
                                            "2 " + c.hook + " " + std::to_string(c.args.size())}));
    }
    // Every one of the hooks has its list.
    for (const char* hook : mod_hook_names)
        EXPECT_TRUE(do_mod_hook(hook)) << hook;
    mark = engine().calls.mark();
    // An unknown name is answered with false, the same answer as for a hook without callbacks.
    EXPECT_FALSE(do_mod_hook("no_such_hook"));
    EXPECT_TRUE(prints().empty());
}

TEST_F(ModsTest, HooksWithoutCallbacksOrWithoutModsGiveFalse) {
    EXPECT_FALSE(do_mod_hook("level_start")); // no mod has run
    // Two ways a mod can spoil a list: an entry that cannot be called, and the list itself
    // replaced by something else.
    writeuserfile("Lua/one.lua", "table.insert(mod_hook_functions.turn_end, 42)\n"
                                 "mod_hook_functions.level_end = 'not a list'\n");
    setupmods_global();
    EXPECT_FALSE(do_mod_hook("level_start"));
    EXPECT_FALSE(do_mod_hook("turn_end"));  // its one entry is no callback
    EXPECT_FALSE(do_mod_hook("level_end")); // the mod replaced the list by a text
    // Neither mistake counts as an error worth an alert; the hook simply finds nothing to run.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ModsTest, FilesRunInAscendingOrderOfTheirNames) {
    // Written in an order that differs from the expected one. The sort goes by character code, so
    // digits come before capitals and capitals before small letters.
    for (const std::string name : {"b", "a", "B", "10"})
        writeuserfile("Lua/" + name + ".lua", "print('" + name + "')");
    writeuserfile("Lua/notes.txt", "print('not a mod')");
    setupmods_global();
    EXPECT_EQ(prints(), (std::vector<std::string>{"10", "B", "a", "b"}));
    // The folder is listed once, and under its virtual name, not the real path in the user folder.
    EXPECT_EQ(calls("host_filelist"), std::vector<std::string>{"Data/Lua/"});
    EXPECT_FALSE(g_mods.modsinuse); // only a pack's mods set it
}

TEST_F(ModsTest, PackModsRunFromThePackFolderAndMarkModsInUse) {
    writeuserfile("Worlds/p/Lua/first.lua", "print('pack mod')");
    // Present to show that loading a pack's mods leaves the global ones alone: its text must not
    // appear below.
    writeuserfile("Lua/global.lua", "print('global mod')");
    setpack("p");
    setupmods_levelpack();
    EXPECT_EQ(prints(), std::vector<std::string>{"pack mod"});
    // Read through calls() because prints() leaves the loading notices out.
    EXPECT_EQ(calls("host_print").front(), "Loading mod first.lua of pack p");
    EXPECT_TRUE(g_mods.modsinuse);

    // A pack without mods is still marked; a pack folder that is no safe name is refused.
    for (const std::string pack : {"empty", "../p"}) {
        SCOPED_TRACE(pack);
        g_mods = {};
        mark = engine().calls.mark();
        setpack(pack);
        setupmods_levelpack();
        EXPECT_TRUE(prints().empty());
        EXPECT_TRUE(g_mods.modsinuse);
    }
    // The mark was last moved in the round for "../p", so this alert and the missing folder
    // listing belong to that name alone.
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(calls("host_filelist").empty()); // the refused name never reached a path
}

TEST_F(ModsTest, UndoedAfterRunsOnAnEmptyJournalAndUndoedDoesNot) {
    worldinit();
    clearunits(); // only the open record of the level
    mark = engine().calls.mark();
    writeuserfile("Lua/undo.lua",
                  "table.insert(mod_hook_functions.undoed, function() print('undoed') end)\n"
                  "table.insert(mod_hook_functions.undoed_after, function() print('after') end)\n");
    setupmods_global();
    // There is nothing to take back, so undoed stays silent, yet undoed_after still fires. A mod
    // cannot take undoed_after as proof that something changed.
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(prints(), std::vector<std::string>{"after"});
}

// The player's confirmed text reaches the open entry as typed and the mods cleaned; with no
// entry open nothing is answered and no hook fires.
TEST_F(ModsTest, ConfirmedTextReachesTheEntryThenTextInputOk) {
    worldinit();
    writeuserfile("Lua/typed.lua", "table.insert(mod_hook_functions.text_input_ok, "
                                   "function(extra) print('typed ' .. extra[1]) end)\n");
    setupmods_global();
    std::vector<std::string> answers;
    // Stands in for an open text entry: while this function is set, menu_answer hands it the text
    // and returns true.
    g_menuhost.textentry = [&](const std::string& t) { answers.push_back(t); };
    EXPECT_TRUE(menu_answer("my/level#1"));
    g_menuhost.textentry = nullptr;
    EXPECT_FALSE(menu_answer("again"));
    EXPECT_EQ(answers, std::vector<std::string>{"my/level#1"});
    // The slash and the hash are gone in what the hook receives, while the entry above got them
    // unchanged. The second answer, given after the entry closed, adds no line here.
    EXPECT_EQ(prints(), std::vector<std::string>{"typed mylevel1"});
}

// Each bad mod is stopped and reported with its file and line; the mod after it runs and
// registers its callback as usual.
TEST_F(ModsTest, SandboxStopsAndReportsBadModsWhileTheOthersRun) {
    // The code under test is put on the second line of its file, so that the report's position can
    // be checked with one fixed text. The report field is a part of the expected message, not the
    // whole.
    struct Case {
        std::string name, line2, report;
        bool lineknown = true; // a lack of memory unwinds before its position can be read
    };
    // The cases cover globals and functions that are withheld, binary code given to load, endless
    // loops, memory, finalizers and ordinary errors. In the caught loop, pcall must not be able to
    // swallow the budget error, or a mod could run for ever. The memory case holds 32 MiB and then
    // asks for 64 MiB more.
    const std::vector<Case> cases = {
        {"io", "local f = io.open('/etc/passwd')", "global 'io'"},
        {"os", "os.execute('true')", "global 'os'"},
        {"require", "require('socket')", "global 'require'"},
        {"dofile", "dofile('/etc/passwd')", "global 'dofile'"},
        {"loadfile", "loadfile('/etc/passwd')", "global 'loadfile'"},
        {"collectgarbage", "collectgarbage('stop')", "global 'collectgarbage'"},
        {"dump", "local b = string.dump(function() end)", "field 'dump'"},
        {"binary", "assert(load('\\27Lua\\84\\0\\25\\147\\r\\n\\26\\n'))", "binary chunk"},
        {"binary mode", "assert(load('\\27Lua\\84\\0', 'x', 'b'))", "binary chunk"},
        {"missing function", "no_such_function()", "global 'no_such_function'"},
        {"endless loop", "while true do end", "instruction budget exceeded"},
        {"caught loop", "while true do pcall(function() while true do end end) end",
         "instruction budget exceeded"},
        {"memory", "local s = string.rep('x', 1 << 25); local t = s .. s", "not enough memory",
         false},
        {"text over the cap", "local s = string.rep('x', 1 << 30)", "string too large"},
        {"finalizer", "setmetatable({}, {__gc = function() end})", "finalizers"},
        {"error without position", "error('plain', 0)", "plain"},
        {"syntax", "x = = 1", "unexpected symbol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetmods();
        // The first line is just a comment with the case's name, and the third prints. That print
        // must be missing below, which proves that the file really stopped at its second line.
        writeuserfile("Lua/a_bad.lua",
                      "-- " + c.name + "\n" + c.line2 + "\nprint('bad went on')\n");
        // Its name sorts after a_bad.lua, so it runs once the bad file has already been stopped,
        // and it shows that hooks still work as well.
        writeuserfile("Lua/b_good.lua",
                      "print('good ran')\n"
                      "table.insert(mod_hook_functions.level_start, function() print('hooked') "
                      "end)\n");
        setupmods_global();
        const auto a = alerts();
        ASSERT_EQ(a.size(), 1u);
        // Without a known line the file name is followed by a colon and a space instead of a line
        // number.
        const std::string where = c.lineknown ? "Data/Lua/a_bad.lua:2:" : "Data/Lua/a_bad.lua: ";
        EXPECT_NE(a[0].find(where), std::string::npos) << a[0];
        EXPECT_NE(a[0].find(c.report), std::string::npos) << a[0];
        EXPECT_TRUE(do_mod_hook("level_start"));
        EXPECT_EQ(prints(), (std::vector<std::string>{"good ran", "hooked"}));
    }
}

TEST_F(ModsTest, ModFilesThatAreBinaryChunksAreRefused) {
    // The length is given because the text ends in a zero byte, which a plain C string conversion
    // would cut off.
    writeuserfile("Lua/compiled.lua", std::string("\x1bLua\x54\x00", 6));
    writeuserfile("Lua/plain.lua", "print('plain ran')");
    setupmods_global();
    const auto a = alerts();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].find("Data/Lua/compiled.lua"), std::string::npos) << a[0];
    EXPECT_NE(a[0].find("binary chunk"), std::string::npos) << a[0];
    EXPECT_EQ(prints(), std::vector<std::string>{"plain ran"});
}

// A failing callback is reported once and leaves its list; the callbacks of one firing share
// one budget, so after a spinning one the rest wait for the next firing.
TEST_F(ModsTest, FailingCallbacksAreReportedOnceAndDropped) {
    writeuserfile("Lua/cb.lua", R"(local hooks = mod_hook_functions
table.insert(hooks.level_start, function() while true do end end)
table.insert(hooks.level_start, function(extra)
    undefined_helper(extra)
end)
table.insert(hooks.level_start, function() print('third') end)
table.insert(hooks.levelpack_done, function() error('gone') end)
)");
    setupmods_global();
    struct Round {
        std::vector<std::string> printed, alerts;
    };
    // In the first firing the spinning callback uses the budget up and is dropped, so two
    // callbacks wait. In the second, the failing one is reported and dropped, and the third
    // prints. In the last, the third is alone in the list and nothing is reported.
    const std::vector<Round> rounds = {
        {{},
         {"Mod error in hook level_start: Data/Lua/cb.lua:2: instruction budget exceeded",
          "Mod hook level_start spent its budget; 2 callbacks wait for its next firing"}},
        {{"third"},
         {"Mod error in hook level_start: Data/Lua/cb.lua:4: attempt to call a nil value "
          "(global 'undefined_helper')"}},
        {{"third"}, {}},
    };
    for (size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i);
        mark = engine().calls.mark();
        // The answer is true when some callback ran to its end. The first round gives false,
        // although callbacks were registered and one was started.
        EXPECT_EQ(do_mod_hook("level_start"), !rounds[i].printed.empty());
        EXPECT_EQ(prints(), rounds[i].printed);
        EXPECT_EQ(alerts(), rounds[i].alerts);
    }
    // A hook whose only callback failed did not run one: the game's own effects go ahead.
    EXPECT_FALSE(do_mod_hook("levelpack_done"));
    mark = engine().calls.mark();
    // The list is empty by now, so the answer is still false but no further alert comes.
    EXPECT_FALSE(do_mod_hook("levelpack_done"));
    EXPECT_TRUE(alerts().empty()); // reported once
}

// Many callbacks cannot make one firing long or flood the log.
TEST_F(ModsTest, AFiringOfAHookHasOneBudgetAndACappedList) {
    struct Case {
        std::string name, setup;
        size_t mostalerts;
    };
    // The first case spends time and the second produces many long errors. The third fills the
    // keys 1, 2, 4 up to 2^61 and the largest integer, so Lua's length operator may claim an
    // enormous list that holds 64 entries; walking up to that length would never end.
    const std::vector<Case> cases = {
        {"spinning", "for i = 1, 3000 do table.insert(L, function() while true do end end) end", 3},
        {"failing", "for i = 1, 300000 do L[i] = function() error(('x'):rep(10000)) end end",
         MOD_HOOK_CALLBACKS + 1},
        {"claiming 2^63 entries",
         "for i = 0, 61 do L[1 << i] = 0 end L[math.maxinteger] = 0 L[3] = function() end", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetmods();
        writeuserfile("Lua/many.lua", "local L = mod_hook_functions.turn_end\n" + c.setup);
        setupmods_global();
        // Registering the callbacks must succeed. They misbehave when they are fired, and it is
        // the firing that is measured.
        ASSERT_TRUE(alerts().empty()) << alerts().front();
        for (int round = 0; round < 2; ++round) {
            const auto start = std::chrono::steady_clock::now();
            do_mod_hook("turn_end", {1.0});
            // A generous limit for slow machines. It tells a bounded firing from one that works
            // through thousands of full budgets.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        }
        const auto a = alerts();
        // Doubled because the record since resetmods covers both firings.
        EXPECT_LE(a.size(), 2 * c.mostalerts);
        size_t logged = 0;
        for (const std::string& line : a) {
            // The error text itself is cut at MOD_ERROR_LIMIT; the extra 200 leaves room for the
            // words and the file position around it.
            EXPECT_LE(line.size(), MOD_ERROR_LIMIT + 200) << line.substr(0, 200);
            logged += line.size();
        }
        EXPECT_LT(logged, 2u << 20);
    }
}

// What a mod hands the game counts against the mods' memory cap, and what it shows or prints
// stays bounded: each mod stuffs one of the game's tables in a loop until it is stopped.
TEST_F(ModsTest, WhatModsHandTheGameIsBounded) {
    // This and the following functions measure text held on the game's side, outside Lua's own
    // memory. They add up text lengths alone, so the real memory in use is larger than the figure.
    auto catalogue = [] {
        size_t bytes = 0;
        for (const auto& [key, e] : g_editor.editor_objlist) {
            bytes += key.size() + e.name.size();
            for (const std::string& t : e.tags)
                bytes += t.size();
        }
        return bytes;
    };
    auto order = [] {
        size_t bytes = 0;
        for (const std::string& n : g_editor.editor_objlist_order)
            bytes += n.size();
        return bytes;
    };
    auto rules = [] {
        size_t bytes = 0;
        for (const RulePtr& r : g_features.features)
            bytes += r->triple[0].size() + r->triple[2].size();
        return bytes;
    };
    auto messages = [] {
        size_t bytes = 0;
        for (ObjectId id : engine().objects.ids())
            if (const ObjectRecord* r = getobject(id); r && r->className == "Hud_customtext")
                bytes += r->strings[1].size();
        return bytes;
    };
    auto log = [] {
        size_t bytes = 0;
        for (const std::string& line : engine().log)
            bytes += line.size();
        return bytes;
    };
    // The loop field is the body run up to ten million times, error is what must stop it, held
    // measures the table it fills and most is the growth allowed.
    struct Case {
        std::string name, loop, error;
        std::function<size_t()> held;
        size_t most;
    };
    // In Lua the eight tags are references to one 250-byte text, but the game stores them as
    // separate texts. A catalogue entry then takes about 9 * 250 = 2250 bytes on the game's side,
    // so counting Lua's memory alone would miss nearly all of it.
    const std::string big = "local s = ('x'):rep(250)\nlocal t = {s, s, s, s, s, s, s, s}\n";
    // The first three loops run into the memory cap. The name of 500 bytes is refused for its
    // length, while 250 passes. Messages and prints are not stopped by memory: old ones give way
    // to new ones, so the loop goes on until its budget ends and the amount kept is what has to
    // stay small.
    const std::vector<Case> cases = {
        {"catalogue", "editor_objlist['k' .. i] = {name = s, tags = t}", "not enough memory",
         catalogue, LuaSandbox::MEMORY_LIMIT},
        {"order", "editor_objlist_order[#editor_objlist_order + 1] = s", "not enough memory", order,
         LuaSandbox::MEMORY_LIMIT},
        {"base rules", "addbaserule(s, 'is', s, {{s, t}})", "not enough memory", rules,
         LuaSandbox::MEMORY_LIMIT},
        {"long names", "editor_objlist.x = {name = s .. s}", "longer than 256 bytes", catalogue,
         1u << 20},
        {"messages", "timedmessage(s .. s .. '\\n' .. s)", "instruction budget exceeded", messages,
         2 * MOD_MESSAGES * MOD_TEXT_LIMIT},
        {"prints", "print(s .. s .. s .. s .. s)", "instruction budget exceeded", log,
         2 * LOG_KEEP * 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetmods();
        // The game's tables may already hold entries, from the base set-up or an earlier case, so
        // the growth is judged and not the total.
        const size_t before = c.held();
        writeuserfile("Lua/stuff.lua", big + "for i = 1, 1e7 do " + c.loop + " end");
        setupmods_global();
        const auto a = alerts();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_NE(a[0].find(c.error), std::string::npos) << a[0].substr(0, 300);
        EXPECT_LE(c.held() - before, c.most);
        // The game goes on: a mod still runs, and takes what fits.
        resetmods();
        // A new environment must not inherit the exhausted quota of the one before it, even though
        // the game's tables may still hold what that one put there.
        writeuserfile("Lua/small.lua", "editor_objlist.small = {name = 'small'}\nprint('ran')");
        setupmods_global();
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(prints(), std::vector<std::string>{"ran"});
        EXPECT_EQ(g_editor.editor_objlist.at("small").name, "small");
    }
    // Base rules are kept until the rules are next rebuilt; then there is room again.
    resetmods();
    writeuserfile("Lua/rules.lua", big + "for i = 1, 1e7 do addbaserule(s, 'is', s) end");
    setupmods_global();
    ASSERT_EQ(alerts().size(), 1u);
    code();
    // There is no resetmods between the two mods, so this one meets the same account that the
    // first one filled. Without the rebuild just before, even this small rule might find no room.
    writeuserfile("Worlds/p/Lua/more.lua", "addbaserule('rock', 'is', 'push') print('added')");
    setpack("p");
    mark = engine().calls.mark();
    setupmods_levelpack();
    EXPECT_TRUE(alerts().empty()) << alerts().front();
    EXPECT_EQ(prints(), std::vector<std::string>{"added"});
}

// Every game operation pays for the texts it reads or copies: a callback that calls one with
// 1 MiB texts a thousand times is stopped and reported like any callback over its budget,
// after about the calls its budget pays for.
TEST_F(ModsTest, GameCallsPayForTheTextsTheyReadOrCopy) {
    // The number of big texts sets the price of one call, from which the highest allowed number of
    // calls is worked out at the end.
    struct Case {
        std::string name, call;
        long texts; // the 1 MiB texts the call is given
    };
    // The second case has two big texts because its verb is short. The three catalogue cases
    // differ in the way the key is used: reading, removing and stepping on from it.
    const std::vector<Case> cases = {
        {"hasfeature", "hasfeature(s, s, s, 1)", 3},
        {"hasfeature on a cell", "hasfeature(s, 'is', s, 2, 1, 1)", 2},
        {"a catalogue key", "local e = editor_objlist[s]", 1},
        {"a catalogue key taken out", "editor_objlist[s] = nil", 1},
        {"the catalogue's next key", "local f, t = pairs(editor_objlist) f(t, s)", 1},
        {"a timed message", "timedmessage(s)", 1},
    };
    // One unit of budget pays for 64 bytes, so a text of 1 MiB costs 16384 units and the first
    // case, with three of them, 49152 a call.
    constexpr long MIB_UNITS = (1 << 20) / 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetmods();
        writeuserfile("Lua/big.lua", "s = string.rep('x', 1 << 20)\ncalls = 0\n"
                                     "table.insert(mod_hook_functions.turn_end, function()\n"
                                     "    for i = 1, 1000 do calls = calls + 1 " +
                                         c.call +
                                         " end\nend)\n"
                                         "table.insert(mod_hook_functions.level_start, function() "
                                         "print(calls) end)\n");
        setupmods_global();
        ASSERT_TRUE(alerts().empty()) << alerts().front();
        EXPECT_FALSE(do_mod_hook("turn_end"));
        const auto a = alerts();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_NE(a[0].find("Mod error in hook turn_end: Data/Lua/big.lua:4: instruction budget "
                            "exceeded"),
                  std::string::npos)
            << a[0];
        // The counter is read through another hook, since the callback that counted was stopped
        // and could not print it itself.
        EXPECT_TRUE(do_mod_hook("level_start"));
        const auto p = prints();
        ASSERT_EQ(p.size(), 1u);
        const long calls = std::stol(p[0]);
        EXPECT_GE(calls, 1);
        // The added one is the stopped call, counted but not fully paid for. Without the charge
        // for text the loop would reach 1000.
        EXPECT_LE(calls, MOD_CALLBACK_BUDGET / (c.texts * MIB_UNITS) + 1);
    }
}

// A mod file calling hasfeature with 30 MiB texts a thousand times is stopped after the few
// calls its budget pays for: it takes a few times as long as a file making one such call.
TEST_F(ModsTest, AFileOfHugeGameCallsStopsAtItsBudget) {
    const std::string text = "local s = string.rep('x', 30 << 20)\ncalls = 0\n";
    auto timed = [&](const std::string& loop) {
        resetmods();
        writeuserfile("Lua/huge.lua", text + loop);
        // Sorts after huge.lua and so runs once that file has ended or been stopped. It can still
        // read the counter, because the mod files share their globals.
        writeuserfile("Lua/report.lua", "print(calls)");
        // The clock starts after the files are written, so it covers running the mods and not
        // preparing them.
        const auto t0 = std::chrono::steady_clock::now();
        setupmods_global();
        return std::chrono::steady_clock::now() - t0;
    };
    // The measure for the comparison: one call fits the budget. Building the 30 MiB text is part
    // of this time as it is part of the other.
    const auto once = timed("calls = 1 hasfeature(s, s, s, 1)\n");
    ASSERT_TRUE(alerts().empty()) << alerts().front();
    ASSERT_EQ(prints(), std::vector<std::string>{"1"});
    const auto many = timed("for i = 1, 1000 do calls = i hasfeature(s, s, s, 1) end\n");
    const auto a = alerts();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].find("Data/Lua/huge.lua:3: instruction budget exceeded"), std::string::npos)
        << a[0];
    const auto p = prints();
    ASSERT_EQ(p.size(), 1u);
    const long calls = std::stol(p[0]);
    // The price of one call: three texts of 31457280 bytes at 64 bytes a unit make 1474560 units.
    constexpr long CALL_UNITS = 3 * (30l << 20) / 64;
    EXPECT_LE(calls, MOD_FILE_BUDGET / CALL_UNITS + 1);
    // Compares with the time of the single call on the same machine instead of a fixed limit. The
    // factor allows twice the number of paid calls and some slack, as timings vary.
    EXPECT_LT(many, once * (2 * (MOD_FILE_BUDGET / CALL_UNITS) + 4));
}

// Timed messages show in the next frame and end at the frame after; however many a mod
// writes, only the latest few wait.
TEST_F(ModsTest, TimedMessagesEndWhenTheyAreShown) {
    // Reads the texts from the engine's live objects, so a message that has ended is missing here
    // although its draw call stays in the record.
    auto onscreen = [] {
        std::vector<std::string> out;
        for (ObjectId id : engine().objects.ids())
            if (const ObjectRecord* r = getobject(id); r && r->className == "Hud_customtext")
                out.push_back(r->strings[1]);
        return out;
    };
    writeuserfile("Lua/frames.lua", R"(
table.insert(mod_hook_functions.always, function(extra) timedmessage('frame ' .. extra[1]) end)
table.insert(mod_hook_functions.effect_always, function() timedmessage('level') end)
table.insert(mod_hook_functions.turn_end, function()
    for i = 1, 100 do timedmessage('turn ' .. i .. '\nsecond line') end
end)
)");
    setupmods_global();
    // With false as the second argument the effect_always callback stays silent; with true,
    // further down, it adds its "level" message.
    modframe(10, false);
    EXPECT_EQ(onscreen(), std::vector<std::string>{"frame 10"});
    // A message stays while its time lasts.
    modframe(10 + MESSAGE_SECONDS / 2, false);
    // Looks at the front alone, because the always hook has written a message for this frame too.
    EXPECT_EQ(onscreen().front(), "frame 10");
    modframe(20, true);
    EXPECT_EQ(onscreen(), (std::vector<std::string>{"frame 20", "level"}));
    // Fired between two frames, so these messages have not yet been through a frame. That is why
    // the frame at 30 still keeps them.
    do_mod_hook("turn_end", {1.0});
    const auto shown = onscreen();
    ASSERT_EQ(shown.size(), MOD_MESSAGES); // the newest took the oldest away
    // Of the turns 1 to 100 the last MOD_MESSAGES remain: if four were kept, the first one left
    // would be 101 - 4 = 97.
    EXPECT_EQ(shown.front(), "turn " + std::to_string(101 - MOD_MESSAGES));
    EXPECT_EQ(shown.back(), "turn 100");
    modframe(30, false);
    EXPECT_EQ(onscreen().back(), "frame 30");
    // The new frame's message pushes out one more old one, so the number stays at the cap and does
    // not go one above it.
    EXPECT_EQ(onscreen().size(), MOD_MESSAGES);
    // The remaining turn messages were shown in the frame at 30 and end here, which leaves just
    // the new one.
    modframe(40, false);
    EXPECT_EQ(onscreen(), std::vector<std::string>{"frame 40"});
}

TEST_F(ModsTest, ButtonsRunTheirRegisteredCallback) {
    writeuserfile("Lua/buttons.lua",
                  "buttonclick_list.go = function(...) print('go ' .. select('#', ...)) end\n"
                  "buttonclick_list.broken = function() missing() end\n");
    setupmods_global();
    // The callback gets no arguments, hence "go 0". The empty and the unknown name that follow do
    // nothing and raise no alert, so buttons of the game itself can pass through here.
    buttonclicked("go");
    buttonclicked("");
    buttonclicked("unknown");
    EXPECT_EQ(prints(), std::vector<std::string>{"go 0"});
    EXPECT_TRUE(alerts().empty());
    buttonclicked("broken");
    ASSERT_EQ(alerts().size(), 1u);
    // A failing button callback is reported like a hook's, with the button's name and the line.
    // The comparison with 0 checks that the alert begins with this text.
    EXPECT_EQ(alerts()[0].rfind("Mod error in button broken: Data/Lua/buttons.lua:2:", 0), 0u);
}

TEST_F(ModsTest, TimedMessageWritesOneLineFromTheTopLeft) {
    // Fixes the tile size so that the expected pixel positions can be worked out.
    g_load.f_tilesize = 24;
    timedmessage("Careful!", 1, 2);
    timedmessage("Plain");
    const auto drawn = engine().calls.since(mark);
    std::vector<HostCall> texts;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(texts),
                 [](const HostCall& c) { return c.fn == "host_drawtext"; });
    ASSERT_EQ(texts.size(), 2u);
    // text, owner, x, y, group, centred, layer
    EXPECT_EQ(texts[0].text(0), "Careful!");
    EXPECT_EQ(texts[0].num(1), -1);
    // Positions are given in tiles and moved by half a tile across and one and a half down: (1, 2)
    // becomes 1.5 * 24 = 36 and 3.5 * 24 = 84. Without a position it counts as (0, 0), which gives
    // 12 and 36 for the second text.
    EXPECT_EQ(texts[0].num(2), 1.5 * 24);
    EXPECT_EQ(texts[0].num(3), 3.5 * 24);
    EXPECT_EQ(texts[0].text(4), "timedmessage");
    EXPECT_EQ(texts[0].args[5], HostArg(false));
    EXPECT_EQ(texts[0].num(6), 3);
    EXPECT_EQ(texts[1].num(2), 0.5 * 24);
    EXPECT_EQ(texts[1].num(3), 1.5 * 24);
}

TEST_F(ModsTest, ScriptsChangeTheCatalogueAndReadRulesAndUnits) {
    worldinit();
    clearunits();
    const ObjectId rock = create("rock", 3, 4, 2).first;
    ASSERT_NE(rock, 0);
    mark = engine().calls.mark();
    // The catalogue's keys are texts here, while the script asks for editor_objlist[1] with a
    // number. Both must reach the same entry.
    const std::string firstname = g_editor.editor_objlist.at("1").name;
    // Both sizes are taken before the script adds to the tables, as its first prints show the
    // state it found.
    const size_t entries = g_editor.editor_objlist.size();
    const size_t ordered = g_editor.editor_objlist_order.size();
    writeuserfile("Lua/tables.lua", R"(print(editor_objlist[1].name, #editor_objlist_order)
local n = 0
for key, entry in pairs(editor_objlist) do n = n + 1 end
print(n)
editor_objlist.gem = {name = "gem", tags = {"item", "shiny"}}
table.insert(editor_objlist_order, "gem")
table.insert(editor_objlist_order, "text_gem")
table.remove(editor_objlist_order)
formatobjlist()
addbaserule("rock", "is", "you", {{"lonely"}, {"near", {"vazu", "wall"}}})
addbaserule("rock", "is", "push")
for _, r in ipairs(getfeatures()) do
    local c = r.conds[2]
    if r.effect == "you" then print(r.target, r.verb, r.tags[1], #r.conds, c[1], c[2][2]) end
end
for _, u in ipairs(getunits()) do
    if u.name == "rock" then print(u.id, u.x, u.y, u.dir) end
end
local first = getunits()[1].id
print(hasfeature("rock", "is", "push", first), hasfeature("rock", "is", "win", first))
editor_objlist.nameless = {tags = {}}
)");
    setupmods_global();
    const auto p = prints();
    ASSERT_EQ(p.size(), 5u);
    // Lua's print puts a tab between its values, so the expected lines are joined the same way.
    EXPECT_EQ(p[0], firstname + "\t" + std::to_string(ordered));
    EXPECT_EQ(p[1], std::to_string(entries));
    // The script prints the second condition, so this shows that nested parameter lists survive
    // the way into the game's rule and back out again.
    EXPECT_EQ(p[2], "rock\tis\tbase\t2\tnear\twall");
    EXPECT_EQ(p[3], std::to_string(rock) + "\t3\t4\t2");
    // After clearunits the rock is the one unit, so it is also the first in getunits. It has the
    // push rule added above and none for win.
    EXPECT_EQ(p[4], "true\tfalse");

    EXPECT_EQ(g_editor.editor_objlist.at("gem").tags, (std::vector<std::string>{"item", "shiny"}));
    EXPECT_EQ(g_editor.editor_objlist_reference.at("gem"), "gem");
    // The script appended two names and removed the last one again, which leaves one more than
    // before.
    ASSERT_EQ(g_editor.editor_objlist_order.size(), ordered + 1);
    EXPECT_EQ(g_editor.editor_objlist_order.back(), "gem");
    // The two base rules were added last, "you" before "push", so the one with conditions is
    // second from the end.
    const Rule& rule = *g_features.features.at(g_features.features.size() - 2);
    EXPECT_EQ(rule.triple, (std::array<std::string, 3>{"rock", "is", "you"}));
    ASSERT_EQ(rule.conds.size(), 2u);
    EXPECT_EQ(rule.conds[1].word, "near");
    EXPECT_EQ(rule.conds[1].params, (std::vector<std::string>{"vazu", "wall"}));
    // The entry without a name is refused where it was written.
    ASSERT_EQ(alerts().size(), 1u);
    // The entry without a name is on the script's last line, after everything else has been
    // printed. Stopping there does not undo the changes made before it.
    EXPECT_NE(alerts()[0].find("Data/Lua/tables.lua:21:"), std::string::npos) << alerts()[0];
    EXPECT_FALSE(g_editor.editor_objlist.count("nameless"));
}

// The host queries mods call by name answer as the game's own functions do.
TEST_F(ModsTest, ScriptsAskWhatStandsOnACell) {
    worldinit();
    clearunits();
    const ObjectId rock = create("rock", 3, 4, 2).first;
    const ObjectId vazu = create("vazu", 3, 4, 0).first;
    ASSERT_NE(rock, 0);
    ASSERT_NE(vazu, 0);
    // Gives the rock a rule that vazu lacks, so that issolid has to answer differently for two
    // units on the same cell.
    addbaserule("rock", "is", "push");
    // The game's own answer, taken before the script runs, serves as the expected value, so the
    // test does not depend on the size of the level.
    const std::vector<Vec2> empty = getemptytiles();
    ASSERT_FALSE(empty.empty());
    // gettiledata wants the class and not the name, and the class is given out when the unit is
    // created, so it is put into the script's text here.
    writeuserfile("Lua/cells.lua", R"(local here = findunitat("rock", 3, 4)
print(#here, here[1], #findunitat(nil, 3, 4), #findunitat("rock", 4, 4))
local cells = getemptytiles()
print(#cells, cells[1][1], cells[1][2])
print(issolid(here[1]), issolid(findunitat("vazu", 3, 4)[1]))
print(gettiledata(")" + getobject(rock)->className +
                                       R"(", "name"), flipnot("not near"), flipnot("near"))
)");
    mark = engine().calls.mark();
    setupmods_global();
    const auto p = prints();
    ASSERT_EQ(p.size(), 4u) << (p.empty() ? "" : p[0]);
    // One rock on the cell, its id, two units when no name is given, and none on the neighbouring
    // cell.
    EXPECT_EQ(p[0], "1\t" + std::to_string(rock) + "\t2\t0");
    EXPECT_EQ(p[1], std::to_string(empty.size()) + "\t" + std::to_string(empty[0].x) + "\t" +
                        std::to_string(empty[0].y));
    EXPECT_EQ(p[2], "true\tfalse");
    EXPECT_EQ(p[3], "rock\tnear\tnot near");
}

TEST_F(ModsTest, SoundNamesThatAreNoSafeNamesAreRefused) {
    writeuserfile("Lua/sounds.lua", "host_loadsound('../../etc/x')\nhost_playsound('ding')\n");
    setupmods_global();
    EXPECT_TRUE(calls("host_loadsound").empty());
    // The refused name does not end the mod: its next line still plays a sound, and a single alert
    // tells of the refusal.
    EXPECT_EQ(calls("host_playsound"), std::vector<std::string>{"ding"});
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(ModsTest, TheDebugPackExampleModAddsItsObjectsAndGreetsEveryLevel) {
    setpack("debug");
    // No script is written here; the mod comes with the debug pack. The test therefore depends on
    // that pack's files and has to change along with them.
    setupmods_levelpack();
    ASSERT_TRUE(alerts().empty()) << alerts().front();
    const auto& order = g_editor.editor_objlist_order;
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], "tuto");
    EXPECT_EQ(order.back(), "text_tuto");
    EXPECT_EQ(g_editor.editor_objlist.at("tuto").tags, std::vector<std::string>{"abstract"});
    EXPECT_EQ(g_editor.editor_objlist.at("text_tuto").tags,
              (std::vector<std::string>{"text", "abstract"}));
    // The reference table has the new word as well, so the mod's additions were taken up by the
    // catalogue's index and not just by its list.
    EXPECT_EQ(g_editor.editor_objlist_reference.at("text_tuto"), "text_tuto");
    EXPECT_EQ(calls("host_loadsound"), std::vector<std::string>{"example"});

    // The callback under test was registered by the pack's mod. The draw and sound calls checked
    // next are read from the test's first mark on.
    EXPECT_TRUE(do_mod_hook("level_start"));
    EXPECT_EQ(calls("host_drawtext"), std::vector<std::string>{"Starting a new level!"});
    EXPECT_EQ(calls("host_playsound"), std::vector<std::string>{"example"});
}

// The level builds and plays with a mod whose callback fails, and the working mods' hooks
// fire from the game's own entries.
TEST_F(ModsTest, ALevelBuildsAndPlaysWhileAModFails) {
    engine_installlevelsteps();
    writeuserfile("Lua/a_broken.lua",
                  "table.insert(mod_hook_functions.level_start, function() nothing_here() end)\n");
    writeuserfile("Lua/b_keys.lua",
                  "table.insert(mod_hook_functions.command_given, function(extra)\n"
                  "    print('key ' .. extra[1] .. ' ' .. extra[2])\n"
                  "end)\n");
    // The global mods load before the pack's, so the broken callback was registered ahead of the
    // pack's greeting on the same hook.
    setupmods_global();
    setpack("debug");
    setupmods_levelpack();
    auto level = sketchlevel(R"(sketch
[general]
name=Moving
[legend]
V = vazu
A = text_vazu
B = text_is
C = text_you
[grid]
V...
ABC.
)");
    ASSERT_TRUE(level);
    engine_playlevel(*level);
    // The vazu and the three words; the dots in the grid are empty cells.
    ASSERT_EQ(g_units.units.size(), 4u);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("Data/Lua/a_broken.lua:1:"), std::string::npos) << alerts()[0];
    // The greeting follows the failed callback in the same firing, so one error does not cost the
    // others their turn.
    EXPECT_EQ(calls("host_drawtext"), std::vector<std::string>{"Starting a new level!"});

    mark = engine().calls.mark();
    command("right");
    // The hook fires from the game's own command and not from the test, with the key and the
    // number 1 as its values.
    EXPECT_EQ(prints(), std::vector<std::string>{"key right 1"});
}

// The hooks fire where the game reaches their moment: a level built and ended, a turn's end
// with its effect pass, a win with the host's handling between its two hooks, and a frame.
TEST_F(ModsTest, HooksFireAtTheirMomentsOfPlay) {
    engine_installlevelsteps();
    // One script hooks eight moments and prints the first extra value if there is one. The test
    // against nil matters, as a plain truth test would hide a value of false.
    writeuserfile("Lua/moments.lua", R"(
for _, name in ipairs({"level_start", "level_end", "level_win", "level_win_after",
                       "effect_once", "turn_end", "always", "effect_always"}) do
    table.insert(mod_hook_functions[name], function(extra)
        print("hook " .. name .. (extra[1] ~= nil and " " .. tostring(extra[1]) or ""))
    end)
end
)");
    setupmods_global();
    // The flag stands two cells to the right of vazu, and the words read "vazu is you" and "flag
    // is win". The first step to the right therefore ends on an empty cell and the second on the
    // flag.
    auto level = sketchlevel(R"(sketch
[general]
name=Winning
[legend]
V = vazu
F = flag
A = text_vazu
B = text_is
C = text_you
D = text_flag
E = text_win
[grid]
V.F.
ABC.
DBE.
)");
    ASSERT_TRUE(level);
    // What the hooks printed, and where the host's win came.
    auto seen = [this] {
        // Host calls are kept in the order they were made, so putting the win among the printed
        // hooks shows what came before and after it.
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark)) {
            if (c.fn == "host_win") out.push_back("(win)");
            if (c.fn == "host_print" && c.text(0).rfind("hook ", 0) == 0)
                out.push_back(c.text(0).substr(5));
        }
        // Moves the mark on, so the next call returns just what has happened since this one.
        mark = engine().calls.mark();
        return out;
    };
    engine_playlevel(*level);
    EXPECT_EQ(seen(), std::vector<std::string>{"level_start"});
    command("right");
    EXPECT_EQ(seen(), (std::vector<std::string>{"effect_once", "turn_end 1"}));
    command("right");
    // The host handles the win between the two win hooks, and the turn still finishes with its
    // effect pass and turn_end as an ordinary turn does.
    EXPECT_EQ(seen(), (std::vector<std::string>{"level_win", "(win)", "level_win_after",
                                                "effect_once", "turn_end 1"}));
    // A restart and the next level end the level played.
    host_restart(false);
    engine_playlevel(*level);
    // Two pairs: the restart ends the level and starts it again, then playing the level once more
    // ends that run and starts a new one.
    EXPECT_EQ(seen(),
              (std::vector<std::string>{"level_end", "level_start", "level_end", "level_start"}));
    // With true the effect pass is reported after always; the frame at 13 passes false and gives
    // always alone. The time reaches the hook as its first value.
    modframe(12.5, true);
    modframe(13, false);
    EXPECT_EQ(seen(), (std::vector<std::string>{"always 12.5", "effect_always", "always 13"}));
}

} // namespace
} // namespace rg
