// Library functions whose work happens in C loops, where the instruction count does not
// see it: each is replaced by a version that pays for its work from the running call's
// budget (LuaSandbox::charge) or guarded so that it cannot loop long. docs/mods.md lists what
// bounds each library function that scripts keep.
#pragma once

struct lua_State;

namespace rg {

// In protected code, once the base, string, table and utf8 libraries are open.
void install_metered_libraries(lua_State* L);

} // namespace rg
