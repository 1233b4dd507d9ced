// Letters as objects of the store, kept by group; the host-font measure.
#include "engine/letters.hpp"

#include "engine/engine.hpp"
#include "host/letters.hpp"
#include "level/values.hpp"

#include <cmath>

namespace rg {

namespace {

const char* const LETTER_CLASS = "Letter";
const char* const FONTTEXT_CLASS = "Hud_customtext";

// Callers build the argument list before this check, so the list is made even when recording is
// off; only the log entry is saved.
void record(const char* fn, std::vector<HostArg> args) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, std::move(args)});
}

// Ints and object ids are widened to double here, so the log holds one numeric form whatever type
// the caller had.
HostArg num(double v) {
    return v;
}

// The installed measure outlives engine resets: the window installs it once.
TextMeasure& measure() {
    static TextMeasure m;
    return m;
}

// The lead byte tells how many bytes follow, and each later byte carries six bits under the mark
// 10. For example 0xE9 takes the second branch and gives 0xC3 0xA9.
std::string utf8(long cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// A frame outside lookup_table creates nothing and returns 0, so the table access further down
// stays in range.
ObjectId makeletter(int frame, ObjectId owner, const std::string& group, double x, double y,
                    int layer, int sliding, int credits, int index) {
    if (frame < 0 || frame >= static_cast<int>(lookup_table.size())) return 0;
    Engine& e = engine();
    const ObjectId id = e.objects.create(LETTER_CLASS, ObjectKind::Special);
    ObjectRecord* r = e.objects.get(id);
    r->values[LETTER_OWNER] = owner;
    r->values[LETTER_FRAME] = frame;
    r->values[LETTER_INDEX] = index;
    r->values[LETTER_CREDITS] = credits;
    r->values[LETTER_SLIDING] = sliding;
    // These two values keep the position as it was passed in, while r->x and r->y become the
    // screen position once an owner's place is added.
    r->values[LETTER_X] = x;
    r->values[LETTER_Y] = y;
    r->strings[LETTER_CHAR] = utf8(lookup_table[static_cast<size_t>(frame)]);
    r->strings[LETTER_GROUP] = group;
    r->direction = frame;
    r->layer = layer;
    r->x = x;
    r->y = y;
    // Owned letters stand relative to their owner.
    if (owner != 0 && owner != -1)
        if (const ObjectRecord* o = e.objects.get(owner)) {
            // The owner's position is added once, at creation. An owner that is no longer in the
            // store adds nothing, and the letter stays at x, y as given.
            r->x += o->x;
            r->y += o->y;
        }
    return id;
}

bool istext(const ObjectRecord& r) {
    return r.className == LETTER_CLASS || r.className == FONTTEXT_CLASS;
}

// Both kinds keep their group in string 2 and their owner in value 1.
template <typename Keep, typename Act> void eachtext(Keep keep, Act act) {
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        ObjectRecord* r = e.objects.get(id);
        if (r && istext(*r) && keep(*r)) act(*r);
    }
}

} // namespace

ObjectId host_letter(int frame, ObjectId owner, const std::string& group, double x, double y,
                     int layer, int sliding) {
    record("host_letter",
           {num(frame), num(owner), group, num(x), num(y), num(layer), num(sliding)});
    // Credits and index are both 0 for these letters; engine_shown_texts joins neighbours whose
    // indices are both 0 without putting spaces between them.
    return makeletter(frame, owner, group, x, y, layer, sliding, 0, 0);
}

ObjectId host_creditsletter(int frame, double x, double y, int layer, int credits, int visibleindex,
                            const std::string& group) {
    record("host_creditsletter",
           {num(frame), num(x), num(y), num(layer), num(credits), num(visibleindex), group});
    // With owner 0 no offset is added, so x and y are already the screen position.
    return makeletter(frame, 0, group, x, y, layer, 0, credits, visibleindex);
}

void host_letterhide(const std::string& group, int show) {
    record("host_letterhide", {group, num(show)});
    eachtext([&](const ObjectRecord& r) { return r.strings[LETTER_GROUP] == group; },
             [&](ObjectRecord& r) {
                 // The flag and the visible field are set together and must agree;
                 // engine_shown_texts looks at visible alone.
                 r.flags[LETTER_HIDDEN] = show == 0;
                 r.visible = show != 0;
             });
}

void host_buttonletterclear(ObjectId owner) {
    record("host_buttonletterclear", {num(owner)});
    // The ids are gathered first and removed afterwards, so that no object leaves the store while
    // eachtext is still walking it.
    std::vector<ObjectId> gone;
    eachtext([&](const ObjectRecord& r) { return r.values[LETTER_OWNER] == owner; },
             [&](ObjectRecord& r) { gone.push_back(r.fixed); });
    for (ObjectId id : gone)
        engine().objects.remove(id);
}

double host_gettextwidth(const std::string& text, int size) {
    record("host_gettextwidth", {text, num(size)});
    return measure() ? measure()(text, size) : engine_fixedtextwidth(text, size);
}

void engine_clearletters(const std::string& group) {
    std::vector<ObjectId> gone;
    eachtext([&](const ObjectRecord& r) { return r.strings[LETTER_GROUP] == group; },
             [&](ObjectRecord& r) { gone.push_back(r.fixed); });
    for (ObjectId id : gone)
        engine().objects.remove(id);
}

void engine_settextmeasure(TextMeasure m) {
    // Installing an empty function brings the fixed metric back, since host_gettextwidth tests the
    // measure on each call.
    measure() = std::move(m);
}

double engine_fixedtextwidth(const std::string& text, int size) {
    size_t chars = 0;
    // UTF-8 continuation bytes are skipped, so a character counts once however many bytes it
    // takes.
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80 ? 1 : 0;
    // The product is a double from its first factor on, so fractions survive: one character at
    // size 10 is 6.25 wide, three at size 16 are 30.
    return static_cast<double>(chars) * size * 5.0 / 8.0;
}

std::vector<ShownText> engine_shown_texts() {
    std::vector<ShownText> out;
    struct Run {
        bool open = false; // the last text listed is a line of letters that may go on
        ObjectId owner = 0;
        double y = 0;
        int credits = 0;
        int index = 0;
    };
    Run run;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !istext(*r)) continue;
        if (!r->visible) {
            // A hidden text ends the line, so visible letters on either side of it are listed as
            // separate texts.
            run.open = false;
            continue;
        }
        if (r->className == FONTTEXT_CLASS) {
            out.push_back({r->strings[1], r->x, r->y, r->strings[2]});
            run.open = false;
            continue;
        }
        const auto owner = static_cast<ObjectId>(r->values[LETTER_OWNER]);
        const int credits = static_cast<int>(r->values[LETTER_CREDITS]);
        const int index = static_cast<int>(r->values[LETTER_INDEX]);
        // run.open is tested first because out may still be empty. The index must rise, or be 0 on
        // both sides; a letter of index 0 after one of index 4 therefore starts a new text.
        const bool joins = run.open && out.back().group == r->strings[LETTER_GROUP] &&
                           run.owner == owner && run.y == r->y && run.credits == credits &&
                           (index > run.index || (index == 0 && run.index == 0));
        if (joins) {
            // Skipped indices become spaces: index 5 after index 2 adds two. Two letters of index
            // 0 add none.
            if (index > run.index)
                out.back().text.append(static_cast<size_t>(index - run.index - 1), ' ');
            out.back().text += r->strings[LETTER_CHAR];
        } else {
            out.push_back({r->strings[LETTER_CHAR], r->x, r->y, r->strings[LETTER_GROUP]});
        }
        // The run follows the latest letter, not the first, so the next gap is counted from here.
        run = Run{true, owner, r->y, credits, index};
    }
    return out;
}

} // namespace rg
