#include "level/luasandbox.hpp"

#include "host/host.hpp"
#include "level/luametered.hpp"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace rg {

namespace {

using Clock = std::chrono::steady_clock;

// The count hook runs every this many instructions; the budget is spent in these steps.
constexpr int HOOK_STEP = 1000;
// Allocating this many bytes costs one instruction of the budget: the copying and the
// collecting that memory takes are work the interpreter does not count.
constexpr size_t BYTES_PER_UNIT = 64;
// The wall-clock time a call may take for each instruction of its budget. Far more than an
// instruction needs: it only stops work that no count sees (long comparisons of big texts).
constexpr auto TIME_PER_UNIT = std::chrono::nanoseconds(2000);

void* sandbox_alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* box = static_cast<LuaSandbox*>(ud);
    const size_t old = ptr ? osize : 0; // without a block osize is a type code
    if (nsize == 0) {
        std::free(ptr);
        box->used -= old;
        return nullptr;
    }
    // Shrinking is never refused: Lua relies on it.
    if (nsize > old && box->used - old + nsize + box->held > LuaSandbox::MEMORY_LIMIT)
        return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    box->used = box->used - old + nsize;
    if (nsize > old && box->metering) {
        box->allocated += nsize - old;
        box->remaining -= static_cast<long>(box->allocated / BYTES_PER_UNIT);
        box->allocated %= BYTES_PER_UNIT;
        // An allocation cannot raise the error itself; the next instruction does.
        if (box->remaining <= 0) box->exhaust();
    }
    return block;
}

void count_hook(lua_State* L, lua_Debug* ar) {
    LuaSandbox* box = LuaSandbox::of(L);
    if (box->remaining > 0) {
        box->remaining -= HOOK_STEP;
        if (box->remaining > 0 && Clock::now() < box->deadline) return;
        box->exhaust();
    }
    lua_getinfo(L, "Sl", ar);
    if (ar->currentline > 0)
        lua_pushfstring(L, "%s:%d: instruction budget exceeded", ar->short_src, ar->currentline);
    else
        lua_pushliteral(L, "instruction budget exceeded");
    lua_error(L);
}

bool has_position(const char* msg) {
    for (const char* p = msg; *p && *p != '\n'; ++p) {
        if (*p != ':' || !std::isdigit(static_cast<unsigned char>(p[1]))) continue;
        const char* q = p + 1;
        while (std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        if (*q == ':') return true;
    }
    return false;
}

// Turns any error value into a text that starts with the script position where it was raised,
// when the text does not name one already (error("x", 0), assert, errors of library calls).
int message_handler(lua_State* L) {
    const char* msg = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    if (!msg) msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    if (has_position(msg)) return 1;
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline <= 0) continue;
        lua_pushfstring(L, "%s:%d: %s", ar.short_src, ar.currentline, msg);
        return 1;
    }
    return 1;
}

// load for scripts: text chunks only, whatever mode the script asks for. Compiling a text
// is paid for by its length (chunks that a reader function gives are paid as it makes them).
int safe_load(lua_State* L) {
    const int n = lua_gettop(L);
    if (lua_type(L, 1) == LUA_TSTRING)
        LuaSandbox::charge(L, static_cast<long>(lua_rawlen(L, 1) / BYTES_PER_UNIT));
    lua_settop(L, 4);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushliteral(L, "t");
    int nargs = 3;
    if (n >= 4) { // an explicit environment, nil included, is passed on as given
        lua_pushvalue(L, 4);
        nargs = 4;
    }
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L) - 4;
}

// setmetatable for scripts: no finalizers, so no script code runs during garbage collection
// or when the state closes, outside any budgeted call.
int safe_setmetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "finalizers (__gc) are not available");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// xpcall for scripts. Lua runs a message handler where the error was raised, and an error
// raised by the count hook would run it with the hook off, unmetered. Here the handler runs
// as an ordinary call after the failed one has unwound, so it is metered like all other code
// (and, once the budget is spent, stopped at its first instruction). An error in the handler
// is the result, as in Lua.
int safe_xpcall(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checkany(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    luaL_checkstack(L, n + 2, "no room for xpcall");
    lua_pushvalue(L, 1);
    for (int i = 3; i <= n; ++i)
        lua_pushvalue(L, i);
    if (lua_pcall(L, n - 2, LUA_MULTRET, 0) == LUA_OK) {
        lua_pushboolean(L, 1);
        lua_insert(L, n + 1);
        return lua_gettop(L) - n;
    }
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    lua_pcall(L, 1, 1, 0); // leaves the handler's result or its own error
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// print for scripts: the game's notices, never standard output. A line is cut at
// PRINT_LIMIT bytes, and each costs PRINT_COST instructions: a mod cannot flood the log.
constexpr size_t PRINT_LIMIT = 1024;
constexpr long PRINT_COST = 1000;

int sandbox_print(lua_State* L) {
    LuaSandbox::charge(L, PRINT_COST);
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    size_t room = PRINT_LIMIT;
    bool cut = false;
    for (int i = 1; i <= n && !cut; ++i) {
        if (i > 1 && room > 0) {
            luaL_addchar(&b, '\t');
            --room;
        }
        size_t len = 0;
        const char* piece = luaL_tolstring(L, i, &len);
        const size_t take = len < room ? len : room;
        cut = cut || take < len;
        // The piece sits above the buffer: copy it through a pointer, then drop it.
        lua_insert(L, -2);
        luaL_addlstring(&b, piece, take);
        lua_remove(L, -2);
        room -= take;
    }
    if (cut) luaL_addstring(&b, " ...");
    luaL_pushresult(&b);
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    host_print(std::string(text, len));
    return 0;
}

void wrap_global(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getglobal(L, name);
    lua_pushcclosure(L, fn, 1);
    lua_setglobal(L, name);
}

int open_libraries(lua_State* L) {
    const luaL_Reg libs[] = {{LUA_GNAME, luaopen_base},
                             {LUA_STRLIBNAME, luaopen_string},
                             {LUA_TABLIBNAME, luaopen_table},
                             {LUA_MATHLIBNAME, luaopen_math},
                             {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& lib : libs) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    // What could reach files, stop or steer the collector, or produce binary chunks.
    for (const char* name : {"dofile", "loadfile", "collectgarbage", "warn"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    wrap_global(L, "load", safe_load);
    wrap_global(L, "setmetatable", safe_setmetatable);
    lua_register(L, "print", sandbox_print);
    lua_register(L, "xpcall", safe_xpcall);
    install_metered_libraries(L);
    return 0;
}

} // namespace

LuaSandbox::LuaSandbox() {
    L_ = lua_newstate(sandbox_alloc, this);
    if (!L_) return;
    *static_cast<LuaSandbox**>(lua_getextraspace(L_)) = this;
    setbudget(0, {});
    if (!protect(open_libraries, nullptr).empty()) {
        lua_close(L_);
        L_ = nullptr;
    }
}

LuaSandbox::~LuaSandbox() {
    if (!L_) return;
    setbudget(0, {});
    lua_close(L_);
}

LuaSandbox* LuaSandbox::of(lua_State* L) {
    return *static_cast<LuaSandbox**>(lua_getextraspace(L));
}

void LuaSandbox::setbudget(long budget, Clock::time_point until) {
    remaining = budget;
    metering = budget > 0;
    deadline = until;
    // Outside a budgeted call no script instruction may run at all.
    lua_sethook(L_, count_hook, LUA_MASKCOUNT, budget > 0 ? HOOK_STEP : 1);
}

void LuaSandbox::exhaust() {
    remaining = 0;
    // From now on every instruction fails, so a script that catches the error with pcall is
    // stopped at its next instruction, up to the outermost call.
    lua_sethook(L_, count_hook, LUA_MASKCOUNT, 1);
}

void LuaSandbox::charge(lua_State* L, long units) {
    LuaSandbox* box = of(L);
    if (!box->metering) return;
    box->remaining -= units;
    // The clock is read once per hook step's worth of charges, as the hook reads it.
    box->unclocked += units;
    if (box->remaining > 0 && box->unclocked < HOOK_STEP) return;
    box->unclocked = 0;
    if (box->remaining > 0 && Clock::now() < box->deadline) return;
    box->exhaust();
    luaL_error(L, "instruction budget exceeded");
}

void LuaSandbox::checkdeadline(lua_State* L) {
    LuaSandbox* box = of(L);
    if (!box->metering || Clock::now() < box->deadline) return;
    box->exhaust();
    luaL_error(L, "instruction budget exceeded");
}

std::string LuaSandbox::protect(int (*fn)(lua_State*), void* ud) {
    if (!L_) return "the scripting environment could not be made";
    const int top = lua_gettop(L_);
    lua_pushcfunction(L_, fn);
    lua_pushlightuserdata(L_, ud);
    std::string error;
    if (lua_pcall(L_, 1, 0, 0) != LUA_OK)
        error = lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : "unknown error";
    lua_settop(L_, top);
    return error;
}

bool LuaSandbox::call(int nargs, long budget) {
    luaL_checkstack(L_, 2, "no room for a script call");
    const int base = lua_gettop(L_) - nargs;
    lua_pushcfunction(L_, message_handler);
    lua_insert(L_, base);
    // A call from within a script spends the caller's budget.
    const bool nested = metering;
    const long outer = remaining;
    const Clock::time_point outerdeadline = deadline;
    const long given = nested ? std::min(budget, outer) : budget;
    setbudget(given, nested ? outerdeadline : Clock::now() + TIME_PER_UNIT * given);
    const int status = lua_pcall(L_, nargs, 0, base);
    // The instructions since the hook last ran are not counted: a call pays for them as for
    // a whole step, so that many short calls cannot run for free.
    left = std::max(0L, remaining - HOOK_STEP);
    if (nested) {
        setbudget(std::max(0L, outer - (given - left)), outerdeadline);
        if (remaining == 0) exhaust();
    } else {
        setbudget(0, {});
    }
    lua_remove(L_, base);
    if (status == LUA_OK) return true;
    if (lua_type(L_, -1) != LUA_TSTRING) {
        lua_pop(L_, 1);
        lua_pushliteral(L_, "unknown error");
    }
    return false;
}

bool LuaSandbox::run(const char* text, size_t size, const char* chunkname, long budget) {
    if (luaL_loadbufferx(L_, text, size, chunkname, "t") != LUA_OK) return false;
    return call(0, budget);
}

bool has_script_position(const std::string& message) {
    return has_position(message.c_str());
}

} // namespace rg
