// The scripting environment that mod files run in: one Lua state with only the base, string,
// table, math and utf8 libraries, no way to reach files, the system or binary chunks, a cap on
// memory and an instruction budget per run, so a broken or hostile mod cannot stop the game.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct lua_State;

namespace rg {

class LuaSandbox {
  public:
    // Memory the scripts may hold together.
    static constexpr size_t MEMORY_LIMIT = 64u * 1024u * 1024u;

    LuaSandbox();
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // nullptr when the state could not be made.
    lua_State* state() const { return L_; }
    static LuaSandbox* of(lua_State* L);

    // Runs fn in protected mode with ud as its one argument (a light userdata). Lua errors
    // unwind with longjmp, so fn and what it calls keep no C++ object with a destructor alive
    // across a Lua call that may fail. Returns "" or the error that escaped fn.
    std::string protect(int (*fn)(lua_State*), void* ud);

    // In protected code only. Calls the function below its nargs arguments with a budget of
    // instructions; results are dropped. On failure returns false and leaves the error text
    // on the stack, which names the script file and line where that is known. A call made
    // while a script runs spends the running call's budget, never more. Afterwards `left`
    // holds what the call did not spend.
    bool call(int nargs, long budget);
    // In protected code only. Compiles a text chunk (binary chunks are refused) and calls it
    // as call() does; a compile error is left on the stack the same way.
    bool run(const char* text, size_t size, const char* chunkname, long budget);

    // In a script's call only (a library function or game operation): pays units of the
    // running call's budget for work done outside the interpreter, and raises the budget
    // error when the budget is spent.
    static void charge(lua_State* L, long units);
    // In a script's call only: raises the budget error once the running call is past its
    // deadline. Long game operations look at it as they go and when they end, so that work
    // the budget does not see stops near the deadline, not at the next count of the hook.
    static void checkdeadline(lua_State* L);

    // Allocation and budget bookkeeping, used by the state's allocator and count hook.
    // `held` is memory the game keeps for the scripts (texts they handed over); it counts
    // against MEMORY_LIMIT with what the scripts hold themselves.
    size_t used = 0;
    size_t held = 0;
    long remaining = 0;
    long left = 0;
    bool metering = false;
    size_t allocated = 0; // bytes allocated since the last budget unit was paid for them
    long unclocked = 0;   // units charged since the clock was last looked at
    // However cheap its instructions look, a call never runs past this moment.
    std::chrono::steady_clock::time_point deadline{};

    // Stops the running call at its next instruction.
    void exhaust();

  private:
    void setbudget(long budget, std::chrono::steady_clock::time_point until);
    lua_State* L_ = nullptr;
};

// Whether an error text names a script position ("file:line:") on its first line.
bool has_script_position(const std::string& message);

} // namespace rg
