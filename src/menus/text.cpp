/*
 * Turns text with inline codes into letter objects, or into one host-font object, and looks up,
 * wraps and shortens language texts. writetext is the main path: scancodes expands the codes,
 * prunecolourcodes and decode measure the result, and then drawletters or drawcustom creates the
 * objects. Language, edition and font settings are read from g_load on every call, so a changed
 * setting takes effect with the next text. Language lookups share the host file handle "lang",
 * which langtext and langtext_multiple point at the current language before they read.
 */
#include "menus/text.hpp"

#include "host/host.hpp"
#include "host/letters.hpp"
#include "host/names.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/utf_decoder.hpp"

#include <algorithm>
#include <cmath>

namespace rg {

namespace {

// Installed once by the control-icon work; init leaves it alone.
ControlIconSetup& controliconsetup() {
    // Built on the first call, so it exists whichever code asks for it first.
    static ControlIconSetup setup;
    return setup;
}

// Takes a plain char and ignores the locale. A byte of a UTF-8 sequence, negative where char is
// signed, is simply not a digit here.
bool isdigit(char c) {
    return c >= '0' && c <= '9';
}

// A colour code's pair; a part that is not a digit stays absent.
struct ColourEntry {
    std::optional<int> col, row;
};

// The digits are expected one and three bytes after the "$"; the byte between them is not checked.
// "$2,5" gives 2 and 5, while "$2" at the end of the text gives 2 and no row.
ColourEntry colourentry(const std::string& t, size_t dollar) {
    ColourEntry e;
    if (dollar + 1 < t.size() && isdigit(t[dollar + 1])) e.col = t[dollar + 1] - '0';
    if (dollar + 3 < t.size() && isdigit(t[dollar + 3])) e.row = t[dollar + 3] - '0';
    return e;
}

// Stricter than colourentry: both digits and the comma must be there. This is the four-byte form
// that prunecolourcodes removes.
bool wellformedcode(const std::string& t, size_t i) {
    return t[i] == '$' && i + 3 < t.size() && isdigit(t[i + 1]) && t[i + 2] == ',' &&
           isdigit(t[i + 3]);
}

// Decides the default layer in writetext and whether the room's screen offset may be added.
bool freetext(ObjectId owner) {
    return owner == 0 || owner == -1;
}

// The scan runs left to right, so the text before p has already been expanded and p stays valid
// when later codes change the length.
struct InlineIcon {
    ObjectId id = 0;
    size_t p = 0; // 1-based byte position of its "@"
};

// The text after the inline codes: "#" pulls expanded, "@" codes made into icons and
// replaced by spaces, and the colour list, one entry per "$".
struct Scanned {
    std::string text; // literal marks kept, so the later steps know the plain characters
    std::vector<ColourEntry> colours;
    std::vector<InlineIcon> icons;
};

// The text without its literal marks, and for each "$" left in it, in order, whether it is
// a plain character (marked) rather than the start of a colour code.
std::string unmarked(const std::string& text, std::vector<bool>* plaindollars) {
    // A mark followed by "$" and then "$1,2" gives "$$1,2" with the flags true, false. A mark that
    // ends the text has nothing to protect and is dropped.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool marked = text[i] == LITERAL_MARK;
        if (marked && ++i >= text.size()) break;
        if (plaindollars && text[i] == '$') plaindollars->push_back(marked);
        out += text[i];
    }
    return out;
}

// Edits the text in place in one pass. After a replacement i stays where it is, so codes inside a
// pulled-in text are expanded as well. The icon objects are made here, before writetext has
// settled between sprites and the host font, and are repositioned later.
Scanned scancodes(const std::string& text, bool nocodes, bool custom, double ax, double ay,
                  double cellw, int layer, const std::string& group) {
    Scanned s;
    std::string& t = s.text;
    t = text;
    // Ends of the pulled-in texts the scan is inside, innermost last.
    std::vector<size_t> pulls;
    bool warned = false;
    // A replacement at i changes the length of what follows, so the open ends move by the same
    // amount. The delta is negative when the text shrinks, hence the signed arithmetic.
    const auto shift = [&](long delta) {
        for (size_t& end : pulls)
            end = static_cast<size_t>(static_cast<long>(end) + delta);
    };
    size_t i = 0;
    while (i < t.size()) {
        // A pulled text whose end has been reached no longer counts towards the depth. Texts
        // pulled in one after another therefore do not add up; nested ones do.
        while (!pulls.empty() && pulls.back() <= i)
            pulls.pop_back();
        const char c = t[i];
        if (c == LITERAL_MARK) {
            // May step past the end when the mark is the last byte; the loop condition covers
            // that.
            i += 2; // the marked character is plain
        } else if (c == '$') {
            // A malformed code gets an entry too, because drawletters takes one entry for each "$"
            // it treats as a code. Only the "$" is stepped over here; the digits stay in the text
            // and are hidden or pruned later.
            s.colours.push_back(colourentry(t, i));
            ++i;
        } else if (c == '#' && !nocodes && i + 1 < t.size() && t[i + 1] != ' ') {
            // The space that ends the id stays in the text: in "#abc def" the id is "abc" and four
            // bytes are replaced. A "#" before a space or at the very end is a plain character.
            size_t end = t.find(' ', i + 1);
            if (end == std::string::npos) end = t.size();
            const std::string id = t.substr(i + 1, end - i - 1);
            const size_t codelen = end - i;
            // The size is tested before a pull, so the finished text can exceed the limit by the
            // last text pulled in.
            if (pulls.size() >= TEXT_PULL_DEPTH || t.size() > TEXT_MAX_BYTES) {
                // A text that pulls itself in would grow without end.
                if (!warned) host_alert("Language text " + id + " pulls in too deep a chain");
                warned = true;
                t.erase(i, codelen);
                shift(-static_cast<long>(codelen));
                // i is not advanced: after the erase it already points at the byte that followed
                // the code.
                continue;
            }
            const std::string pulled = langtext(id);
            t.replace(i, codelen, pulled);
            // The open ends are shifted before the new one is pushed, since the new end is already
            // computed from the pulled text's own length.
            shift(static_cast<long>(pulled.size()) - static_cast<long>(codelen));
            pulls.push_back(i + pulled.size());
        } else if (c == '@' && !nocodes && i + 1 < t.size() && t[i + 1] != ' ' && t[i + 1] != ':') {
            size_t end = t.find_first_of(" :", i + 1);
            if (end == std::string::npos) end = t.size();
            const std::string code = t.substr(i + 1, end - i - 1);
            const size_t p = i + 1;
            const ObjectId icon = host_specialcreate("ControlIcon");
            if (ObjectRecord* r = getobject(icon)) {
                r->values[ICON_INLEVEL] = 0;
                r->layer = layer;
                // A first estimate based on the sprite cell: a code at the first byte (p = 1) with
                // a 10 pixel cell lands 15 pixels right of the anchor. Centred text and the host
                // font correct it later.
                r->x = ax + (static_cast<double>(p) + 0.5) * cellw;
                r->y = ay;
                // These two slots repeat the position, so code that moves an icon has to update
                // them too, as moveicons and drawcustom do for x.
                r->values[8] = r->x;
                r->values[9] = r->y;
                r->strings[BUTTONID] = group;
            }
            // Calling an empty std::function would throw, so the hook is tested first.
            if (controliconsetup()) controliconsetup()(icon, code);
            s.icons.push_back({icon, p});
            // The code gives way to a run of spaces that keeps room for the icon. The scan then
            // passes over them as plain characters.
            const std::string blank(custom ? 8 : 4, ' ');
            t.replace(i, end - i, blank);
            shift(static_cast<long>(blank.size()) - static_cast<long>(end - i));
        } else {
            ++i;
        }
    }
    return s;
}

// Shifts x and its copy together; y is unaffected by centring.
void moveicons(const std::vector<InlineIcon>& icons, double dx) {
    for (const InlineIcon& icon : icons)
        if (ObjectRecord* r = getobject(icon.id)) {
            r->x += dx;
            r->values[8] = r->x;
        }
}

// Walks the decoded frames and makes one object per visible, non-space character. The position
// depends on k, the 1-based count of visible characters, and not on the frame index, because
// colour codes take up frames but no room.
WriteResult drawletters(const Scanned& s, size_t visible, ObjectId owner, double ax, double ay,
                        const std::string& group, bool centred, int layer, PaletteColour start,
                        int credits, int sliding, const LetterCell& cell) {
    WriteResult out;
    std::vector<bool> plain;
    const Decoded all = decode(lowerletters(unmarked(s.text, &plain)), true);
    size_t dollar = 0; // the "$" frames met so far
    const auto plaindollar = [&] { return dollar < plain.size() && plain[dollar]; };
    const bool turkish = currentlanguage() == "tr";
    std::optional<int> col = start.col, row = start.row;
    size_t nextcolour = 0;
    int k = 0;
    const double n = static_cast<double>(visible);
    for (size_t f = 0; f < all.frames.size(); ++f) {
        int frame = all.frames[f];
        if (frame == FRAME_DOLLAR && !plaindollar()) {
            // A "$" always starts a colour code: it and the three characters after it hide.
            if (nextcolour < s.colours.size()) {
                // A code with a missing digit leaves that half absent, and the letters after it
                // then get no host_setcolour call until a complete code follows.
                col = s.colours[nextcolour].col;
                row = s.colours[nextcolour].row;
                ++nextcolour;
            }
            ++dollar;
            // The three hidden characters may contain "$" frames themselves. Counting them keeps
            // dollar in step with the flags in plain.
            for (size_t hidden = f + 1; hidden <= f + 3 && hidden < all.frames.size(); ++hidden)
                dollar += all.frames[hidden] == FRAME_DOLLAR ? 1 : 0;
            // Three here and one from the loop's own increment skip the four frames of a code.
            f += 3;
            continue;
        }
        if (frame == FRAME_DOLLAR) ++dollar;
        ++k;
        // With four visible characters, a 10 pixel cell and the anchor at 100, centred letters run
        // from 86 to 116; left-aligned, the first one is at 106.
        const double x = centred ? ax + (k - n / 2) * cell.w - 4 : ax + k * cell.w - 4;
        // k has already been raised, so a space leaves its gap without costing an object.
        if (frame == FRAME_SPACE) continue;
        // Lower-casing has merged the letter forms by now, so Turkish text gets its dotted i by
        // swapping the frame.
        if (turkish && frame == FRAME_I) frame = FRAME_DOTTED_I;
        const ObjectId id = credits == 0
                                ? host_letter(frame, owner, group, x, ay, layer, sliding)
                                : host_creditsletter(frame, x, ay, layer, credits, k, group);
        // No object was made, but k has moved on, so the following letters keep their places.
        if (id == 0) continue;
        if (ObjectRecord* r = getobject(id)) r->values[LETTER_INDEX] = k;
        // The pair 0,3 is not sent to the host, and neither is an incomplete pair; such a letter
        // keeps the colour it was created with.
        if (col && row && !(*col == 0 && *row == 3)) host_setcolour(id, *col, *row);
        out.letters.push_back({id, k});
    }
    out.extent = centred ? k * cell.w / 2 : k * cell.w;
    return out;
}

// The whole text is one object and so has one colour: a complete code at the very start of the
// text wins over the colours argument, and later codes are merely pruned away.
WriteResult drawcustom(const Scanned& s, const std::string& pruned, ObjectId owner, double ax,
                       double ay, const std::string& group, bool centred, int layer,
                       std::optional<PaletteColour> colours, int credits, int sliding,
                       const LetterCell& cell, bool leadingcolour) {
    std::optional<PaletteColour> colour = colours;
    if (leadingcolour && !s.colours.empty() && s.colours[0].col && s.colours[0].row)
        colour = PaletteColour{*s.colours[0].col, *s.colours[0].row};
    const PaletteColour shown = colour.value_or(getuicolour("default"));
    const ObjectId id =
        host_drawtext(pruned, owner, ax, ay, group, centred, layer, shown.col, shown.row, credits);
    WriteResult out;
    out.letters.push_back({id, 0});
    // Stores the drawing arguments on the object: owner, alignment, colour, style, anchor, slide,
    // text and group.
    if (ObjectRecord* r = getobject(id)) {
        r->values[1] = owner;
        r->values[2] = centred ? 1 : 0;
        // The credits styles have a cell height of 22, so this gives 33.
        if (credits > 0) r->values[4] = 1.5 * cell.h;
        if (credits == 1) r->values[11] = -7;
        // Written only for a colour that was asked for; the "default" fallback in shown is passed
        // to host_drawtext but not recorded here.
        if (colour) {
            r->values[12] = colour->col;
            r->values[13] = colour->row;
        }
        r->values[14] = credits;
        r->values[15] = ax;
        r->values[16] = ay;
        r->values[17] = sliding;
        r->strings[1] = pruned;
        r->strings[2] = group;
        r->strings[3] = credits == 2 ? "congrats" : credits == 3 ? "wave" : "";
        out.extent = static_cast<double>(s.text.size()) * r->values[4];
    }
    // The host centres the text on the anchor, so icons measured from its left edge must go back
    // by half the width. The width is not asked for when there are no icons.
    const double whole = centred && !s.icons.empty() ? host_gettextwidth(pruned, 16) / 2 : 0;
    for (const InlineIcon& icon : s.icons)
        if (ObjectRecord* r = getobject(icon.id)) {
            // Host-font characters differ in width, so the estimate from scancodes is replaced by
            // the measured width of the text up to the icon's gap. The boundary call keeps the cut
            // out of a UTF-8 sequence.
            const std::string before = pruned.substr(0, charboundary(pruned, icon.p));
            r->x = ax + host_gettextwidth(before, 16) + 12 - whole;
            r->values[8] = r->x;
        }
    return out;
}

} // namespace

// ---- Letter text ---------------------------------------------------------------------------

LetterCell lettercell(int credits, const std::string& group) {
    const std::string lang = currentlanguage();
    LetterCell c;
    // Styles 2 and 4 are tested first, so the general credits case below is left with 1 and 3.
    if (credits == 2) return {26, 22};
    if (credits == 4) return {24, 22};
    if (credits > 0) return {lang == "it" ? 18.0 : 20.0, 22};
    // Ordinary text in edition "m" becomes 20 by 32 in English and 12 by 32 in other languages,
    // from the 10 by 16 default. The group "arttext" keeps the default.
    if (credits == 0 && currentedition() == "m" && group != "arttext") {
        if (lang == "en") return {c.w * 2, c.h * 2};
        return {c.w * 1.2, c.h * 2};
    }
    return c;
}

// The steps depend on each other: codes must be expanded before the text can be measured, and the
// measurement can still switch the drawing to the host font.
WriteResult writetext(const std::string& text, ObjectId owner, double xoffset, double yoffset,
                      const std::string& type, bool centered, std::optional<int> layer_,
                      bool absolute, std::optional<PaletteColour> colours, int credits, int sliding,
                      bool forcecustom, bool nocodes) {
    const LetterCell cell = lettercell(credits, type);
    bool custom = customfont_on() || forcecustom;
    const int layer = layer_.value_or(freetext(owner) ? 3 : 2);
    double ax = xoffset, ay = yoffset;
    if (!absolute && freetext(owner)) {
        ax += g_load.Xoffset;
        ay += g_load.Yoffset;
    }
    const Scanned s = scancodes(text, nocodes, custom, ax, ay, cell.w, layer, type);
    const std::string pruned = prunecolourcodes(s.text);
    Decoded measured = decode(pruned);
    // Icons were placed as for left-aligned text, since the final length was unknown during the
    // scan. For 11 bytes and a 10 pixel cell they move 50 pixels left.
    if (centered) moveicons(s.icons, -(static_cast<double>(pruned.size()) - 1) * cell.w / 2);
    // A text that fails to decode gets a second try in lower case. If that fails as well, ordinary
    // text goes to the host font, while the credits styles stay with sprites.
    if (measured.invalid && !custom) {
        measured = decode(lowerletters(pruned), true);
        if (measured.invalid && credits == 0) custom = true;
    }
    // The leading colour is judged on the text as passed in, so a colour code that opens a
    // pulled-in "#" text does not count.
    if (custom)
        return drawcustom(s, pruned, owner, ax, ay, type, centered, layer, colours, credits,
                          sliding, cell, !text.empty() && text[0] == '$');
    return drawletters(s, measured.frames.size(), owner, ax, ay, type, centered, layer,
                       colours.value_or(getuicolour("default")), credits, sliding, cell);
}

// Forces the host font and turns the "#" and "@" codes off. drawcustom reports exactly one object,
// so the first entry is the whole text.
ObjectId writetext(const std::string& text, ObjectId owner, double x, double y,
                   const std::string& group, const TextStyle& style) {
    const WriteResult r = writetext(text, owner, x, y, group, style.centred, style.layer,
                                    style.absolute, style.colour, style.size, 0, true, true);
    return r.letters.empty() ? 0 : r.letters.front().first;
}

// Running it twice does no harm: the marks of the first run are dropped and set again. A name
// "a$b" becomes four bytes, with the mark before the "$".
std::string literaltext(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 4);
    for (char c : name) {
        if (c == LITERAL_MARK) continue;
        if (c == '$' || c == '#' || c == '@') out += LITERAL_MARK;
        out += c;
    }
    return out;
}

std::string prunecolourcodes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Tested before the colour code, so a marked "$" is copied and the digits after it stay
        // visible.
        if (text[i] == LITERAL_MARK) {
            if (i + 1 < text.size()) out += text[i + 1];
            i += 2;
            continue;
        }
        // "$1,2Hi" becomes "Hi", while an incomplete code such as "$x" stays as written.
        if (wellformedcode(text, i)) {
            i += 4;
            continue;
        }
        out += text[i++];
    }
    return out;
}

double gettextwidth(const std::string& text, bool customfont) {
    const std::string pruned = prunecolourcodes(text);
    if (customfont || customfont_on()) {
        // Without generaldata5 the size is 16; a multiplier of 1 gives 22, and fractions are cut
        // off.
        const double mult = g_load.generaldata5 ? g_load.generaldata5->values[LETTERMULTIPLIER] : 0;
        return host_gettextwidth(pruned, static_cast<int>(16 + 6 * mult));
    }
    return static_cast<double>(decode(pruned, true).frames.size()) * 10;
}

void settextcontrolicons(ControlIconSetup setup) {
    // Replaces the earlier hook; an empty function turns the pictures off again.
    controliconsetup() = std::move(setup);
}

// ---- Language texts ------------------------------------------------------------------------

std::string langfile(const std::string& code) {
    return "Data/Languages/lang_" + code + ".txt";
}

std::string currentlanguage() {
    const std::string code = g_load.generaldata ? g_load.generaldata->strings[LANG] : "";
    // The code becomes part of a file path only as one safe name.
    return code.empty() || !is_safe_name(code) ? "en" : code;
}

std::string currentedition() {
    return g_load.generaldata ? g_load.generaldata->strings[BUILD] : "";
}

bool customfont_on() {
    return g_load.generaldata4 && g_load.generaldata4->values[CUSTOMFONT] == 1;
}

// Bytes of multi-byte UTF-8 characters lie outside A to Z, so accented capitals stay as they are.
std::string lowerletters(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

namespace {

LangTextWatch& langwatch() {
    static LangTextWatch watch;
    return watch;
}

} // namespace

// uncalled: the tests watch which text ids are looked up.
void langtext_watch(LangTextWatch watch) {
    langwatch() = std::move(watch);
}

// Looks in the current language first and then in English. The English file is opened through the
// same "lang" handle, which is pointed back afterwards so that later reads do not end up in
// English.
std::string langtext(const std::string& id, bool caps, bool emptyreturn) {
    if (const LangTextWatch& watch = langwatch()) watch(id);
    const std::string lang = currentlanguage();
    host_setfile("lang", langfile(lang));
    std::string text = host_read("lang", "texts", id);
    if (text.empty()) {
        host_print(id + " gave an empty langtext string!");
        host_setfile("lang", langfile("en"));
        text = host_read("lang", "texts", id);
        if (text.empty()) text = "not found";
        host_setfile("lang", langfile(lang));
    } else if (text == "$s") {
        text = id;
    } else if (text == "__") {
        text = "";
    }
    // Also applies to an id returned for "$s". "not found" has no capitals, so the comparison
    // below works either way.
    if (!caps && !customfont_on()) text = lowerletters(std::move(text));
    if (emptyreturn && text == "not found") return "";
    return text;
}

// Sets the file once for the whole batch. The result has one entry per id in the same order, which
// the joining function below relies on. The watcher is not told of these ids.
std::vector<std::string> langtext_multiple(const std::vector<std::string>& ids) {
    host_setfile("lang", langfile(currentlanguage()));
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (const std::string& id : ids) {
        std::string text = host_read("lang", "texts", id);
        if (text.empty()) {
            host_print(id + " gave an empty langtext string!");
            text = "not found";
        } else if (text == "$s") {
            text = id;
        } else if (text == "__") {
            text = "";
        }
        out.push_back(customfont_on() ? text : lowerletters(std::move(text)));
    }
    return out;
}

// uncalled: a host query joining two texts.
std::string hack_tovi_world_langtext(const std::string& id1, const std::string& id2) {
    const auto texts = langtext_multiple({id1, id2});
    return texts[0] + "," + texts[1];
}

namespace {

// The marks after which a long line may end, as whole characters.
const std::vector<std::string>& breakmarks() {
    // Most of these marks take several bytes in UTF-8, so they are kept as strings and compared as
    // such.
    static const std::vector<std::string> marks = {":",      ";",      "\u300D", "\u300F", "\uFF0C",
                                                   "\u3002", "\uFF1F", "\uFF01", "\u3001", "\u201D",
                                                   "\u3011", "\u300B", "\uFF09"};
    return marks;
}

bool endswithmark(const std::string& line) {
    // The length is compared first, because the unsigned subtraction would wrap for a line shorter
    // than the mark.
    for (const std::string& m : breakmarks())
        if (line.size() >= m.size() && line.compare(line.size() - m.size(), m.size(), m) == 0)
            return true;
    return false;
}

} // namespace

std::vector<std::string> wordwrap(const std::string& text_, double wraplimit, bool nolangtext) {
    const std::string text = nolangtext ? text_ : langtext(text_, true, true);
    const auto width = [](const std::string& s) { return static_cast<double>(s.size()) * 8; };
    if (width(text) <= wraplimit) return {text};
    const bool thai = currentlanguage() == "tha";
    // A limit of 320 pixels gives 280, or 35 bytes: from 36 bytes on, the line ends at the next
    // space or closing mark.
    const double soft = 0.875 * wraplimit;
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        // The space or "^" that ends a line is dropped. Two "^" in a row give an empty line.
        if (c == '^' || (c == ' ' && !thai && width(line) > soft)) {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += c;
        // Checked after each byte, so a multi-byte mark matches once its last byte is in, and the
        // break cannot fall inside it.
        if (!thai && width(line) > soft && endswithmark(line)) {
            lines.push_back(line);
            line.clear();
        }
    }
    // A text that ends in "^" gets no extra empty line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string cuttext(const std::string& text, size_t maxbytes, const std::string& tail) {
    if (text.size() <= maxbytes) return text;
    // The tail comes on top of the limit: 21 bytes with "..." can give 24.
    return text.substr(0, charboundary(text, maxbytes)) + tail;
}

} // namespace rg
