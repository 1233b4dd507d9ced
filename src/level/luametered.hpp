// Library functions whose work happens in C loops, where the instruction count does not
// see it: each is replaced by a version that pays for its work from the running call's
// budget (LuaSandbox::charge) or guarded so that it cannot loop long. docs/mods.md lists what
// bounds each library function that scripts keep.
#pragma once

#include <cstddef>

struct lua_State;
struct luaL_Reg;

namespace rg {

// In protected code, once the base, string, table and utf8 libraries are open.
void install_metered_libraries(lua_State* L);

// Sets the game's operations of `fns` (ending with a null entry) into the table on top of the
// stack, each paying for the texts it is given before it reads or copies them and for the
// texts it gives back, and stopped when the running call is past its deadline, before it
// starts and once it ends.
void set_game_functions(lua_State* L, const luaL_Reg* fns);
// Pushes one game operation wrapped as set_game_functions wraps them (an iterator it hands
// out, say).
void push_game_function(lua_State* L, int (*fn)(lua_State*));
// In a game operation: pays for reading or copying `bytes` bytes (a unit per 64).
void charge_bytes(lua_State* L, size_t bytes);

} // namespace rg
