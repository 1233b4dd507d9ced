#include "level/modsupport.hpp"

#include "Editor/editor.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/luametered.hpp"
#include "level/luasandbox.hpp"
#include "level/surrounds.hpp"
#include "level/tools.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

// Lua reports errors with longjmp. Every function here that runs in protected mode or is
// called by a script therefore keeps its C++ objects (strings, containers) in blocks that
// make no Lua call able to fail, and checks its arguments before it builds any.

namespace rg {

ModState g_mods;

namespace {

constexpr const char* HOOK_TABLE = "mod_hook_functions";
constexpr const char* BUTTON_TABLE = "buttonclick_list";
constexpr const char* GAME_TABLE = "game table"; // what getmetatable shows of a proxy

// What the game keeps of a text, a catalogue entry and a base rule a mod hands it: the texts
// and their bookkeeping. A base rule is copied into the rule index under each of its words
// and again by the passes that read the rules.
constexpr long long TEXT_OVERHEAD = 32;
constexpr long long ENTRY_OVERHEAD = 64;
constexpr long long RULE_OVERHEAD = 256;
constexpr long long RULE_COPIES = 4;
// Budget a game operation costs: per element of a list it reads or builds, and per call of
// one that looks through the game's tables.
constexpr long ELEMENT_COST = 4;
constexpr long GAME_CALL_COST = 100;

long long textsize(size_t len) {
    return static_cast<long long>(len) + TEXT_OVERHEAD;
}

size_t heldbytes() {
    auto part = [](long long bytes) { return bytes > 0 ? static_cast<size_t>(bytes) : size_t{0}; };
    return part(g_mods.catalogue) + part(g_mods.order) + part(g_mods.baserules);
}

// Raises unless the mods' memory has room for `more` bytes that the game is to keep.
void makeroom(lua_State* L, long long more) {
    const LuaSandbox* box = LuaSandbox::of(L);
    if (more > 0 && box->used + heldbytes() + static_cast<size_t>(more) > LuaSandbox::MEMORY_LIMIT)
        luaL_error(L, "not enough memory: the mods' %d MiB are in use",
                   static_cast<int>(LuaSandbox::MEMORY_LIMIT >> 20));
}

void keep(long long& part, long long delta) {
    part += delta;
    if (g_mods.lua) g_mods.lua->held = heldbytes();
}

// Raises when the text at idx is longer than MOD_TEXT_LIMIT.
void checklength(lua_State* L, int idx, const char* what) {
    if (lua_rawlen(L, idx) > MOD_TEXT_LIMIT)
        luaL_error(L, "%s is longer than %d bytes", what, static_cast<int>(MOD_TEXT_LIMIT));
}

void pushtext(lua_State* L, const std::string& s) {
    lua_pushlstring(L, s.data(), s.size());
}

void pushtextlist(lua_State* L, const std::vector<std::string>& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        pushtext(L, list[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

void pushnumber(lua_State* L, double v) {
    if (std::nearbyint(v) == v && std::fabs(v) < 9.0e15)
        lua_pushinteger(L, static_cast<lua_Integer>(v));
    else
        lua_pushnumber(L, v);
}

// Raises unless the value at idx is nil or a list whose first rawlen entries are texts no
// longer than MOD_TEXT_LIMIT. Returns what the game keeps of them.
long long checktextlist(lua_State* L, int idx, const char* what) {
    if (lua_isnoneornil(L, idx)) return 0;
    if (lua_type(L, idx) != LUA_TTABLE) luaL_error(L, "%s must be a list of texts", what);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    long long bytes = 0;
    for (lua_Integer i = 1; i <= n; ++i) {
        LuaSandbox::charge(L, ELEMENT_COST);
        if (lua_rawgeti(L, idx, i) != LUA_TSTRING)
            luaL_error(L, "%s must be a list of texts", what);
        checklength(L, -1, what);
        bytes += textsize(lua_rawlen(L, -1));
        lua_pop(L, 1);
    }
    return bytes;
}

// Reads a list that checktextlist accepted; makes no Lua call that can fail.
std::vector<std::string> readtextlist(lua_State* L, int idx) {
    std::vector<std::string> out;
    if (lua_type(L, idx) != LUA_TTABLE) return out;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        out.emplace_back(s, len);
        lua_pop(L, 1);
    }
    return out;
}

// ---- The editor's catalogue, seen live through two proxy tables --------------------------

// Pushes the text key of a catalogue key at idx: whole numbers become their digits, as the
// catalogue's own keys are.
const char* catalogue_key(lua_State* L, int idx, size_t* len) {
    if (lua_type(L, idx) == LUA_TSTRING) {
        lua_pushvalue(L, idx);
        return lua_tolstring(L, -1, len);
    }
    if (lua_isinteger(L, idx)) {
        lua_pushfstring(L, "%I", static_cast<LUAI_UACINT>(lua_tointeger(L, idx)));
        return lua_tolstring(L, -1, len);
    }
    luaL_error(L, "editor_objlist keys are texts or whole numbers");
    return nullptr;
}

// The catalogue's index (formatobjlist) keeps the key and the name once more.
long long entrysize(size_t keylen, size_t namelen) {
    return 2 * (textsize(keylen) + textsize(namelen)) + ENTRY_OVERHEAD;
}

long long entrysize(const std::string& key, const CatalogueEntry& e) {
    long long bytes = entrysize(key.size(), e.name.size());
    for (const std::string& tag : e.tags)
        bytes += textsize(tag.size());
    // The other fields as checkentryfields counts them.
    for (const auto* text : {&e.unittype, &e.sprite, &e.pairedwith})
        if (*text) bytes += textsize((*text)->size());
    if (e.argtype) bytes += static_cast<long long>(e.argtype->size()) * 8;
    for (const auto* list : {&e.argextra, &e.customobjects})
        if (*list)
            for (const std::string& t : **list)
                bytes += textsize(t.size());
    return bytes;
}

// The fields of a catalogue entry besides its name and tags, by the kind of value they hold.
enum class FieldKind { Text, Whole, Truth, Colour, Wholes, Texts };
struct EntryField {
    const char* name;
    FieldKind kind;
};
constexpr EntryField ENTRY_FIELDS[] = {
    {"unittype", FieldKind::Text},       {"tiling", FieldKind::Whole},
    {"type", FieldKind::Whole},          {"layer", FieldKind::Whole},
    {"colour", FieldKind::Colour},       {"colour_active", FieldKind::Colour},
    {"sprite", FieldKind::Text},         {"sprite_in_root", FieldKind::Truth},
    {"argtype", FieldKind::Wholes},      {"argextra", FieldKind::Texts},
    {"customobjects", FieldKind::Texts}, {"special", FieldKind::Truth},
    {"advanced", FieldKind::Truth},      {"redacted", FieldKind::Truth},
    {"paired", FieldKind::Truth},        {"pairedwith", FieldKind::Text},
    {"unpaired", FieldKind::Truth}};

const EntryField* entryfield(const char* name) {
    for (const EntryField& f : ENTRY_FIELDS)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

bool wholeat(lua_State* L, int idx) {
    return lua_isinteger(L, idx) != 0;
}

// Raises unless the value at the top of the stack fits the field. Returns what the game
// keeps of it.
long long checkfield(lua_State* L, const EntryField& f) {
    const int v = lua_gettop(L);
    auto wrong = [&] { luaL_error(L, "the catalogue field \"%s\" has the wrong form", f.name); };
    switch (f.kind) {
    case FieldKind::Text:
        if (lua_type(L, v) != LUA_TSTRING) wrong();
        checklength(L, v, f.name);
        return textsize(lua_rawlen(L, v));
    case FieldKind::Whole:
        if (!wholeat(L, v)) wrong();
        return 0;
    case FieldKind::Truth:
        if (lua_type(L, v) != LUA_TBOOLEAN) wrong();
        return 0;
    case FieldKind::Colour: {
        if (lua_type(L, v) != LUA_TTABLE || lua_rawlen(L, v) != 2) wrong();
        for (int i = 1; i <= 2; ++i) {
            lua_rawgeti(L, v, i);
            const lua_Integer n = wholeat(L, -1) ? lua_tointeger(L, -1) : -1;
            if (n < 0 || n > (i == 1 ? 6 : 4)) wrong();
            lua_pop(L, 1);
        }
        return 0;
    }
    case FieldKind::Wholes: {
        if (lua_type(L, v) != LUA_TTABLE) wrong();
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, v));
        for (lua_Integer i = 1; i <= n; ++i) {
            LuaSandbox::charge(L, ELEMENT_COST);
            lua_rawgeti(L, v, i);
            if (!wholeat(L, -1)) wrong();
            lua_pop(L, 1);
        }
        return static_cast<long long>(n) * 8;
    }
    case FieldKind::Texts:
        return checktextlist(L, v, f.name);
    }
    return 0;
}

// Raises unless every field of the entry table at idx is one the catalogue knows, in the
// form it takes. Returns what the game keeps of the fields besides name and tags.
long long checkentryfields(lua_State* L, int idx) {
    long long bytes = 0;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        LuaSandbox::charge(L, ELEMENT_COST);
        if (lua_type(L, -2) != LUA_TSTRING)
            luaL_error(L, "a catalogue entry's fields are named by texts");
        const char* key = lua_tostring(L, -2);
        if (std::strcmp(key, "name") != 0 && std::strcmp(key, "tags") != 0) {
            const EntryField* f = entryfield(key);
            if (!f) luaL_error(L, "a catalogue entry has the unknown field \"%s\"", key);
            bytes += checkfield(L, *f);
        }
        lua_pop(L, 1);
    }
    return bytes;
}

// Reads the fields that checkentryfields accepted; makes no Lua call that can fail.
void readentryfields(lua_State* L, int idx, CatalogueEntry& e) {
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        const int v = lua_gettop(L);
        const EntryField* field = entryfield(lua_tostring(L, -2));
        if (!field) {
            lua_pop(L, 1); // name and tags are read apart
            continue;
        }
        const EntryField& f = *field;
        auto text = [&] {
            size_t n = 0;
            const char* s = lua_tolstring(L, v, &n);
            return std::string(s, n);
        };
        auto whole = [&] { return static_cast<int>(lua_tointeger(L, v)); };
        auto colour = [&] {
            lua_rawgeti(L, v, 1);
            lua_rawgeti(L, v, 2);
            const PaletteColour c{static_cast<int>(lua_tointeger(L, -2)),
                                  static_cast<int>(lua_tointeger(L, -1))};
            lua_pop(L, 2);
            return c;
        };
        const std::string name = f.name;
        if (name == "unittype") {
            e.unittype = text();
        } else if (name == "sprite") {
            e.sprite = text();
        } else if (name == "pairedwith") {
            e.pairedwith = text();
        } else if (name == "tiling") {
            e.tiling = whole();
        } else if (name == "type") {
            e.type = whole();
        } else if (name == "layer") {
            e.layer = whole();
        } else if (name == "colour") {
            e.colour = colour();
        } else if (name == "colour_active") {
            e.colour_active = colour();
        } else if (name == "argtype") {
            std::vector<int> list;
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, v));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, v, i);
                list.push_back(static_cast<int>(lua_tointeger(L, -1)));
                lua_pop(L, 1);
            }
            e.argtype = std::move(list);
        } else if (name == "argextra") {
            e.argextra = readtextlist(L, v);
        } else if (name == "customobjects") {
            e.customobjects = readtextlist(L, v);
        } else {
            const bool b = lua_toboolean(L, v) != 0;
            if (name == "sprite_in_root") e.sprite_in_root = b;
            if (name == "special") e.special = b;
            if (name == "advanced") e.advanced = b;
            if (name == "redacted") e.redacted = b;
            if (name == "paired") e.paired = b;
            if (name == "unpaired") e.unpaired = b;
        }
        lua_pop(L, 1);
    }
}

void pushcolour(lua_State* L, const PaletteColour& c) {
    lua_createtable(L, 2, 0);
    lua_pushinteger(L, c.col);
    lua_rawseti(L, -2, 1);
    lua_pushinteger(L, c.row);
    lua_rawseti(L, -2, 2);
}

void pushentry(lua_State* L, const CatalogueEntry& e) {
    lua_createtable(L, 0, 4);
    pushtext(L, e.name);
    lua_setfield(L, -2, "name");
    pushtextlist(L, e.tags);
    lua_setfield(L, -2, "tags");
    auto text = [&](const char* f, const std::optional<std::string>& v) {
        if (!v) return;
        pushtext(L, *v);
        lua_setfield(L, -2, f);
    };
    auto whole = [&](const char* f, const std::optional<int>& v) {
        if (!v) return;
        lua_pushinteger(L, *v);
        lua_setfield(L, -2, f);
    };
    auto colour = [&](const char* f, const std::optional<PaletteColour>& v) {
        if (!v) return;
        pushcolour(L, *v);
        lua_setfield(L, -2, f);
    };
    auto truth = [&](const char* f, bool v, bool usual) {
        if (v == usual) return;
        lua_pushboolean(L, v);
        lua_setfield(L, -2, f);
    };
    text("unittype", e.unittype);
    text("sprite", e.sprite);
    text("pairedwith", e.pairedwith);
    whole("tiling", e.tiling);
    whole("type", e.type);
    whole("layer", e.layer);
    colour("colour", e.colour);
    colour("colour_active", e.colour_active);
    if (e.sprite_in_root) truth("sprite_in_root", *e.sprite_in_root, !*e.sprite_in_root);
    truth("special", e.special, false);
    truth("advanced", e.advanced, false);
    truth("redacted", e.redacted, false);
    truth("paired", e.paired, true);
    truth("unpaired", e.unpaired, false);
}

int objlist_index(lua_State* L) {
    size_t len = 0;
    const char* key = catalogue_key(L, 2, &len);
    const auto& list = g_editor.editor_objlist;
    const auto it = list.find(std::string(key, len));
    if (it == list.end()) return 0;
    charge_bytes(L, static_cast<size_t>(entrysize(it->first, it->second)));
    pushentry(L, it->second);
    return 1;
}

// editor_objlist[key] = entry: the game takes the entry's fields when it is assigned; nil
// removes the entry.
int objlist_newindex(lua_State* L) {
    lua_settop(L, 3);
    size_t len = 0;
    const char* key = catalogue_key(L, 2, &len);
    const int keyidx = lua_gettop(L);
    auto& list = g_editor.editor_objlist;
    if (lua_isnil(L, 3)) {
        const auto it = list.find(std::string(key, len));
        if (it != list.end()) {
            keep(g_mods.catalogue, -entrysize(it->first, it->second));
            list.erase(it);
        }
        return 0;
    }
    if (lua_type(L, 3) != LUA_TTABLE) return luaL_error(L, "a catalogue entry is a table");
    checklength(L, keyidx, "a catalogue key");
    if (lua_getfield(L, 3, "name") != LUA_TSTRING)
        return luaL_error(L, "a catalogue entry needs a name (a text)");
    const int nameidx = lua_gettop(L);
    checklength(L, nameidx, "the name of a catalogue entry");
    lua_getfield(L, 3, "tags");
    const int tagsidx = lua_gettop(L);
    const long long size = checktextlist(L, tagsidx, "the tags of a catalogue entry") +
                           checkentryfields(L, 3) + entrysize(len, lua_rawlen(L, nameidx));
    const auto old = list.find(std::string(key, len));
    const long long before = old == list.end() ? 0 : entrysize(old->first, old->second);
    makeroom(L, size - before);
    {
        CatalogueEntry entry;
        size_t n = 0;
        const char* name = lua_tolstring(L, nameidx, &n);
        entry.name.assign(name, n);
        entry.tags = readtextlist(L, tagsidx);
        readentryfields(L, 3, entry);
        const char* k = lua_tolstring(L, keyidx, &len);
        list[std::string(k, len)] = std::move(entry);
    }
    keep(g_mods.catalogue, size - before);
    return 0;
}

int objlist_next(lua_State* L) {
    const auto& list = g_editor.editor_objlist;
    auto it = list.begin();
    if (!lua_isnoneornil(L, 2)) {
        size_t len = 0;
        const char* key = catalogue_key(L, 2, &len);
        it = list.upper_bound(std::string(key, len));
    }
    if (it == list.end()) return 0;
    charge_bytes(L, static_cast<size_t>(entrysize(it->first, it->second)));
    pushtext(L, it->first);
    pushentry(L, it->second);
    return 2;
}

int objlist_pairs(lua_State* L) {
    push_game_function(L, objlist_next);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int order_index(lua_State* L) {
    const auto& order = g_editor.editor_objlist_order;
    if (!lua_isinteger(L, 2)) return 0;
    const lua_Integer i = lua_tointeger(L, 2);
    if (i < 1 || i > static_cast<lua_Integer>(order.size())) return 0;
    pushtext(L, order[static_cast<size_t>(i - 1)]);
    return 1;
}

// Names are set in place or appended at the end; nil takes a name out, closing the gap.
int order_newindex(lua_State* L) {
    auto& order = g_editor.editor_objlist_order;
    const lua_Integer n = static_cast<lua_Integer>(order.size());
    if (!lua_isinteger(L, 2))
        return luaL_error(L, "editor_objlist_order positions are whole numbers");
    const lua_Integer i = lua_tointeger(L, 2);
    if (lua_isnil(L, 3)) {
        if (i < 1 || i > n) return 0;
        LuaSandbox::charge(L, ELEMENT_COST * (n - i) / 16 + 1); // the names after it move
        keep(g_mods.order, -textsize(order[static_cast<size_t>(i - 1)].size()));
        order.erase(order.begin() + (i - 1));
        return 0;
    }
    if (lua_type(L, 3) != LUA_TSTRING)
        return luaL_error(L, "editor_objlist_order holds names (texts)");
    if (i < 1 || i > n + 1) return luaL_error(L, "editor_objlist_order has no gaps");
    checklength(L, 3, "a name of editor_objlist_order");
    size_t len = 0;
    const char* name = lua_tolstring(L, 3, &len);
    const long long size = textsize(len);
    const long long before = i == n + 1 ? 0 : textsize(order[static_cast<size_t>(i - 1)].size());
    makeroom(L, size - before);
    if (i == n + 1)
        order.emplace_back(name, len);
    else
        order[static_cast<size_t>(i - 1)].assign(name, len);
    keep(g_mods.order, size - before);
    return 0;
}

int order_len(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(g_editor.editor_objlist_order.size()));
    return 1;
}

int order_next(lua_State* L) {
    const lua_Integer i = luaL_checkinteger(L, 2) + 1;
    if (i > static_cast<lua_Integer>(g_editor.editor_objlist_order.size())) return 0;
    lua_pushinteger(L, i);
    pushtext(L, g_editor.editor_objlist_order[static_cast<size_t>(i - 1)]);
    return 2;
}

int order_pairs(lua_State* L) {
    push_game_function(L, order_next);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    return 3;
}

void setproxy(lua_State* L, const char* global, const luaL_Reg* meta) {
    lua_newtable(L);
    lua_newtable(L);
    set_game_functions(L, meta);
    lua_pushstring(L, GAME_TABLE);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setglobal(L, global);
}

// ---- Game operations for scripts ------------------------------------------------------------

int l_formatobjlist(lua_State* L) {
    // It reads every entry, the texts mods gave them included.
    LuaSandbox::charge(L, ELEMENT_COST * static_cast<long>(g_editor.editor_objlist.size()));
    charge_bytes(L, static_cast<size_t>(std::max(0LL, g_mods.catalogue)));
    formatobjlist();
    return 0;
}

// A condition list of a script: { {word, {param, ...}}, ... }; raises when it is not one.
// Returns what the game keeps of it.
long long checkconds(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return 0;
    luaL_checktype(L, idx, LUA_TTABLE);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    long long bytes = 0;
    for (lua_Integer i = 1; i <= n; ++i) {
        LuaSandbox::charge(L, ELEMENT_COST);
        if (lua_rawgeti(L, idx, i) != LUA_TTABLE)
            luaL_error(L, "a condition is a list {word, {params}}");
        const int cond = lua_gettop(L);
        if (lua_rawgeti(L, cond, 1) != LUA_TSTRING)
            luaL_error(L, "a condition starts with its word");
        checklength(L, -1, "a condition's word");
        bytes += textsize(lua_rawlen(L, -1)) + ENTRY_OVERHEAD;
        lua_rawgeti(L, cond, 2);
        bytes += checktextlist(L, lua_gettop(L), "the parameters of a condition");
        lua_settop(L, cond - 1);
    }
    return bytes;
}

CondList readconds(lua_State* L, int idx) {
    CondList out;
    if (lua_type(L, idx) != LUA_TTABLE) return out;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        const int cond = lua_gettop(L);
        lua_rawgeti(L, cond, 1);
        Condition c;
        size_t len = 0;
        const char* word = lua_tolstring(L, -1, &len);
        c.word.assign(word, len);
        lua_rawgeti(L, cond, 2);
        c.params = readtextlist(L, lua_gettop(L));
        out.push_back(std::move(c));
        lua_settop(L, cond - 1);
    }
    return out;
}

void pushconds(lua_State* L, const CondList& conds) {
    lua_createtable(L, static_cast<int>(conds.size()), 0);
    for (size_t i = 0; i < conds.size(); ++i) {
        lua_createtable(L, 2, 0);
        pushtext(L, conds[i].word);
        lua_rawseti(L, -2, 1);
        pushtextlist(L, conds[i].params);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

std::string argtext(lua_State* L, int idx) {
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string(s, len);
}

// The rule goes when the rules are next rebuilt; until then the game keeps it.
int l_addbaserule(lua_State* L) {
    long long bytes = RULE_OVERHEAD;
    for (int i = 1; i <= 3; ++i) {
        luaL_checktype(L, i, LUA_TSTRING);
        checklength(L, i, "a rule word");
        bytes += textsize(lua_rawlen(L, i));
    }
    bytes = (bytes + checkconds(L, 4)) * RULE_COPIES;
    makeroom(L, bytes);
    addbaserule(argtext(L, 1), argtext(L, 2), argtext(L, 3), readconds(L, 4));
    keep(g_mods.baserules, bytes);
    return 0;
}

// One line: the text is cut at its first line break and at MOD_TEXT_LIMIT bytes.
int l_timedmessage(lua_State* L) {
    luaL_checktype(L, 1, LUA_TSTRING);
    const double x = luaL_optnumber(L, 2, 0);
    const double y = luaL_optnumber(L, 3, 0);
    LuaSandbox::charge(L, GAME_CALL_COST);
    size_t len = 0;
    const char* text = lua_tolstring(L, 1, &len);
    // Only what can be shown is looked at.
    const std::string_view shown = std::string_view(text, len).substr(0, MOD_TEXT_LIMIT);
    timedmessage(std::string(shown.substr(0, shown.find('\n'))), x, y);
    return 0;
}

// A sound name becomes part of a path on the host's side: refused unless it is a safe name.
bool safesoundname(lua_State* L) {
    luaL_checktype(L, 1, LUA_TSTRING);
    checklength(L, 1, "a sound name");
    LuaSandbox::charge(L, GAME_CALL_COST);
    if (is_safe_name(argtext(L, 1))) return true;
    host_alert("Mod sound name refused: " + argtext(L, 1));
    return false;
}

int l_loadsound(lua_State* L) {
    if (safesoundname(L)) host_loadsound(argtext(L, 1));
    return 0;
}

int l_playsound(lua_State* L) {
    if (safesoundname(L)) host_playsound(argtext(L, 1));
    return 0;
}

int l_getfeatures(lua_State* L) {
    const auto& rules = g_features.features;
    lua_createtable(L, static_cast<int>(rules.size()), 0);
    for (size_t i = 0; i < rules.size(); ++i) {
        const Rule& r = *rules[i];
        // Each rule is paid as it is copied, so a long list stops at the budget or deadline.
        size_t bytes = r.triple[0].size() + r.triple[1].size() + r.triple[2].size();
        for (const Condition& c : r.conds) {
            bytes += c.word.size();
            for (const std::string& p : c.params)
                bytes += p.size();
        }
        for (const std::string& t : r.tags)
            bytes += t.size();
        LuaSandbox::charge(L, ELEMENT_COST * 5);
        charge_bytes(L, bytes);
        lua_createtable(L, 0, 5);
        pushtext(L, r.triple[0]);
        lua_setfield(L, -2, "target");
        pushtext(L, r.triple[1]);
        lua_setfield(L, -2, "verb");
        pushtext(L, r.triple[2]);
        lua_setfield(L, -2, "effect");
        pushconds(L, r.conds);
        lua_setfield(L, -2, "conds");
        pushtextlist(L, r.tags);
        lua_setfield(L, -2, "tags");
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int l_getunits(lua_State* L) {
    const auto& units = g_units.units;
    lua_createtable(L, static_cast<int>(units.size()), 0);
    for (size_t i = 0; i < units.size(); ++i) {
        const ObjectRecord& u = *units[i];
        LuaSandbox::charge(L, ELEMENT_COST * 6);
        charge_bytes(L, u.strings[UNITNAME].size());
        lua_createtable(L, 0, 6);
        lua_pushinteger(L, u.fixed);
        lua_setfield(L, -2, "id");
        pushnumber(L, u.values[ID]);
        lua_setfield(L, -2, "gameid");
        pushtext(L, u.strings[UNITNAME]);
        lua_setfield(L, -2, "name");
        pushnumber(L, u.values[XPOS]);
        lua_setfield(L, -2, "x");
        pushnumber(L, u.values[YPOS]);
        lua_setfield(L, -2, "y");
        pushnumber(L, u.values[DIR]);
        lua_setfield(L, -2, "dir");
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int l_hasfeature(lua_State* L) {
    for (int i = 1; i <= 3; ++i)
        luaL_checktype(L, i, LUA_TSTRING);
    const auto id = static_cast<ObjectId>(luaL_checkinteger(L, 4));
    const auto x = static_cast<int>(luaL_optinteger(L, 5, 0));
    const auto y = static_cast<int>(luaL_optinteger(L, 6, 0));
    LuaSandbox::charge(L, GAME_CALL_COST);
    const bool holds = hasfeature(argtext(L, 1), argtext(L, 2), argtext(L, 3), id, x, y);
    lua_pushboolean(L, holds);
    return 1;
}

// The host's queries that mods call by name: the units on a cell (of one name, or all), the
// empty cells of the playfield, whether a unit stands in the way, a class's catalogue field,
// and a condition word with its "not " turned over.
int l_findunitat(lua_State* L) {
    std::optional<std::string> name;
    if (!lua_isnoneornil(L, 1)) {
        luaL_checktype(L, 1, LUA_TSTRING);
        checklength(L, 1, "a unit name");
        name = argtext(L, 1);
    }
    const auto x = static_cast<int>(luaL_checkinteger(L, 2));
    const auto y = static_cast<int>(luaL_checkinteger(L, 3));
    const std::vector<ObjectId> ids = findunitat(name, x, y);
    LuaSandbox::charge(L, GAME_CALL_COST + ELEMENT_COST * static_cast<long>(ids.size()));
    lua_createtable(L, static_cast<int>(ids.size()), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        lua_pushinteger(L, ids[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int l_getemptytiles(lua_State* L) {
    LuaSandbox::charge(L, GAME_CALL_COST);
    const std::vector<Vec2> cells = getemptytiles();
    lua_createtable(L, static_cast<int>(cells.size()), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        LuaSandbox::charge(L, ELEMENT_COST * 3);
        lua_createtable(L, 2, 0);
        lua_pushinteger(L, cells[i].x);
        lua_rawseti(L, -2, 1);
        lua_pushinteger(L, cells[i].y);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int l_issolid(lua_State* L) {
    const auto id = static_cast<ObjectId>(luaL_checkinteger(L, 1));
    LuaSandbox::charge(L, GAME_CALL_COST);
    lua_pushboolean(L, issolid(id));
    return 1;
}

int l_gettiledata(lua_State* L) {
    for (int i = 1; i <= 2; ++i) {
        luaL_checktype(L, i, LUA_TSTRING);
        checklength(L, i, "a catalogue name");
    }
    LuaSandbox::charge(L, GAME_CALL_COST);
    pushtext(L, gettiledata(argtext(L, 1), argtext(L, 2)));
    return 1;
}

int l_flipnot(lua_State* L) {
    luaL_checktype(L, 1, LUA_TSTRING);
    checklength(L, 1, "a condition word");
    LuaSandbox::charge(L, GAME_CALL_COST);
    pushtext(L, flipnot(argtext(L, 1)));
    return 1;
}

int install_game(lua_State* L) {
    lua_createtable(L, 0, static_cast<int>(mod_hook_names.size()));
    for (const char* hook : mod_hook_names) {
        lua_newtable(L);
        lua_setfield(L, -2, hook);
    }
    lua_setglobal(L, HOOK_TABLE);
    lua_newtable(L);
    lua_setglobal(L, BUTTON_TABLE);

    const luaL_Reg objlist[] = {{"__index", objlist_index},
                                {"__newindex", objlist_newindex},
                                {"__pairs", objlist_pairs},
                                {nullptr, nullptr}};
    setproxy(L, "editor_objlist", objlist);
    const luaL_Reg order[] = {{"__index", order_index},
                              {"__newindex", order_newindex},
                              {"__len", order_len},
                              {"__pairs", order_pairs},
                              {nullptr, nullptr}};
    setproxy(L, "editor_objlist_order", order);

    const luaL_Reg functions[] = {{"formatobjlist", l_formatobjlist},
                                  {"addbaserule", l_addbaserule},
                                  {"timedmessage", l_timedmessage},
                                  {"host_loadsound", l_loadsound},
                                  {"host_playsound", l_playsound},
                                  {"getfeatures", l_getfeatures},
                                  {"getunits", l_getunits},
                                  {"hasfeature", l_hasfeature},
                                  {"findunitat", l_findunitat},
                                  {"getemptytiles", l_getemptytiles},
                                  {"issolid", l_issolid},
                                  {"gettiledata", l_gettiledata},
                                  {"flipnot", l_flipnot},
                                  {nullptr, nullptr}};
    lua_pushglobaltable(L);
    set_game_functions(L, functions);
    lua_pop(L, 1);
    return 0;
}

LuaSandbox* modenvironment() {
    if (g_mods.lua) return g_mods.lua.get();
    auto box = std::make_shared<LuaSandbox>();
    std::string error = box->protect(install_game, nullptr);
    if (!error.empty()) {
        host_alert("Mods cannot run: " + error);
        return nullptr;
    }
    g_mods.lua = std::move(box);
    return g_mods.lua.get();
}

// ---- Running files and callbacks -----------------------------------------------------------

// The error on top of the stack, cut to what the log takes.
std::string errortext(lua_State* L) {
    if (lua_type(L, -1) != LUA_TSTRING) return "unknown error";
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    if (len <= MOD_ERROR_LIMIT) return std::string(text, len);
    return std::string(text, MOD_ERROR_LIMIT) + " ...";
}

struct FileRun {
    std::string chunkname; // "@" + path: Lua then names the file in its messages
    std::string text;
    std::string error;
};

int runfile(lua_State* L) {
    auto* run = static_cast<FileRun*>(lua_touserdata(L, 1));
    if (!LuaSandbox::of(L)->run(run->text.data(), run->text.size(), run->chunkname.c_str(),
                                MOD_FILE_BUDGET))
        run->error = errortext(L);
    return 0;
}

void runmodfile(LuaSandbox& box, const std::string& path) {
    FileRun run{"@" + path, host_loadtext(path), ""};
    std::string escaped = box.protect(runfile, &run);
    if (run.error.empty()) run.error = escaped;
    if (run.error.empty()) return;
    // Compile errors and runtime errors name the file already; a refused binary chunk or a
    // lack of memory does not.
    if (run.error.compare(0, path.size() + 1, path + ":") == 0)
        host_alert("Mod error: " + run.error);
    else
        host_alert("Mod error: " + path + ": " + run.error);
}

void runmodfolder(const std::string& folder, const std::string& pack) {
    std::vector<std::string> names = host_filelist(folder, "*.lua");
    if (names.empty()) return;
    std::sort(names.begin(), names.end()); // by character code, whatever the host's order
    LuaSandbox* box = modenvironment();
    if (!box) return;
    for (const std::string& name : names) {
        if (!is_safe_name(name)) {
            host_alert("Mod file name refused: " + name);
            continue;
        }
        host_print(pack.empty() ? "Loading mod " + name
                                : "Loading mod " + name + " of pack " + pack);
        runmodfile(*box, folder + name);
    }
}

struct CallbackRun {
    const char* kind = "hook"; // or "button"
    const std::string* name = nullptr;
    const std::vector<ModArg>* args = nullptr; // nullptr: the callback takes no argument
    long budget = MOD_CALLBACK_BUDGET;         // what the callbacks still to come may spend
    bool ran = false;
    long waiting = 0; // callbacks that did not run because the budget was spent
    std::vector<std::string> errors;
};

void pushextralist(lua_State* L, const std::vector<ModArg>& args) {
    lua_createtable(L, static_cast<int>(args.size()), 0);
    for (size_t i = 0; i < args.size(); ++i) {
        if (const double* d = std::get_if<double>(&args[i]))
            pushnumber(L, *d);
        else if (const std::string* s = std::get_if<std::string>(&args[i]))
            pushtext(L, *s);
        else
            lua_pushboolean(L, std::get<bool>(args[i]));
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

// Calls the function on top of the stack, from the run's budget, and notes how it went.
// False when it failed.
bool callback(lua_State* L, CallbackRun& run) {
    lua_Debug ar;
    lua_pushvalue(L, -1);
    lua_getinfo(L, ">S", &ar);
    int nargs = 0;
    if (run.args) {
        pushextralist(L, *run.args);
        nargs = 1;
    }
    LuaSandbox* box = LuaSandbox::of(L);
    const bool ok = box->call(nargs, run.budget);
    run.budget = box->left;
    if (ok) {
        run.ran = true;
        return true;
    }
    run.errors.push_back(errortext(L));
    std::string& e = run.errors.back();
    if (!has_script_position(e))
        e += std::string(" (callback defined at ") + ar.short_src + ":" +
             std::to_string(ar.linedefined) + ")";
    e = std::string("Mod error in ") + run.kind + " " + *run.name + ": " + e;
    lua_pop(L, 1);
    return false;
}

// Pushes global[table][key] and returns its type, without running any script metamethod.
int rawglobal(lua_State* L, const char* table, const std::string& key) {
    lua_pushglobaltable(L);
    lua_pushstring(L, table);
    if (lua_rawget(L, -2) != LUA_TTABLE) return LUA_TNIL;
    pushtext(L, key);
    return lua_rawget(L, -2);
}

int firehook(lua_State* L) {
    auto* run = static_cast<CallbackRun*>(lua_touserdata(L, 1));
    if (rawglobal(L, HOOK_TABLE, *run->name) != LUA_TTABLE) return 0;
    const int list = lua_gettop(L);
    // Callbacks added while the hook runs wait for the next firing.
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
    if (n > MOD_HOOK_CALLBACKS && g_mods.overfull.insert(*run->name).second)
        run->errors.push_back("Mod hook " + *run->name + " has " + std::to_string(n) +
                              " entries; only the first " + std::to_string(MOD_HOOK_CALLBACKS) +
                              " run");
    for (lua_Integer i = 1; i <= std::min<lua_Integer>(n, MOD_HOOK_CALLBACKS); ++i) {
        if (lua_rawgeti(L, list, i) != LUA_TFUNCTION) {
            lua_pop(L, 1);
            continue;
        }
        if (run->budget <= 0) {
            ++run->waiting;
            lua_pop(L, 1);
            continue;
        }
        lua_pushvalue(L, -1); // kept to find the entry again
        if (callback(L, *run)) {
            lua_pop(L, 1);
            continue;
        }
        // A failed callback goes, unless the list changed under it.
        lua_rawgeti(L, list, i);
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (same) {
            lua_pushboolean(L, 0);
            lua_rawseti(L, list, i);
        }
    }
    if (run->waiting > 0)
        run->errors.push_back("Mod hook " + *run->name + " spent its budget; " +
                              std::to_string(run->waiting) + " callbacks wait for its next firing");
    return 0;
}

int firebutton(lua_State* L) {
    auto* run = static_cast<CallbackRun*>(lua_touserdata(L, 1));
    if (rawglobal(L, BUTTON_TABLE, *run->name) == LUA_TFUNCTION) callback(L, *run);
    return 0;
}

bool runcallbacks(int (*fire)(lua_State*), CallbackRun& run) {
    std::string escaped = g_mods.lua->protect(fire, &run);
    if (!escaped.empty())
        run.errors.push_back("Mod error in " + std::string(run.kind) + " " + *run.name + ": " +
                             escaped);
    for (const std::string& e : run.errors)
        host_alert(e);
    return run.ran;
}

} // namespace

bool do_mod_hook(const std::string& name, const std::vector<ModArg>& args) {
    if (!g_mods.lua) return false;
    // The rules were just emptied, the base rules of mods with them.
    if (name == "rule_baserules") keep(g_mods.baserules, -g_mods.baserules);
    CallbackRun run;
    run.name = &name;
    run.args = &args;
    return runcallbacks(firehook, run);
}

// uncalled: the host entry for a mod's button; mods have no call that makes a button yet.
void buttonclicked(const std::string& name) {
    if (name.empty() || !g_mods.lua) return;
    CallbackRun run;
    run.kind = "button";
    run.name = &name;
    runcallbacks(firebutton, run);
}

void setupmods_global() {
    runmodfolder("Data/Lua/", "");
}

void setupmods_levelpack() {
    const std::string pack = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
    if (is_safe_name(pack))
        runmodfolder("Data/Worlds/" + pack + "/Lua/", pack);
    else
        host_alert("Mods of pack refused, the pack folder is no safe name: " + pack);
    g_mods.modsinuse = true;
}

void timedmessage(const std::string& text, double x, double y) {
    const double tile = g_load.f_tilesize;
    TextStyle style;
    style.centred = false;
    style.layer = 3;
    style.absolute = true;
    const ObjectId id =
        writetext(text, -1, tile * (0.5 + x), tile * (1.5 + y), "timedmessage", style);
    auto& messages = g_mods.messages;
    if (messages.size() >= MOD_MESSAGES) {
        host_cleanremove(messages.front().id);
        messages.erase(messages.begin());
    }
    messages.push_back({id, -1});
}

void modframe(double seconds, bool levelplayed) {
    do_mod_hook("always", {seconds});
    if (levelplayed) do_mod_hook("effect_always");
    auto& messages = g_mods.messages;
    std::erase_if(messages, [&](const ModState::Message& m) {
        const bool over = m.shownat >= 0 && seconds - m.shownat >= MESSAGE_SECONDS;
        if (over) host_cleanremove(m.id);
        return over;
    });
    for (ModState::Message& m : messages)
        if (m.shownat < 0) m.shownat = seconds;
}

} // namespace rg
