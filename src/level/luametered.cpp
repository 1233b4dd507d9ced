/*
 * Makes work done inside C functions count against a script's budget through LuaSandbox::charge.
 * Functions whose cost follows from their arguments and results keep their library code behind a
 * closure that pays for them; the table functions and the pattern matcher are written anew to pay
 * as they go. install_metered_libraries puts both kinds into the library tables, and
 * push_game_function wraps the game's own functions in a similar closure. Patterns run from
 * findmatch, gmatch_next or s_gsub into match and domatch, which call each other and share one
 * Matcher.
 */
#include "level/luametered.hpp"

#include "level/luasandbox.hpp"

#include <lua.hpp>

#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>

// Lua errors unwind with longjmp: nothing here keeps a C++ object with a destructor alive
// across a call that may raise.

namespace rg {

namespace {

// Scanning or copying this many bytes costs one instruction of the budget.
constexpr long BYTES_PER_UNIT = 64;
// Reading or writing one table element through the API costs this many instructions.
constexpr long ELEMENT_COST = 4;

void charge(lua_State* L, long units) {
    LuaSandbox::charge(L, units);
}

// The extra unit makes even an empty text cost something: 0 bytes give 1, 63 give 1, 64 give 2 and
// 200 give 4.
long bytecost(size_t bytes) {
    return static_cast<long>(bytes / BYTES_PER_UNIT) + 1;
}

// ---- Guards around library functions that stay as they are --------------------------------

// The library's own function, called in this call's frame so that its errors name the
// function as the script called it.
lua_CFunction original(lua_State* L) {
    // guard and push_game_function store the function as upvalue 1. Since it runs in the wrapper's
    // frame, an upvalue lookup of its own would find the wrapper's, so functions that need
    // upvalues cannot be wrapped this way.
    return lua_tocfunction(L, lua_upvalueindex(1));
}

// The bytes of the texts among the stack's values from..to.
size_t textbytes(lua_State* L, int from, int to) {
    size_t bytes = 0;
    for (int i = from; i <= to; ++i)
        if (lua_type(L, i) == LUA_TSTRING) bytes += lua_rawlen(L, i);
    return bytes;
}

// Pays for the texts the function is given before it scans them, and for the values it
// returns after.
int metered(lua_State* L) {
    charge(L, bytecost(textbytes(L, 1, lua_gettop(L))));
    const int results = original(L)(L);
    charge(L, results);
    return results;
}

// string.rep: its loop runs once per copy even when the copies are empty, and a result over
// the memory cap is refused before anything is built.
int metered_rep(lua_State* L) {
    size_t len = 0, seplen = 0;
    luaL_checklstring(L, 1, &len);
    const lua_Integer n = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &seplen);
    // Both texts empty means an empty result, whatever n is, so a huge n returns at once instead
    // of looping in the library.
    if (n <= 0 || len + seplen == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    // Computed in double because the product can exceed a 64-bit integer. Three bytes repeated 4
    // times with a one-byte separator give 3 * 4 + 1 * 3 = 15.
    const double total = static_cast<double>(len) * static_cast<double>(n) +
                         static_cast<double>(seplen) * (static_cast<double>(n) - 1);
    if (total > static_cast<double>(LuaSandbox::MEMORY_LIMIT))
        return luaL_error(L, "resulting string too large");
    // The check above bounds n too, since at least one byte goes with each copy or gap. One byte
    // repeated 1600 times costs 1600 / 64 + 1 = 26 for the bytes and 100 for the loop.
    charge(L, bytecost(static_cast<size_t>(total)) + static_cast<long>(n / 16));
    return original(L)(L);
}

// A game operation: what it reads and copies of its texts is paid before it starts; the
// lists it builds pay per element as it goes.
int gamecall(lua_State* L) {
    charge(L, bytecost(textbytes(L, 1, lua_gettop(L))));
    LuaSandbox::checkdeadline(L);
    const int results = original(L)(L);
    const int top = lua_gettop(L);
    charge(L, results + bytecost(textbytes(L, top - results + 1, top)));
    LuaSandbox::checkdeadline(L);
    return results;
}

// Expects the library table on top of the stack and leaves it there. The current function is
// popped into the closure as its upvalue, then the closure takes its place under the same name.
void guard(lua_State* L, const char* field, lua_CFunction with) {
    lua_getfield(L, -1, field);
    lua_pushcclosure(L, with, 1);
    lua_setfield(L, -2, field);
}

// ---- The table library, paying per element ----------------------------------------------

// What a table function needs of its argument: a table, or a value whose metatable gives
// the operations it uses.
void checktable(lua_State* L, int idx, bool read, bool write, bool len) {
    if (lua_type(L, idx) == LUA_TTABLE) return;
    bool ok = lua_getmetatable(L, idx) != 0;
    if (ok) {
        auto has = [L](const char* key) {
            lua_pushstring(L, key);
            const bool found = lua_rawget(L, -2) != LUA_TNIL;
            lua_pop(L, 1);
            return found;
        };
        ok = (!read || has("__index")) && (!write || has("__newindex")) && (!len || has("__len"));
        lua_pop(L, 1);
    }
    if (!ok) luaL_checktype(L, idx, LUA_TTABLE);
}

// Pushes one value, while setelement pops one, so a get followed by a set copies an element and
// leaves the stack as it was. Both honour metamethods, which is what lets checktable admit values
// that are not tables.
void getelement(lua_State* L, int t, lua_Integer i) {
    charge(L, ELEMENT_COST);
    lua_geti(L, t, i);
}

void setelement(lua_State* L, int t, lua_Integer i) {
    charge(L, ELEMENT_COST);
    lua_seti(L, t, i);
}

int t_insert(lua_State* L) {
    checktable(L, 1, true, true, true);
    const auto end = static_cast<lua_Integer>(static_cast<lua_Unsigned>(luaL_len(L, 1)) + 1u);
    lua_Integer pos = end;
    switch (lua_gettop(L)) {
    case 2:
        break;
    case 3:
        pos = luaL_checkinteger(L, 2);
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(end), 2,
                      "position out of bounds");
        // Moves from the end so that no value is overwritten before it is copied. Inserting at 2
        // into three elements copies 3 to 4, then 2 to 3; the new value is still on top for the
        // final setelement.
        for (lua_Integer i = end; i > pos; --i) {
            getelement(L, 1, i - 1);
            setelement(L, 1, i);
        }
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    setelement(L, 1, pos);
    return 0;
}

int t_remove(lua_State* L) {
    checktable(L, 1, true, true, true);
    const lua_Integer size = luaL_len(L, 1);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    // A pos equal to size needs no check, which lets an empty table through with pos 0. Otherwise
    // size + 1 is also accepted: with three elements, 1 to 4 pass.
    if (pos != size)
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 1,
                      "position out of bounds"); // Lua's own names argument 1 here
    // The removed value stays on the stack beneath the copies and becomes the result. Removing 1
    // from a, b, c fetches a, moves b and c down, then clears slot 3.
    getelement(L, 1, pos);
    for (; pos < size; ++pos) {
        getelement(L, 1, pos + 1);
        setelement(L, 1, pos);
    }
    lua_pushnil(L);
    setelement(L, 1, pos);
    return 1;
}

int t_move(lua_State* L) {
    const lua_Integer from = luaL_checkinteger(L, 2);
    const lua_Integer last = luaL_checkinteger(L, 3);
    const lua_Integer to = luaL_checkinteger(L, 4);
    const int dest = lua_isnoneornil(L, 5) ? 1 : 5;
    checktable(L, 1, true, false, false);
    checktable(L, dest, false, true, false);
    if (last >= from) {
        luaL_argcheck(L, from > 0 || last < LUA_MAXINTEGER + from, 3, "too many elements to move");
        const lua_Integer n = last - from;
        luaL_argcheck(L, to <= LUA_MAXINTEGER - n, 4, "destination wrap around");
        // Overlapping ranges of one table are copied from the end.
        if (to > last || to <= from || (dest != 1 && !lua_compare(L, 1, dest, LUA_OPEQ))) {
            for (lua_Integer i = 0; i <= n; ++i) {
                getelement(L, 1, from + i);
                setelement(L, dest, to + i);
            }
        } else {
            // Moving 1 to 3 onto 2 in one table copies 3 to 4, 2 to 3, then 1 to 2. Going forwards
            // would spread the first value over the whole range.
            for (lua_Integer i = n; i >= 0; --i) {
                getelement(L, 1, from + i);
                setelement(L, dest, to + i);
            }
        }
    }
    lua_pushvalue(L, dest);
    return 1;
}

void addelement(lua_State* L, luaL_Buffer& b, lua_Integer i) {
    getelement(L, 1, i);
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
                   static_cast<LUAI_UACINT>(i));
    luaL_addvalue(&b);
}

int t_concat(lua_State* L) {
    checktable(L, 1, true, false, true);
    size_t seplen = 0;
    const char* sep = luaL_optlstring(L, 2, "", &seplen);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    const lua_Integer last = lua_isnoneornil(L, 4) ? luaL_len(L, 1) : luaL_checkinteger(L, 4);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // The last element is added outside the loop, so no separator follows it and i is not stepped
    // past last, which may be the largest lua_Integer. A range with i above last yields an empty
    // text.
    for (; i < last; ++i) {
        addelement(L, b, i);
        luaL_addlstring(&b, sep, seplen);
    }
    if (i == last) addelement(L, b, i);
    luaL_pushresult(&b);
    return 1;
}

int t_unpack(lua_State* L) {
    lua_Integer i = luaL_optinteger(L, 2, 1);
    const lua_Integer last = lua_isnoneornil(L, 3) ? luaL_len(L, 1) : luaL_checkinteger(L, 3);
    if (i > last) return 0;
    const lua_Unsigned n = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(i);
    if (n >= static_cast<lua_Unsigned>(INT_MAX) || !lua_checkstack(L, static_cast<int>(n + 1)))
        return luaL_error(L, "too many results to unpack");
    for (; i < last; ++i)
        getelement(L, 1, i);
    getelement(L, 1, last);
    return static_cast<int>(n + 1);
}

// Whether the value at a is less than the one at b (absolute indices), by the script's order
// function (argument 2) or by '<'.
bool sortless(lua_State* L, int a, int b) {
    charge(L, ELEMENT_COST);
    if (lua_isnoneornil(L, 2)) return lua_compare(L, a, b, LUA_OPLT) != 0;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a);
    lua_pushvalue(L, b);
    lua_call(L, 2, 1);
    const bool less = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return less;
}

// Heap sort: its number of comparisons has a bound whatever the order function answers.
void siftdown(lua_State* L, lua_Integer root, lua_Integer n) {
    // The children of slot r sit at 2r and 2r + 1, and the larger one is swapped with a smaller
    // root: 1, 5, 9 becomes 9, 5, 1 in one step, since 9 beats 5.
    while (root <= n / 2) {
        lua_Integer child = 2 * root;
        if (child < n) {
            getelement(L, 1, child);
            getelement(L, 1, child + 1);
            const int top = lua_gettop(L);
            if (sortless(L, top - 1, top)) ++child;
            lua_pop(L, 2);
        }
        getelement(L, 1, root);
        getelement(L, 1, child);
        const int top = lua_gettop(L);
        if (!sortless(L, top - 1, top)) {
            lua_pop(L, 2);
            return;
        }
        setelement(L, 1, root);  // the child's value moves up
        setelement(L, 1, child); // and the root's down
        root = child;
    }
}

int t_sort(lua_State* L) {
    checktable(L, 1, true, true, true);
    const lua_Integer n = luaL_len(L, 1);
    if (n <= 1) return 0;
    luaL_argcheck(L, n < INT_MAX, 1, "array too big");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    // sortless reads the order function at index 2, so the stack is cut or padded to make that
    // slot the function or nil, with working values above it.
    lua_settop(L, 2);
    luaL_checkstack(L, 8, "no room to sort");
    // First the heap is built from the last parent upwards, then its largest value is swapped to
    // the end and the rest repaired. 3, 1, 2 is a heap already; swapping gives 2, 1, 3 and then 1,
    // 2, 3.
    for (lua_Integer root = n / 2; root >= 1; --root)
        siftdown(L, root, n);
    for (lua_Integer end = n; end > 1; --end) {
        getelement(L, 1, 1);
        getelement(L, 1, end);
        setelement(L, 1, 1);
        setelement(L, 1, end);
        siftdown(L, 1, end - 1);
    }
    return 0;
}

// ---- Patterns, matched step by step on the budget ------------------------------------------

constexpr int MAX_CAPTURES = 32;
constexpr ptrdiff_t CAPTURE_OPEN = -1;
constexpr ptrdiff_t CAPTURE_POSITION = -2;
constexpr int MAX_DEPTH = 200; // nesting of the matcher's own recursion
constexpr const char* SPECIALS = "^$*+?.([%-";

struct Capture {
    const char* start;
    ptrdiff_t len;
};

// State of a match over a text and a pattern held by Lua, whose values must stay on the stack or
// in upvalues while the pointers are used. Entries of capture below level are live; reset lowers
// level and leaves the old ones unread.
struct Matcher {
    lua_State* L;
    const char* src;
    const char* srcend;
    const char* patend;
    int depth = 0;
    int level = 0;
    Capture capture[MAX_CAPTURES] = {};

    void reset() {
        depth = 0;
        level = 0;
    }
};

unsigned char uc(char c) {
    return static_cast<unsigned char>(c);
}

// Returns the position just after one pattern item, without its quantifier: for "[]a]+" it points
// at the plus sign. Callers rely on ep - 1 being the closing bracket of a set.
const char* classend(Matcher& m, const char* p) {
    const char c = *p++;
    if (c == '%') {
        if (p >= m.patend) luaL_error(m.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        if (p < m.patend && *p == '^') ++p;
        do { // the first character of a set may be ']'
            if (p >= m.patend) luaL_error(m.L, "malformed pattern (missing ']')");
            const char d = *p++;
            if (d == '%' && p < m.patend) ++p;
        } while (p >= m.patend || *p != ']');
        return p + 1;
    }
    return p;
}

bool matchclass(int c, int cl) {
    bool res = false;
    switch (std::tolower(cl)) {
    case 'a':
        res = std::isalpha(c);
        break;
    case 'c':
        res = std::iscntrl(c);
        break;
    case 'd':
        res = std::isdigit(c);
        break;
    case 'g':
        res = std::isgraph(c);
        break;
    case 'l':
        res = std::islower(c);
        break;
    case 'p':
        res = std::ispunct(c);
        break;
    case 's':
        res = std::isspace(c);
        break;
    case 'u':
        res = std::isupper(c);
        break;
    case 'w':
        res = std::isalnum(c);
        break;
    case 'x':
        res = std::isxdigit(c);
        break;
    case 'z':
        res = c == 0;
        break; // the old class of the zero byte
    default:
        return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// p at '[', close at its ']'.
bool matchset(int c, const char* p, const char* close) {
    bool in = true;
    if (p[1] == '^') {
        in = false;
        ++p;
    }
    // A minus sign forms a range when a character stands on both sides: in "[a-c]" it spans a to
    // c, while in "[a-]" it is compared literally. Escapes are tested first, so "%-" is a plain
    // minus.
    while (++p < close) {
        if (*p == '%') {
            ++p;
            if (matchclass(c, uc(*p))) return in;
        } else if (p[1] == '-' && p + 2 < close) {
            p += 2;
            if (uc(p[-2]) <= c && c <= uc(*p)) return in;
        } else if (uc(*p) == c) {
            return in;
        }
    }
    return !in;
}

bool singlematch(const Matcher& m, const char* s, const char* p, const char* ep) {
    // The end of the text matches no item, not even a dot, which ends the loops of maxexpand and
    // minexpand.
    if (s >= m.srcend) return false;
    const int c = uc(*s);
    switch (*p) {
    case '.':
        return true;
    case '%':
        return matchclass(c, uc(p[1]));
    case '[':
        return matchset(c, p, ep - 1);
    default:
        return uc(*p) == c;
    }
}

const char* domatch(Matcher& m, const char* s, const char* p);

const char* match(Matcher& m, const char* s, const char* p) {
    // Nested calls count towards the limit, while domatch walks plain characters in its own loop.
    // An error leaves depth raised, but the matcher is abandoned then.
    if (++m.depth > MAX_DEPTH) luaL_error(m.L, "pattern too complex");
    const char* res = domatch(m, s, p);
    --m.depth;
    return res;
}

const char* maxexpand(Matcher& m, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    // Takes as many repeats as fit, then gives them back one at a time until the rest matches. For
    // "a*ab" on "aaab" it counts 3, the rest fails there, and with 2 it succeeds. The steps are
    // charged here because singlematch charges nothing.
    while (singlematch(m, s + i, p, ep)) {
        charge(m.L, 1);
        ++i;
    }
    for (; i >= 0; --i) {
        if (const char* res = match(m, s + i, ep + 1)) return res;
    }
    return nullptr;
}

const char* minexpand(Matcher& m, const char* s, const char* p, const char* ep) {
    for (;;) {
        // Tries the rest before taking another repeat, so "<.->" on "<a>b>" stops at the first
        // closing bracket. Payment comes from domatch, entered once per round through match.
        if (const char* res = match(m, s, ep + 1)) return res;
        if (!singlematch(m, s, p, ep)) return nullptr;
        ++s;
    }
}

const char* startcapture(Matcher& m, const char* s, const char* p, ptrdiff_t what) {
    if (m.level >= MAX_CAPTURES) luaL_error(m.L, "too many captures");
    m.capture[m.level] = {s, what};
    ++m.level;
    const char* res = match(m, s, p);
    // A failed attempt gives the slot back, so an alternative tried next starts with the captures
    // it had before.
    if (!res) --m.level;
    return res;
}

const char* endcapture(Matcher& m, const char* s, const char* p) {
    // The innermost open capture is the last one still marked open: in "((a)b)" the first closing
    // parenthesis ends the second capture. Position captures are passed over, as their mark
    // differs.
    int l = m.level - 1;
    while (l >= 0 && m.capture[l].len != CAPTURE_OPEN)
        --l;
    if (l < 0) luaL_error(m.L, "invalid pattern capture");
    m.capture[l].len = s - m.capture[l].start;
    const char* res = match(m, s, p);
    if (!res) m.capture[l].len = CAPTURE_OPEN;
    return res;
}

const char* matchbalance(Matcher& m, const char* s, const char* p) {
    if (p + 1 >= m.patend) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
    if (s >= m.srcend || *s != *p) return nullptr;
    const char open = p[0], close = p[1];
    int count = 1;
    while (++s < m.srcend) {
        charge(m.L, 1);
        // Tested before the opening character so that equal delimiters work: "%b''" ends at the
        // second quote. For "%b()" on "(a(b)c)d" the count goes 1, 2, 1, 0 and the match ends
        // before d.
        if (*s == close) {
            if (--count == 0) return s + 1;
        } else if (*s == open) {
            ++count;
        }
    }
    return nullptr;
}

int capturenumber(Matcher& m, char digit) {
    const int l = digit - '1';
    if (l < 0 || l >= m.level || m.capture[l].len == CAPTURE_OPEN)
        luaL_error(m.L, "invalid capture index %%%d", l + 1);
    return l;
}

const char* matchcapture(Matcher& m, const char* s, char digit) {
    const Capture& c = m.capture[capturenumber(m, digit)];
    const auto len = static_cast<size_t>(c.len);
    charge(m.L, bytecost(len));
    if (static_cast<size_t>(m.srcend - s) >= len && std::memcmp(c.start, s, len) == 0)
        return s + len;
    return nullptr;
}

// Returns where the match ends, or null. Items with a single way to continue loop here by moving s
// and p; captures and repeats go through match, so that a failed try can be undone. The unit paid
// per round puts long backtracking on the budget.
const char* domatch(Matcher& m, const char* s, const char* p) {
    for (;;) {
        charge(m.L, 1);
        if (p == m.patend) return s;
        switch (*p) {
        case '(':
            if (p + 1 < m.patend && p[1] == ')') return startcapture(m, s, p + 2, CAPTURE_POSITION);
            return startcapture(m, s, p + 1, CAPTURE_OPEN);
        case ')':
            return endcapture(m, s, p + 1);
        case '$':
            if (p + 1 == m.patend) return s == m.srcend ? s : nullptr;
            break;
        case '%':
            if (p + 1 < m.patend && p[1] == 'b') {
                s = matchbalance(m, s, p + 2);
                if (!s) return nullptr;
                p += 4;
                continue;
            }
            if (p + 1 < m.patend && p[1] == 'f') {
                p += 2;
                if (p >= m.patend || *p != '[')
                    luaL_error(m.L, "missing '[' after '%%f' in pattern");
                const char* ep = classend(m, p);
                // Both edges of the text count as a zero byte. The item consumes nothing: "%f[%w]"
                // on " hi" matches between the space and h, where the set goes from not matching
                // to matching.
                const int prev = s == m.src ? 0 : uc(s[-1]);
                const int cur = s < m.srcend ? uc(*s) : 0;
                if (matchset(prev, p, ep - 1) || !matchset(cur, p, ep - 1)) return nullptr;
                p = ep;
                continue;
            }
            if (p + 1 < m.patend && std::isdigit(uc(p[1]))) {
                s = matchcapture(m, s, p[1]);
                if (!s) return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* ep = classend(m, p);
        const char next = ep < m.patend ? *ep : '\0';
        if (!singlematch(m, s, p, ep)) {
            // These three accept zero repeats, so the item is skipped without recursion; a plus
            // sign or no quantifier fails.
            if (next == '*' || next == '?' || next == '-') {
                p = ep + 1;
                continue;
            }
            return nullptr;
        }
        switch (next) {
        case '?':
            if (const char* res = match(m, s + 1, ep + 1)) return res;
            p = ep + 1;
            continue;
        case '+':
            return maxexpand(m, s + 1, p, ep);
        case '*':
            return maxexpand(m, s, p, ep);
        case '-':
            return minexpand(m, s, p, ep);
        default:
            ++s;
            p = ep;
        }
    }
}

// Pushes capture i of a match from s to e; with no captures, capture 0 is the whole match.
void pushcapture(Matcher& m, int i, const char* s, const char* e) {
    if (i >= m.level) {
        if (i != 0) luaL_error(m.L, "invalid capture index %%%d", i + 1);
        lua_pushlstring(m.L, s, static_cast<size_t>(e - s));
        return;
    }
    const Capture& c = m.capture[i];
    if (c.len == CAPTURE_OPEN) luaL_error(m.L, "unfinished capture");
    if (c.len == CAPTURE_POSITION)
        lua_pushinteger(m.L, static_cast<lua_Integer>(c.start - m.src) + 1);
    else
        lua_pushlstring(m.L, c.start, static_cast<size_t>(c.len));
}

// All captures (or the whole match when s is given and there are none).
int pushcaptures(Matcher& m, const char* s, const char* e) {
    const int n = (m.level == 0 && s) ? 1 : m.level;
    luaL_checkstack(m.L, n, "too many captures");
    for (int i = 0; i < n; ++i)
        pushcapture(m, i, s, e);
    return n;
}

Matcher matcher(lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
    Matcher m;
    m.L = L;
    m.src = s;
    m.srcend = s + ls;
    m.patend = p + lp;
    return m;
}

// A start position as the string functions take it: negative counts from the end.
size_t startindex(lua_Integer pos, size_t len) {
    if (pos > 0) return static_cast<size_t>(pos);
    if (pos == 0) return 1;
    if (pos < -static_cast<lua_Integer>(len)) return 1;
    // The unsigned sum wraps to the intended value: length 5 and -2 give 4. A positive start
    // beyond the end is returned as it is by the first branch, and callers compare it with the
    // length.
    return len + static_cast<size_t>(pos) + 1;
}

bool hasspecials(const char* p, size_t lp) {
    for (size_t i = 0; i < lp; ++i)
        if (std::strchr(SPECIALS, p[i]) && p[i] != '\0') return true;
    return false;
}

int findmatch(lua_State* L, bool find) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const size_t init = startindex(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init > ls) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !hasspecials(p, lp))) {
        charge(L, bytecost(ls - init));
        const std::string_view hay(s + init, ls - init);
        const size_t at = hay.find(std::string_view(p, lp));
        if (at == std::string_view::npos) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushinteger(L, static_cast<lua_Integer>(init + at) + 1);
        // The zero-based offset just past the match equals the one-based position of its last
        // character: "l" in "hello" is at offset 2, giving 3 and 3.
        lua_pushinteger(L, static_cast<lua_Integer>(init + at + lp));
        return 2;
    }
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    Matcher m = matcher(L, s, ls, p, lp);
    for (size_t at = init; at <= ls; ++at) {
        const char* from = s + at;
        m.reset();
        if (const char* e = match(m, from, p)) {
            if (!find) return pushcaptures(m, from, e);
            lua_pushinteger(L, static_cast<lua_Integer>(at) + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(e - s));
            return pushcaptures(m, nullptr, nullptr) + 2;
        }
        if (anchor) break;
    }
    lua_pushnil(L);
    return 1;
}

int s_find(lua_State* L) {
    return findmatch(L, true);
}

int s_match(lua_State* L) {
    return findmatch(L, false);
}

// gmatch's iterator; upvalues: the text, the pattern, the next position and the end of the
// last match (-1 for none), both as offsets.
int gmatch_next(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    const lua_Integer pos = lua_tointeger(L, lua_upvalueindex(3));
    const lua_Integer last = lua_tointeger(L, lua_upvalueindex(4));
    Matcher m = matcher(L, s, ls, p, lp);
    for (auto at = static_cast<size_t>(pos); at <= ls; ++at) {
        const char* from = s + at;
        m.reset();
        const char* e = match(m, from, p);
        // An empty match right where the last one ended is passed over. "%a*" on "abc" gives abc
        // first; at offset 3 the empty match equals last and the iteration ends.
        if (e && e - s != last) {
            lua_pushinteger(L, e - s);
            lua_pushvalue(L, -1);
            lua_replace(L, lua_upvalueindex(3));
            lua_replace(L, lua_upvalueindex(4));
            return pushcaptures(m, from, e);
        }
    }
    return 0;
}

int s_gmatch(lua_State* L) {
    size_t ls = 0;
    luaL_checklstring(L, 1, &ls);
    luaL_checkstring(L, 2);
    size_t init = startindex(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init > ls) init = ls + 1;
    // The text and pattern must be the two lowest values, because the closure takes the four
    // topmost in upvalue order.
    lua_settop(L, 2);
    lua_pushinteger(L, static_cast<lua_Integer>(init));
    lua_pushinteger(L, -1);
    lua_pushcclosure(L, gmatch_next, 4);
    return 1;
}

// Adds the replacement text of gsub for a match from s to e.
void addreplacement(Matcher& m, luaL_Buffer& b, const char* s, const char* e) {
    // The buffer may keep values on the stack, so the replacement is read at its fixed index 3.
    // Functions and tables leave one result on top for the shared check at the end; a text adds
    // its pieces directly and returns.
    lua_State* L = m.L;
    switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = pushcaptures(m, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        pushcapture(m, 0, s, e);
        lua_gettable(L, 3);
        break;
    default: { // a text, with %0 to %9 and %%
        size_t len = 0;
        const char* r = lua_tolstring(L, 3, &len);
        charge(L, bytecost(len));
        for (size_t i = 0; i < len; ++i) {
            if (r[i] != '%') {
                luaL_addchar(&b, r[i]);
                continue;
            }
            ++i;
            if (i < len && r[i] == '%') {
                luaL_addchar(&b, '%');
            } else if (i < len && std::isdigit(uc(r[i]))) {
                if (r[i] == '0')
                    lua_pushlstring(L, s, static_cast<size_t>(e - s));
                else // %1 is the whole match when the pattern has no captures
                    pushcapture(m, r[i] - '1', s, e);
                // A position capture is a number, so it is turned into text first; the original is
                // removed from beneath to leave one value for luaL_addvalue.
                luaL_tolstring(L, -1, nullptr);
                lua_remove(L, -2);
                luaL_addvalue(&b);
            } else {
                luaL_error(L, "invalid use of '%%' in replacement string");
            }
        }
        return;
    }
    }
    if (!lua_toboolean(L, -1)) { // false or nil keeps the match as it was
        lua_pop(L, 1);
        luaL_addlstring(&b, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    } else {
        luaL_addvalue(&b);
    }
}

int s_gsub(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int rt = lua_type(L, 3);
    // A text of ls bytes has at most ls + 1 places for a match, the end included, so the default
    // sets no real limit.
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
    luaL_argexpected(
        L, rt == LUA_TNUMBER || rt == LUA_TSTRING || rt == LUA_TFUNCTION || rt == LUA_TTABLE, 3,
        "string/function/table");
    lua_settop(L, 4);
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    Matcher m = matcher(L, s, ls, p, lp);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    const char* from = s;
    const char* last = nullptr;
    lua_Integer n = 0;
    while (n < most) {
        m.reset();
        const char* e = match(m, from, p);
        // An empty pattern replaced by "-" turns "hi" into "-h-i-" with 3 matches: after an empty
        // match, last equals e, so one character is copied before the next try.
        if (e && e != last) {
            ++n;
            addreplacement(m, b, from, e);
            from = last = e;
        } else if (from < m.srcend) {
            charge(L, 1);
            luaL_addchar(&b, *from++);
        } else {
            break;
        }
        if (anchor) break;
    }
    luaL_addlstring(&b, from, static_cast<size_t>(m.srcend - from));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

} // namespace

void push_game_function(lua_State* L, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_pushcclosure(L, gamecall, 1);
}

void set_game_functions(lua_State* L, const luaL_Reg* fns) {
    for (; fns->name; ++fns) {
        push_game_function(L, fns->func);
        lua_setfield(L, -2, fns->name);
    }
}

void charge_bytes(lua_State* L, size_t bytes) {
    // Rounds down, unlike bytecost: 63 bytes are free and 128 cost 2.
    charge(L, static_cast<long>(bytes / BYTES_PER_UNIT));
}

// Expects the standard libraries to be open, and must run once per state: a second guard would
// store the wrapper as its own original, and a call would keep calling itself. Methods on texts,
// such as s:rep(n), go through the string table and are covered too.
void install_metered_libraries(lua_State* L) {
    lua_getglobal(L, LUA_STRLIBNAME);
    guard(L, "rep", metered_rep);
    for (const char* name : {"byte", "char", "format", "lower", "upper", "reverse", "sub", "pack",
                             "packsize", "unpack"})
        guard(L, name, metered);
    const luaL_Reg patterns[] = {{"find", s_find},
                                 {"match", s_match},
                                 {"gmatch", s_gmatch},
                                 {"gsub", s_gsub},
                                 {nullptr, nullptr}};
    luaL_setfuncs(L, patterns, 0);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_UTF8LIBNAME);
    for (const char* name : {"char", "codepoint", "len", "offset"})
        guard(L, name, metered);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_TABLIBNAME);
    guard(L, "pack", metered);
    const luaL_Reg table[] = {{"insert", t_insert}, {"remove", t_remove}, {"move", t_move},
                              {"concat", t_concat}, {"unpack", t_unpack}, {"sort", t_sort},
                              {nullptr, nullptr}};
    luaL_setfuncs(L, table, 0);
    lua_pop(L, 1);

    lua_pushglobaltable(L);
    for (const char* name : {"tonumber", "tostring", "rawequal", "rawlen", "select"})
        guard(L, name, metered);
    lua_pop(L, 1);
}

} // namespace rg
