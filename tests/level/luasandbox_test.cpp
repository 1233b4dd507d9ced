/*
 * Runs Lua scripts in a LuaSandbox to check that work without end is stopped by the budget, the
 * deadline or the size limits, and that the library functions it replaces behave as Lua's own. A
 * Script carries the text and budget in and the outcome back: box.protect calls runscript, which
 * runs the text and copies the error or the global `result` into it. Most cases go through run,
 * which puts a small helper, show, before the script. Programs compared with plain Lua skip that
 * helper and run unchanged in both states. The deadline test shares slow and slowcalls with the C
 * function that its scripts call.
 */
#include "level/luametered.hpp"
#include "level/luasandbox.hpp"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <sstream>
#include <thread>

namespace rg {
namespace {

// The default for a Script. The deadline test gives a hundredth of it, and the comparisons with
// plain Lua fifty times as much.
constexpr long BUDGET = 1'000'000;
// Generous, for the sanitizer build: a stopped attack takes milliseconds.
constexpr auto TIME_LIMIT = std::chrono::seconds(10);

// Text and budget go in; ok, error and result come out. runscript gets only a pointer to it, so
// the Script has to outlive the protect call. An empty result can mean that the script failed, set
// nothing or set an empty string.
struct Script {
    std::string text;
    long budget = BUDGET;
    bool ok = false;
    std::string error;
    std::string result; // the global `result` when the script set it
};

// Called by protect with the Script's address as its first argument. It returns no Lua values,
// since everything the test needs is written into the Script. After a failed run the error message
// is on top of the stack.
int runscript(lua_State* L) {
    auto* s = static_cast<Script*>(lua_touserdata(L, 1));
    s->ok = LuaSandbox::of(L)->run(s->text.data(), s->text.size(), "=case", s->budget);
    if (!s->ok) {
        s->error = lua_tostring(L, -1);
        return 0;
    }
    lua_getglobal(L, "result");
    // The text is copied while the Lua value is still on the stack. A `result` left nil gives a
    // null pointer here and the Script's string stays empty; a number is turned into text.
    if (const char* r = lua_tostring(L, -1)) s->result = r;
    return 0;
}

// The script follows the helper in one chunk, so it can see the local show. Clearing `result`
// first keeps an earlier script's answer in the same box from being taken for this one's. show
// uses table.pack and its n so that nils count: show(nil, 1) gives "nil 1". The few instructions
// of this opening are paid from the script's own budget.
Script run(LuaSandbox& box, const std::string& text) {
    Script s;
    s.text = "result = nil\n"
             "local function show(...)\n"
             "    local t = table.pack(...)\n"
             "    for i = 1, t.n do t[i] = tostring(t[i]) end\n"
             "    result = table.concat(t, ' ', 1, t.n)\n"
             "end\n" +
             text;
    // protect returns the text of an error that got out of runscript itself, or an empty string. A
    // script's ordinary failure does not come this way: runscript has already stored it.
    const std::string escaped = box.protect(runscript, &s);
    if (!escaped.empty()) s.error = escaped;
    return s;
}

// Every way found to keep a call running past its budget, or to grow past the memory cap,
// ends quickly with an error, and the environment works afterwards.
TEST(LuaSandboxTest, AttacksOnTheBudgetEndQuickly) {
    struct Case {
        std::string name, script, error;
    };
    // An empty table that claims the greatest possible length, so a library function that trusts
    // the length would loop almost without end inside a single call.
    const std::string hugelen = "setmetatable({}, {__len = function() return math.maxinteger end})";
    // Most cases spend their time inside one library call, where counting Lua instructions alone
    // sees little: a search through 1 << 24 characters is a single call but reads 16 MiB. Forty
    // times 'a*' followed by a 'b' that never comes makes the matcher try a vast number of ways to
    // share out forty letters. Two cases are refused for size and not for time: the repeat would
    // need about 7 * 10^18 bytes, and a pattern of 300 optional items nests too deep. The handler
    // cases check that xpcall cannot be used to carry on after the budget is spent.
    const std::vector<Case> cases = {
        {"spinning message handler",
         "xpcall(function() while true do end end, function() while true do end end)",
         "instruction budget exceeded"},
        {"handler that retries",
         "local function h() return xpcall(function() while true do end end, h) end\n"
         "xpcall(function() while true do end end, h) while true do end",
         "instruction budget exceeded"},
        {"empty repeats", "while true do string.rep('', math.maxinteger) end",
         "instruction budget exceeded"},
        {"repeats over the cap", "string.rep('ab', math.maxinteger // 4, 'c')", "string too large"},
        {"move", "table.move({}, 1, math.maxinteger - 1, 2)", "instruction budget exceeded"},
        {"remove", "table.remove(" + hugelen + ", 1)", "instruction budget exceeded"},
        {"insert below a long list",
         "table.insert(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), "
         "1, 'x')",
         "instruction budget exceeded"},
        {"concat", "table.concat(setmetatable({}, {__index = tostring}), '', 1, math.maxinteger)",
         "instruction budget exceeded"},
        {"unpack", "while true do table.unpack({}, 1, 100000) end", "instruction budget exceeded"},
        {"sort",
         "table.sort(setmetatable({}, {__len = function() return 2^31 - 2 end,\n"
         "    __index = tostring, __newindex = rawequal}), rawequal)",
         "instruction budget exceeded"},
        {"backtracking find", "('a'):rep(40):find(('a*'):rep(40) .. 'b')",
         "instruction budget exceeded"},
        {"backtracking match", "('a'):rep(40):match(('a-'):rep(40) .. 'b')",
         "instruction budget exceeded"},
        {"backtracking gsub", "('a'):rep(40):gsub(('a?'):rep(40) .. 'b', '')",
         "instruction budget exceeded"},
        {"backtracking gmatch", "for _ in ('a'):rep(40):gmatch(('a*'):rep(40) .. 'b') do end",
         "instruction budget exceeded"},
        {"deep pattern", "('a'):rep(300):find(('a?'):rep(300) .. 'b')", "pattern too complex"},
        {"plain search over a long text",
         "local s = ('x'):rep(1 << 24) while true do s:find('y', 1, true) end",
         "instruction budget exceeded"},
        {"utf8 over a long text", "local s = ('x'):rep(1 << 24) while true do utf8.len(s) end",
         "instruction budget exceeded"},
        {"copies of a long text",
         "local s = ('x'):rep(1 << 24) while true do local t = s .. 'y' end",
         "instruction budget exceeded"},
        {"formats of a long text",
         "local s = ('x'):rep(1 << 24) while true do string.format('%s', s) end",
         "instruction budget exceeded"},
        {"format options", "local f = ('b'):rep(1 << 22) while true do string.packsize(f) end",
         "instruction budget exceeded"},
        {"compiling a long text", "local s = ('x = 1 '):rep(1 << 20) while true do load(s) end",
         "instruction budget exceeded"},
        {"numbers from a long text", "local s = ('1'):rep(1 << 24) while true do tonumber(s) end",
         "instruction budget exceeded"},
    };
    // One box serves all cases on purpose, so each script runs in the environment that the stopped
    // ones before it left.
    LuaSandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const Script s = run(box, c.script);
        EXPECT_LT(std::chrono::steady_clock::now() - start, TIME_LIMIT);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
        // A small script must work right after a stopped one, which shows that the spent budget
        // does not carry over to the next call.
        EXPECT_EQ(run(box, "show(1 + 1)").result, "2");
    }
}

// A game operation whose work no count sees: it takes `slow` of wall-clock time and pays
// one unit.
std::chrono::microseconds slow{0};
// Counted in C++ so that the number survives a script being stopped halfway. The test sets it to
// zero before each run.
int slowcalls = 0;

// Watches the clock in a loop instead of sleeping, since a sleep may last much longer than asked
// and would blur the time per call. With slow at zero it returns at once.
int slowcall(lua_State*) {
    ++slowcalls;
    const auto until = std::chrono::steady_clock::now() + slow;
    while (std::chrono::steady_clock::now() < until) {
    }
    return 0;
}

// Meant to be run through protect, like any code that may raise a Lua error. Going through
// set_game_functions makes slowcall a game operation, the kind of call in which the deadline is
// looked at. The null pair ends the list.
int installslow(lua_State* L) {
    const luaL_Reg fns[] = {{"slowcall", slowcall}, {nullptr, nullptr}};
    lua_pushglobaltable(L);
    set_game_functions(L, fns);
    lua_pop(L, 1);
    return 0;
}

// A call's deadline is looked at inside game operations, not only at the hook's count: a
// loop of slow operations is stopped after about the calls its deadline has room for, where
// the hook alone would have let some two hundred run.
TEST(LuaSandboxTest, TheDeadlineStopsALoopOfSlowGameCalls) {
    // The order matters: the function is installed, slow is set, ten calls are timed, and only
    // then is the short budget tried, so that the limit fits the machine's present speed.
    LuaSandbox box;
    ASSERT_EQ(box.protect(installslow, nullptr), "");
    slow = std::chrono::microseconds(2000);
    // The linear case: how long one call takes on this machine, now.
    slowcalls = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const Script one = run(box, "for i = 1, 10 do slowcall() end");
    // The time includes compiling the script and its helper, so the value per call comes out
    // slightly high, which only makes the limit below stricter.
    const auto each = (std::chrono::steady_clock::now() - t0) / 10;
    // Ten calls of 2 ms must pass under the default budget. If they were stopped, the time per
    // call measured above would mean nothing.
    ASSERT_TRUE(one.ok) << one.error;
    // 10,000 units give the call 20 ms.
    Script s;
    // The Script is filled by hand because run has no way to set a budget. A thousand calls of 2
    // ms would take 2 s, a hundred times the deadline.
    s.text = "for i = 1, 1000 do slowcall() end";
    s.budget = 10'000;
    slowcalls = 0;
    // The empty string means that no error got out of runscript: the stop is reported through ok
    // and error instead.
    EXPECT_EQ(box.protect(runscript, &s), "");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("instruction budget exceeded"), std::string::npos) << s.error;
    // The slower of the measured and the nominal time is used. At 2 ms a call, room is 20 / 2 + 1
    // = 11 and up to 2 * 11 + 2 = 24 calls are accepted; at 5 ms, room is 5 and the limit 12. Only
    // too many calls fail the test, since a busy machine may well manage fewer.
    const auto per = std::max<std::chrono::nanoseconds>(each, slow);
    const long room = std::chrono::milliseconds(20) / per + 1;
    EXPECT_LE(slowcalls, 2 * room + 2);
    slow = std::chrono::microseconds(0);
}

// The library functions that replace Lua's own give Lua's results.
TEST(LuaSandboxTest, ReplacedLibraryFunctionsKeepTheirResults) {
    // result is the line show builds: the values as text with one space between them, so an empty
    // string still leaves its space. That is why the string.rep case ends in two spaces.
    struct Case {
        std::string script, result;
    };
    // Several cases sit on edges that are easily lost in a rewrite. An empty pattern matches just
    // past the end, so find('', 4) on 'abc' gives 4 3, but from 5 it gives nil, and gsub with it
    // makes 4 replacements in 3 letters. '%1' in a replacement means the whole match when the
    // pattern has no captures. A table replacement that is false or absent keeps the original
    // text. In the table.remove case the arguments are worked out from left to right, so the
    // length and first element are read after both removals.
    const std::vector<Case> cases = {
        {"show(('hello world'):find('o w'))", "5 7"},
        {"show(('hello'):find('l+'))", "3 4"},
        {"show(('a.b'):find('.', 1, true))", "2 2"},
        {"show(('abc'):find('', 4))", "4 3"},
        {"show(('abc'):find('', 5))", "nil"},
        {"show(('abc'):find('b', -1))", "nil"},
        {"show(('abc'):find('()b()'))", "2 2 2 3"},
        {"show(('abc'):find('c$'), ('a$c'):find('$c'))", "3 2 3"}, // the first keeps one value
        {"show(('xab'):find('^ab'), ('abx'):find('^ab'))", "nil 1 2"},
        {"show(('key = value'):match('(%w+)%s*=%s*(%w+)'))", "key value"},
        {"show(('  trim me  '):match('^%s*(.-)%s*$'))", "trim me"},
        {"show(('aaa'):match('a-b'), ('aaab'):match('a-b'))", "nil aaab"},
        {"show(('THE (quick) fox'):find('%((%a+)%)'))", "5 11 quick"},
        {"show(('f(a(b)c)d'):match('%b()'))", "(a(b)c)"},
        {"show(('abab'):match('(a)(b)%1%2'))", "a b"},
        {"show(('x = [[1]]'):match('[%[]+([^%]]*)'))", "1"},
        {"show(('a-b'):match('[a-]+'), ('Z9'):match('[^%l]+'))", "a- Z9"},
        {"show(('2024-01-02'):match('(%d+)-(%d+)-(%d+)'))", "2024 01 02"},
        {"show(('hello world'):gsub('o', '0'))", "hell0 w0rld 2"},
        {"show(('abc'):gsub('%w', '%0%0'))", "aabbcc 3"},
        {"show(('abc'):gsub('', '-'))", "-a-b-c- 4"},
        {"show(('hello world'):gsub('(%w+)', '<%1>'))", "<hello> <world> 2"},
        {"show(('abc'):gsub('%w', '%1'))", "abc 3"},
        {"show(('x=1, y=2'):gsub('(%w+)=(%w+)', '%2=%1'))", "1=x, 2=y 2"},
        {"show(('a b c'):gsub('%a', {a = 'A', b = false}))", "A b c 3"},
        {"show(('a b'):gsub('%a', function(c) return c:upper() .. '!' end))", "A! B! 2"},
        {"show(('a b c'):gsub('%a', 'x', 2))", "x x c 2"},
        {"show(('aaa'):gsub('^a', 'b'))", "baa 1"},
        {"show(('THE quick'):gsub('%f[%a]%a+', 'W'))", "W W 2"},
        {"show(('50%'):gsub('%%', ' percent'))", "50 percent 1"},
        {"local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end\n"
         "show(table.concat(t, ','))",
         "one,two,three"},
        {"local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end\n"
         "show(table.concat(t, ','))",
         "a1,b2"},
        {"local t = {} for w in ('abc'):gmatch('') do t[#t + 1] = 'x' end show(#t)", "4"},
        {"local t = {} for w in ('one two'):gmatch('%a+', 4) do t[#t + 1] = w end\n"
         "show(table.concat(t, ','))",
         "two"},
        {"show(string.rep('ab', 3, ','), string.rep('x', 0), string.rep('', 5))", "ab,ab,ab  "},
        {"local t = {1, 2, 3} table.insert(t, 2, 9) table.insert(t, 'z')\n"
         "show(table.concat(t, ','))",
         "1,9,2,3,z"},
        {"local t = {1, 2, 3} show(table.remove(t), table.remove(t, 1), #t, t[1])", "3 1 1 2"},
        {"local t = {} show(table.remove(t), #t)", "nil 0"},
        {"show(table.concat(table.move({1, 2, 3}, 1, 3, 2), ','))", "1,1,2,3"},
        {"show(table.concat(table.move({1, 2, 3}, 2, 3, 1), ','))", "2,3,3"},
        {"local t = table.move({1, 2}, 1, 2, 3, {7}) show(t[1], t[2], t[3], t[4])", "7 nil 1 2"},
        {"show(table.concat({1, 'a', 2.5}, '-'), table.concat({}, ','))", "1-a-2.5 "},
        {"show(table.concat({'a', 'b', 'c'}, '', 2, 3))", "bc"},
        {"show(select('#', table.unpack({1, nil, 3}, 1, 3)), table.unpack({4, 5}))", "3 4 5"},
        {"local t = {5, 2, 8, 1, 9, 3, 2} table.sort(t) show(table.concat(t, ','))",
         "1,2,2,3,5,8,9"},
        {"local t = {'b', 'c', 'a'} table.sort(t, function(a, b) return a > b end)\n"
         "show(table.concat(t, ','))",
         "c,b,a"},
        {"local t = {} for i = 1, 200 do t[i] = (i * 37) % 101 end table.sort(t)\n"
         "local ok = true for i = 2, 200 do ok = ok and t[i - 1] <= t[i] end show(ok)",
         "true"},
        {"show(xpcall(error, function(m) return 'handled: ' .. m end, 'boom', 0))",
         "false handled: boom"},
        {"show(xpcall(function(a, b) return a + b, a * b end, print, 3, 4))", "true 7 12"},
        {"show(xpcall(error, function() error('again', 0) end, 'x'))", "false again"},
        {"show(('abc'):byte(1, -1))", "97 98 99"},
        {"show(tonumber('0x10'), tostring(12), ('%d'):format(7), utf8.len('ab'))", "16 12 7 2"},
    };
    LuaSandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Script s = run(box, c.script);
        EXPECT_TRUE(s.ok) << s.error;
        EXPECT_EQ(s.result, c.result);
    }
}

// Empty lines in the middle are kept, so line numbers in the two outputs stay in step; a newline
// at the very end adds no extra line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Runs a program that sets the global `result` with Lua's own libraries and in the sandbox;
// both must give the same text.
void expectasluasown(const std::string& program) {
    // The reference is a fresh state with the full standard libraries. A failed ASSERT leaves only
    // this helper, not the test that called it, and needs the helper to return void.
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    // Both sides compile the same text under the same chunk name. An error message can carry the
    // chunk name and line, so putting run's helper in front on one side would make equal errors
    // read differently.
    ASSERT_EQ(luaL_loadbuffer(L, program.data(), program.size(), "=case"), LUA_OK);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << lua_tostring(L, -1);
    lua_getglobal(L, "result");
    // Copied into a std::string before lua_close frees the Lua string.
    const std::string expected = lua_tostring(L, -1);
    lua_close(L);

    LuaSandbox box;
    Script s;
    s.text = program;
    s.budget = 50'000'000;
    EXPECT_EQ(box.protect(runscript, &s), "");
    ASSERT_TRUE(s.ok) << s.error;
    const auto want = lines(expected), got = lines(s.result);
    // The counts are compared first so that the loop cannot read past the end of got. Comparing
    // line by line then names the first result that differs instead of printing both whole
    // outputs.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "result " << i;
}

// The pattern functions give what Lua's own give, for every pair of a table of texts and a
// table of patterns (results and error texts alike).
TEST(LuaSandboxTest, PatternsMatchAsLuasOwn) {
    // Twelve texts and thirty-eight patterns make 456 pairs, and each pair goes through seven
    // calls, 3192 in all, which is why the larger budget is needed. The last row holds mostly
    // malformed patterns, such as "(" and "[a": pcall turns the error they raise into an ordinary
    // result, so the messages are compared too. The start positions 3 and -2 also fall outside the
    // shorter texts.
    const std::string program = R"lua(
local texts = {"", "a", "hello world", "  padded  ", "key = value, k2=v2", "f(a(b)c)d",
               "THE (quick) fox", "aaab", "abab", "x.y%z", "1, 22, 333", "\0a\0"}
local patterns = {"", "a", "^a", "a$", "^$", ".", "%a+", "%A", "%s*(.-)%s*$", "(%w+)%s*=%s*(%w+)",
                  "%b()", "%f[%a]%a+", "()", "(a)(b)%1%2", "[%w_]+", "[^%s]+", "[a-]", "[]]",
                  "[%]]", "a-b", "a*", "a?b", "%d+", "(%d)(%d?)", "%.", "%%", "x.y", "%z",
                  "(", "%", "[a", "%1", "(()", "%b", "%fx", "a)", "[a-z%d]*", "%w-%s"}
local out = {}
local function add(...)
    local t = table.pack(...)
    for i = 1, t.n do t[i] = tostring(t[i]) end
    out[#out + 1] = table.concat(t, "|", 1, t.n)
end
for _, s in ipairs(texts) do
    for _, p in ipairs(patterns) do
        add(pcall(string.find, s, p))
        add(pcall(string.find, s, p, 3))
        add(pcall(string.find, s, p, -2, true))
        add(pcall(string.match, s, p))
        add(pcall(string.gsub, s, p, "<%0>"))
        add(pcall(string.gsub, s, p, function(c) return c and c .. "!" end, 2))
        add(pcall(function()
            local seen = {}
            for a, b in s:gmatch(p) do seen[#seen + 1] = tostring(a) .. "," .. tostring(b) end
            return table.concat(seen, ";")
        end))
    end
end
result = table.concat(out, "\n")
)lua";
    expectasluasown(program);
}

// The table functions leave the same tables and raise the same errors as Lua's own.
TEST(LuaSandboxTest, TableFunctionsWorkAsLuasOwn) {
    // Each try starts from a new list of four. The positions cover below the list, its first and
    // last element, the slot just past the end and one beyond: insert accepts 5, which appends,
    // but not 6. dump reads slots -1 to 8 with rawget, so an element written outside the list is
    // seen as well. The proxy holds nothing itself and answers through __index and __len, so its
    // concat must give 2,4,6; a function that read the table raw would find nil.
    expectasluasown(R"lua(
local out = {}
local function dump(t)
    local parts = {}
    for i = -1, 8 do parts[#parts + 1] = tostring(rawget(t, i)) end
    return table.concat(parts, ",")
end
local function try(name, f)
    local t = {10, 20, 30, 40}
    local ok, a, b = pcall(f, t)
    out[#out + 1] = name .. ": " .. tostring(ok) .. " " .. tostring(a) .. " " .. tostring(b) ..
                    " " .. dump(t)
end
for _, pos in ipairs({-1, 0, 1, 2, 4, 5, 6}) do
    try("insert " .. pos, function(t) return table.insert(t, pos, "x") end)
    try("remove " .. pos, function(t) return table.remove(t, pos) end)
    for _, to in ipairs({-1, 1, 2, 3, 6}) do
        try("move " .. pos .. " " .. to, function(t) return #table.move(t, pos, 4, to) end)
        try("move into " .. pos .. " " .. to, function(t)
            return table.concat(table.move(t, 1, pos, to, {}), ";")
        end)
    end
    try("concat " .. pos, function(t) return table.concat(t, "+", pos) end)
    try("concat to " .. pos, function(t) return table.concat(t, "", 2, pos) end)
    try("unpack " .. pos, function(t) return select("#", table.unpack(t, pos, 4)) end)
end
try("insert end", function(t) return table.insert(t, "x") end)
try("insert none", function(t) return table.insert(t) end)
try("remove end", function(t) return table.remove(t) end)
try("remove empty", function() return table.remove({}) end)
try("remove 0 of empty", function() return table.remove({}, 0) end)
try("concat bad", function(t) t[2] = true return table.concat(t) end)
try("concat float", function(t) t[2] = 1.5 return table.concat(t, " ") end)
try("sort", function(t) table.sort(t, function(a, b) return a > b end) end)
try("sort mixed", function(t) t[2] = "x" table.sort(t) end)
try("sort bad order", function(t) table.sort(t, 3) end)
try("unpack default", function(t) return table.unpack(t) end)
local proxy = setmetatable({}, {__index = function(_, k) return k * 2 end,
                                __len = function() return 3 end})
try("proxy concat", function() return table.concat(proxy, ",") end)
try("proxy unpack", function() return table.unpack(proxy) end)
try("no table", function() return table.insert(5, 1) end)
result = table.concat(out, "\n")
)lua");
}

// Only a part of each message is looked for, because the full text also carries the position in
// the script and often the function's name.
TEST(LuaSandboxTest, BadPatternsAndArgumentsRaiseLuasErrors) {
    struct Case {
        std::string script, error;
    };
    // Some cases lie one step past what is allowed: 33 captures where Lua takes 32, and position 5
    // in a list of one, where insert takes 1 or 2. '%1' is an error in a pattern with no capture
    // to refer to, though in a replacement it would mean the whole match; there '%2' is the first
    // to fail.
    const std::vector<Case> cases = {
        {"('x'):find('[a')", "missing ']'"},
        {"('x'):find('%')", "ends with '%'"},
        {"('x'):find('(x')", "unfinished capture"},
        {"('x'):match('x)')", "invalid pattern capture"},
        {"('x'):find('%1')", "invalid capture index %1"},
        {"('x'):gsub('x', '%2')", "invalid capture index %2"},
        {"('x'):gsub('x', '%z')", "invalid use of '%' in replacement string"},
        {"('x'):gsub('x', {x = {}})", "invalid replacement value (a table)"},
        {"('x'):find('%b')", "missing arguments to '%b'"},
        {"('x'):find('%fx')", "missing '[' after '%f'"},
        {"('x'):find(('()'):rep(33))", "too many captures"},
        {"table.insert({1}, 5, 2)", "position out of bounds"},
        {"table.insert({1}, 1, 2, 3)", "wrong number of arguments to 'insert'"},
        {"table.concat({1, {}, 3})", "invalid value (table) at index 2 in table for 'concat'"},
        {"table.insert(nil, 1)", "table expected"},
        {"table.sort({3, 1, 2}, 5)", "function expected"},
        {"xpcall(print)", "function expected"},
    };
    // The box is shared, so each case also runs after the errors raised by the ones before it.
    LuaSandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Script s = run(box, c.script);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
    }
}

} // namespace
} // namespace rg
