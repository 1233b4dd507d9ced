#include "app/screen.hpp"

#include "app/menuview.hpp"
#include "engine/cutscenes.hpp"
#include "engine/display.hpp"
#include "engine/run_menu.hpp"

#include "engine/engine.hpp"
#include "engine/letters.hpp"
#include "engine/mapshow.hpp"
#include "engine/run.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "menus/text.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace rg {

Screen::Screen(int c, int l)
    : cols(std::max(c, 0)), lines(std::max(l, 0)),
      text(static_cast<size_t>(lines), std::string(static_cast<size_t>(cols), ' ')),
      style(static_cast<size_t>(lines), std::vector<CellStyle>(static_cast<size_t>(cols))) {}

void Screen::put(int y, int x, const std::string& s, const CellStyle& st, int right) {
    if (y < 0 || y >= lines) return;
    const int end = right < 0 ? cols : std::min(right, cols);
    for (size_t i = 0; i < s.size(); ++i) {
        const int at = x + static_cast<int>(i);
        if (at >= end) break;
        if (at < 0) continue;
        text[static_cast<size_t>(y)][static_cast<size_t>(at)] = s[i];
        style[static_cast<size_t>(y)][static_cast<size_t>(at)] = st;
    }
}

namespace {

// A Latin letter with a mark, written with plain letters (German as it is typed without
// umlauts), or "" when it has none.
std::string spelled(char32_t c) {
    static const std::map<char32_t, const char*> table = {
        {U'\u00C4', "Ae"}, {U'\u00D6', "Oe"}, {U'\u00DC', "Ue"}, {U'\u00E4', "ae"},
        {U'\u00F6', "oe"}, {U'\u00FC', "ue"}, {U'\u00DF', "ss"}, {U'\u00C0', "A"},
        {U'\u00C1', "A"},  {U'\u00C2', "A"},  {U'\u00C5', "A"},  {U'\u00C7', "C"},
        {U'\u00C8', "E"},  {U'\u00C9', "E"},  {U'\u00CA', "E"},  {U'\u00CB', "E"},
        {U'\u00CE', "I"},  {U'\u00CF', "I"},  {U'\u00D1', "N"},  {U'\u00D4', "O"},
        {U'\u00D9', "U"},  {U'\u00DB', "U"},  {U'\u00E0', "a"},  {U'\u00E1', "a"},
        {U'\u00E2', "a"},  {U'\u00E5', "a"},  {U'\u00E7', "c"},  {U'\u00E8', "e"},
        {U'\u00E9', "e"},  {U'\u00EA', "e"},  {U'\u00EB', "e"},  {U'\u00ED', "i"},
        {U'\u00EE', "i"},  {U'\u00EF', "i"},  {U'\u00F1', "n"},  {U'\u00F3', "o"},
        {U'\u00F4', "o"},  {U'\u00F9', "u"},  {U'\u00FA', "u"},  {U'\u00FB', "u"}};
    const auto it = table.find(c);
    return it == table.end() ? "" : it->second;
}

} // namespace

// Names and texts come from files: on screen a marked Latin letter is spelled with plain
// letters and every other character outside printable ASCII is one '?', so a line's length
// is its width.
std::string terminaltext(const std::string& text) {
    const std::string valid = validutf8(text);
    std::string out;
    for (size_t i = 0; i < valid.size();) {
        const unsigned char c = static_cast<unsigned char>(valid[i]);
        if (c < 0x80) {
            out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
            ++i;
            continue;
        }
        // A well-formed sequence: its length from the lead byte.
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t code = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < len && i + k < valid.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        const std::string plain = spelled(code);
        out += plain.empty() ? "?" : plain;
        i += len;
    }
    return out;
}

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isword(const ObjectRecord& u) {
    return u.strings[UNITTYPE] == "text";
}

// The symbols a name may take, best first. A word tile shows two capitals: its first two
// letters, else its first letter and a later one, else its first letter and a digit, else
// any pair. An object shows one small letter: one of its own, else any letter or digit.
std::vector<std::string> candidates(const std::string& shown, bool word) {
    std::string letters;
    for (char c : terminaltext(shown))
        if (std::isalnum(static_cast<unsigned char>(c)))
            letters += static_cast<char>(word ? std::toupper(static_cast<unsigned char>(c))
                                              : std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> out;
    if (word) {
        const char first = letters.empty() ? '?' : letters[0];
        if (letters.size() == 1) out.push_back(std::string{first, ' '});
        for (size_t k = 1; k < letters.size(); ++k)
            out.push_back(std::string{first, letters[k]});
        for (char d = '2'; d <= '9'; ++d)
            out.push_back(std::string{first, d});
        for (char a = 'A'; a <= 'Z'; ++a)
            for (char b = 'A'; b <= 'Z'; ++b)
                out.push_back(std::string{a, b});
    } else {
        for (char c : letters)
            out.push_back(std::string{c});
        for (char c = 'a'; c <= 'z'; ++c)
            out.push_back(std::string{c});
        for (char c = '0'; c <= '9'; ++c)
            out.push_back(std::string{c});
    }
    return out;
}

const ObjectRecord* anyunit(const std::vector<ObjectRecord*>& units, const std::string& name) {
    for (const ObjectRecord* u : units)
        if (u->strings[UNITNAME] == name) return u;
    return nullptr;
}

// Gives every name in the level a symbol of its own. A name keeps its symbol for the whole
// level, so the picture never changes under the player; names new to the level (made by a
// rule) take symbols still free.
void choosesymbols(TerminalView& view, const std::vector<ObjectRecord*>& units) {
    const LevelSource* L = engine_currentlevel();
    const std::string level = L ? L->pack + "/" + L->level : "";
    if (level != view.level) {
        view.level = level;
        view.symbols.clear();
        view.ox = view.oy = -1;
    }
    std::set<std::string> names;
    for (const ObjectRecord* u : units)
        if (!view.symbols.count(u->strings[UNITNAME])) names.insert(u->strings[UNITNAME]);
    std::set<std::string> taken;
    for (const auto& [name, symbol] : view.symbols)
        taken.insert(symbol);
    for (const std::string& name : names) {
        const ObjectRecord* u = anyunit(units, name);
        for (const std::string& s : candidates(u->strings[NAME], isword(*u)))
            if (taken.insert(s).second) {
                view.symbols[name] = s;
                break;
            }
        if (!view.symbols.count(name)) view.symbols[name] = isword(*u) ? "??" : "?";
    }
}

std::vector<ObjectRecord*> shownunits() {
    std::vector<ObjectRecord*> out;
    for (ObjectRecord* u : g_units.units)
        if (!u->flags[DEAD] && engine_unitshown(*u)) out.push_back(u);
    return out;
}

// A level entrance shows its number or letter in its cell (dots as "*" and their count), so
// the player sees which level is which.
std::string entrancecell(const ObjectRecord& u) {
    const EntranceSymbol s = engine_entrancesymbol(u);
    std::string text = s.text.empty() ? (s.dots == 1 ? "*" : "*" + std::to_string(s.dots)) : s.text;
    text.resize(2, ' ');
    return text;
}

// Moves the view along one axis so that the player stays a few cells away from its edges.
int follow(int offset, int player, int view, int room) {
    if (room <= view) return 0;
    if (offset < 0) offset = player - view / 2;
    const int margin = std::min(3, (view - 1) / 2);
    if (player < offset + margin) offset = player - margin;
    if (player > offset + view - 1 - margin) offset = player - (view - 1 - margin);
    return std::clamp(offset, 0, room - view);
}

void placeview(TerminalView& view, int vw, int vh) {
    int px = view.ox < 0 ? g_load.roomsizex / 2 : view.ox + vw / 2;
    int py = view.oy < 0 ? g_load.roomsizey / 2 : view.oy + vh / 2;
    for (const ObjectRecord* u : getunitswitheffect("you", true))
        if (!u->flags[DEAD]) {
            px = static_cast<int>(u->values[XPOS]);
            py = static_cast<int>(u->values[YPOS]);
            break;
        }
    view.ox = follow(view.ox, px, vw, g_load.roomsizex);
    view.oy = follow(view.oy, py, vh, g_load.roomsizey);
}

// A stretch of a map's path in the terminal: a road sign for the sides it joins.
char pathsymbol(int joins) {
    const bool across = joins & 5, along = joins & 10;
    return across && along ? '+' : across ? '-' : along ? '|' : 'o';
}

const MapPiece* pieceof(const std::unordered_map<ObjectId, MapPiece>& pieces,
                        const ObjectRecord& u) {
    auto it = pieces.find(u.fixed);
    return it == pieces.end() ? nullptr : &it->second;
}

bool iscursor(const std::unordered_map<ObjectId, MapPiece>& pieces, const ObjectRecord& u) {
    const MapPiece* p = pieceof(pieces, u);
    return p && p->kind == MapPiece::Kind::Cursor;
}

// A map's paths reach into the gaps between cells toward what they join, and a cursor is a
// pair of brackets around its cell, so what it stands on (a level's number) stays readable.
void drawmappieces(Screen& screen, const TerminalView& view,
                   const std::unordered_map<ObjectId, MapPiece>& pieces,
                   const std::map<int, const ObjectRecord*>& top, int vw, int vh) {
    const auto at = [&](const ObjectRecord& u, int& sx, int& sy) {
        sx = static_cast<int>(u.values[XPOS]) - view.ox;
        sy = static_cast<int>(u.values[YPOS]) - view.oy;
        return sx >= 0 && sy >= 0 && sx < vw && sy < vh;
    };
    const auto gap = [&](int y, int col, char c, const CellStyle& st) {
        if (col < 0 || col >= screen.cols) return;
        if (screen.text[static_cast<size_t>(y)][static_cast<size_t>(col)] != ' ') return;
        screen.put(y, col, std::string(1, c), st);
    };
    for (const auto& [key, u] : top) {
        const MapPiece* p = pieceof(pieces, *u);
        int x = 0, y = 0;
        if (!p || p->kind != MapPiece::Kind::Path || !at(*u, x, y)) continue;
        const CellStyle st{u->display.colour, false};
        if (p->joins & 1) gap(y, 2 * x + 1, '-', st);
        if (p->joins & 4) gap(y, 2 * x - 1, '-', st);
    }
    for (const ObjectRecord* u : g_units.units) {
        int x = 0, y = 0;
        if (u->flags[DEAD] || !iscursor(pieces, *u) || !at(*u, x, y)) continue;
        const CellStyle st{u->display.colour, false};
        // A two-letter number fills its cell: the closing bracket stands after it.
        const bool wide =
            screen.text[static_cast<size_t>(y)][static_cast<size_t>(2 * x + 1)] != ' ' &&
            screen.text[static_cast<size_t>(y)][static_cast<size_t>(2 * x + 1)] != '-';
        if (x > 0) screen.put(y, 2 * x - 1, "[", st);
        screen.put(y, 2 * x + (wide ? 2 : 1), "]", st);
    }
}

void drawroom(Screen& screen, const TerminalView& view, const std::vector<ObjectRecord*>& units,
              int vw, int vh) {
    const std::unordered_map<ObjectId, MapPiece> pieces = mapshow_pieces();
    std::map<int, const ObjectRecord*> top; // the highest draw layer of a cell wins
    for (const ObjectRecord* u : units) {
        if (iscursor(pieces, *u)) continue; // drawn around its cell, not over it
        const int key = static_cast<int>(u->values[XPOS]) +
                        static_cast<int>(u->values[YPOS]) * g_load.roomsizex;
        auto it = top.find(key);
        if (it == top.end() || u->values[ZLAYER] >= it->second->values[ZLAYER]) top[key] = u;
    }
    static const char facing[] = {'>', '^', '<', 'v', ' '};
    for (int y = 0; y < vh; ++y)
        for (int x = 0; x < vw; ++x) {
            const int rx = view.ox + x, ry = view.oy + y;
            if (rx == 0 || ry == 0 || rx == g_load.roomsizex - 1 || ry == g_load.roomsizey - 1) {
                screen.put(y, 2 * x, "##");
                continue;
            }
            auto it = top.find(rx + ry * g_load.roomsizex);
            if (it == top.end()) {
                screen.put(y, 2 * x, ". ");
                continue;
            }
            const ObjectRecord& u = *it->second;
            const std::string& symbol = view.symbols.at(u.strings[UNITNAME]);
            if (const MapPiece* p = pieceof(pieces, u); p && p->kind == MapPiece::Kind::Path) {
                screen.put(y, 2 * x, std::string{pathsymbol(p->joins), ' '},
                           {u.display.colour, false});
            } else if (!engine_entrancesymbol(u).empty()) {
                screen.put(y, 2 * x, entrancecell(u), {u.display.colour, true});
            } else if (isword(u)) {
                screen.put(y, 2 * x, symbol, {u.display.colour, true});
            } else {
                // Only things drawn by their facing show it.
                const int tiling = static_cast<int>(u.values[TILING]);
                const bool faces = tiling == 0 || tiling == 2 || tiling == 3;
                const int dir = faces ? std::clamp(static_cast<int>(u.values[DIR]), 0, 4) : 4;
                screen.put(y, 2 * x, symbol + facing[dir], {u.display.colour, false});
            }
        }
    drawmappieces(screen, view, pieces, top, vw, vh);
}

std::string ruletext(const Rule& r) {
    std::string line = upper(r.triple[0] + " " + r.triple[1] + " " + r.triple[2]);
    std::string conds;
    for (const Condition& c : r.conds) {
        if (!conds.empty()) conds += ", ";
        conds += upper(c.word);
        for (const std::string& p : c.params)
            conds += " " + upper(p);
    }
    return terminaltext(conds.empty() ? line : line + " (" + conds + ")");
}

// Packs entries into lines no wider than the width, two spaces apart.
std::vector<std::string> pack(const std::vector<std::string>& entries, int width) {
    std::vector<std::string> out;
    std::string line;
    for (const std::string& e : entries) {
        if (!line.empty() && static_cast<int>(line.size() + 2 + e.size()) > width) {
            out.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : "  ") + e;
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// Keeps the first lines of a list that fit in `room`, the last one saying how many more
// there are.
void shorten(std::vector<std::string>& list, int room) {
    const size_t keep = static_cast<size_t>(std::max(room, 1));
    if (list.size() <= keep) return;
    const size_t more = list.size() - (keep - 1);
    list.resize(keep - 1);
    list.push_back("  ... and " + std::to_string(more) + " more");
}

// The level's name, its rules (the base rules every level has left out), and the legend.
// What does not fit gives way to a line saying how much is not shown.
int drawpanel(Screen& screen, const TerminalView& view, const std::vector<ObjectRecord*>& units,
              int px, int rows) {
    const int width = screen.cols - px;
    std::vector<std::string> rules;
    for (const std::string& r : shownrules())
        rules.push_back("  " + r);
    std::vector<std::string> words, objects;
    std::set<std::string> listed;
    const std::unordered_map<ObjectId, MapPiece> pieces = mapshow_pieces();
    for (const ObjectRecord* u : units) {
        const std::string& name = u->strings[UNITNAME];
        if (!listed.insert(name).second) continue;
        const std::string shown = terminaltext(u->strings[NAME]);
        if (const MapPiece* p = pieceof(pieces, *u); p && p->kind != MapPiece::Kind::Level)
            objects.push_back((p->kind == MapPiece::Kind::Path ? "-|+ " : "[] ") + shown);
        else if (isword(*u))
            words.push_back(view.symbols.at(name) + " " + upper(shown));
        else
            objects.push_back(view.symbols.at(name) + " " + shown);
    }
    std::sort(words.begin(), words.end());
    std::sort(objects.begin(), objects.end());
    words.insert(words.end(), objects.begin(), objects.end());
    std::vector<std::string> legend = pack(words, width - 2);
    for (std::string& l : legend)
        l = "  " + l;

    // Name, "Rules:", a blank line and "Legend:" take four lines; when the rest is short the
    // rules keep at least half of it.
    const int avail = rows - 4;
    const int nrules = static_cast<int>(rules.size()), nlegend = static_cast<int>(legend.size());
    if (nrules + nlegend > avail) {
        const int rulesroom = std::max(avail - nlegend, std::min(nrules, (avail + 1) / 2));
        shorten(rules, rulesroom);
        shorten(legend, avail - rulesroom);
    }
    std::vector<std::string> lines = {terminaltext(shownlevelname()),
                                      terminaltext(langtext("rules_colon"))};
    lines.insert(lines.end(), rules.begin(), rules.end());
    lines.push_back("");
    lines.push_back(terminaltext(langtext("legend_colon")));
    lines.insert(lines.end(), legend.begin(), legend.end());
    const int used = std::min(rows, static_cast<int>(lines.size()));
    for (int i = 0; i < used; ++i)
        screen.put(i, px, lines[static_cast<size_t>(i)]);
    return used;
}

std::string wipereason(const std::string& style) {
    if (style == "infinity" || style == "toocomplex") return langtext("play_wiped_" + style);
    return style;
}

// A text of the language with its "$1" put in.
std::string withvalue(const std::string& id, const std::string& value) {
    std::string text = langtext(id);
    if (const size_t at = text.find("$1"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Whether a unit, the level or an empty cell is YOU (or YOU2, 3D or SELECT) now, asked of the rules
// as they stand, so the answer is right after an undo too.
bool anyplayer() {
    // On a map the cursor (SELECT) is the player's.
    for (const char* effect : {"you", "you2", "3d", "select"}) {
        if (!getunitswitheffect(effect, true).empty() || hasfeature("level", "is", effect, 1))
            return true;
        if (findfeature("empty", "is", effect).empty()) continue;
        for (int y = 1; y < g_load.roomsizey - 1; ++y)
            for (int x = 1; x < g_load.roomsizex - 1; ++x)
                if (hasfeature("empty", "is", effect, 2, x, y)) return true;
    }
    return false;
}

} // namespace

std::string statusmessage(const TerminalView& view) {
    if (!view.prompt.empty()) return view.prompt;
    if (const std::string caption = cutscene_caption(); !caption.empty()) return caption;
    if (!view.wiped.empty()) return withvalue("play_wiped", wipereason(view.wiped));
    if (!anyplayer()) return langtext("play_noyou");
    return "";
}

std::string mapline() {
    std::string said;
    for (const ShownText& t : engine_shown_texts())
        if (t.group == "editorname" || t.group == "signtext" || t.group == "gateindicator")
            said += (said.empty() ? "" : " - ") + t.text;
    return said;
}

std::vector<std::string> shownrules() {
    std::vector<std::string> rules;
    for (const RulePtr& r : g_features.visualfeatures)
        if (std::find(r->tags.begin(), r->tags.end(), "base") == r->tags.end())
            rules.push_back(ruletext(*r));
    if (rules.empty()) rules.push_back(langtext("rules_none"));
    return rules;
}

namespace {

void toosmall(Screen& screen) {
    const std::string need = std::to_string(MINCOLS) + "x" + std::to_string(MINLINES);
    const std::string lines[] = {"Terminal too small.", "rulegrid needs " + need + ",",
                                 "this one is " + std::to_string(screen.cols) + "x" +
                                     std::to_string(screen.lines) + ".",
                                 "q quits."};
    int y = 0;
    for (const std::string& l : lines)
        screen.put(y++, 0, l);
}

} // namespace

Screen composescreen(TerminalView& view, int cols, int lines) {
    Screen screen(cols, lines);
    if (cols < MINCOLS || lines < MINLINES) {
        toosmall(screen);
        return screen;
    }
    if (menu_open()) return composemenu(cols, lines); // a menu covers the room
    const std::vector<ObjectRecord*> units = shownunits();
    choosesymbols(view, units);
    const int body = lines - 3; // three status lines below
    const int panelmin = 22;
    const int vw = std::min(g_load.roomsizex, (cols - 1 - panelmin) / 2);
    const int vh = std::min(g_load.roomsizey, body);
    placeview(view, vw, vh);
    drawroom(screen, view, units, vw, vh);
    const int used = drawpanel(screen, view, units, 2 * vw + 1, body);
    const int status = std::min(std::max(vh, used) + 1, body);
    const std::string message = statusmessage(view);
    screen.put(status, 0, terminaltext(message.empty() ? mapline() : message));
    std::string turns =
        langtext("terminal_turnskept") + " " +
        std::to_string(g_undo.undobuffer.empty() ? 0 : g_undo.undobuffer.size() - 1);
    if (vw < g_load.roomsizex || vh < g_load.roomsizey)
        turns += "  " + withvalue("terminal_roomscrolls", std::to_string(g_load.roomsizex) + "x" +
                                                              std::to_string(g_load.roomsizey));
    screen.put(status + 1, 0, terminaltext(turns));
    screen.put(status + 2, 0, terminaltext(langtext("terminal_keys_play")));
    return screen;
}

void noteturn(TerminalView& view, const std::string& key, const std::vector<std::string>& events) {
    if (key == "undo" || key == "restart" || key == "restart_instant") view.wiped.clear();
    for (const std::string& e : events)
        if (e.compare(0, 8, "destroy:") == 0) view.wiped = e.substr(8);
}

} // namespace rg
