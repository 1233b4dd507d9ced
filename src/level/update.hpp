// Deferred actions: decisions within a phase are queued and applied together, so every
// decision of the phase sees the level as it stood when the phase began.
#pragma once

#include "host/object.hpp"
#include "level/undo.hpp"

#include <bit>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rg {

struct ActionConversion {
    // The target's name as a word of the name pool: four bytes to copy, and told from the
    // special targets ("revert", "error", ...) by its id.
    UndoName target;
    int a = 0; // game id of the product, or x for an empty cell
    int b = 0; // game id of the source, or y for an empty cell
};

// The kind of a queued action. The kinds the queue applies are told apart by a small code,
// read once from the text the record was given; any other text is kept as a word of the name
// pool (it does nothing, but reads back and compares as it was written).
class ActionKind {
  public:
    enum Code : std::uint32_t {
        None,
        Update,
        UpdateDir,
        Convert,
        EmptyConvert,
        Float,
        Deleted,
        Other
    };

    ActionKind() = default;
    ActionKind(Code code) : code_(code) {}
    ActionKind(std::string_view text) : code_(known(text)) {
        if (code_ == Other) code_ = otherword(text);
    }
    ActionKind(const std::string& text) : ActionKind(std::string_view(text)) {}
    ActionKind(const char* text) : ActionKind(std::string_view(text)) {}

    // Other for a text that is none of the queue's own kinds.
    Code code() const { return code_ < Other ? static_cast<Code>(code_) : Other; }
    const std::string& str() const;
    operator const std::string&() const { return str(); }

    friend bool operator==(ActionKind a, ActionKind b) { return a.code_ == b.code_; }
    friend bool operator==(ActionKind a, const std::string& b) { return a == ActionKind(b); }
    friend bool operator==(ActionKind a, const char* b) { return a == ActionKind(b); }
    friend std::ostream& operator<<(std::ostream& out, ActionKind kind);

  private:
    // The code of one of the queue's own kinds, by its length and then one compare (a
    // literal's is worked out where it is written); Other for any other text.
    static constexpr std::uint32_t known(std::string_view k) {
        using namespace std::string_view_literals;
        switch (k.size()) {
        case 0:
            return None;
        case 6:
            return k == "update"sv ? Update : Other;
        case 7:
            return k == "convert"sv   ? Convert
                   : k == "dofloat"sv ? Float
                   : k == "DELETED"sv ? Deleted
                                      : Other;
        case 9:
            return k == "updatedir"sv ? UpdateDir : Other;
        case 12:
            return k == "emptyconvert"sv ? EmptyConvert : Other;
        default:
            return Other;
        }
    }
    static std::uint32_t otherword(std::string_view text);

    std::uint32_t code_ = None; // a Code below Other, or Other + the word id of the text
};

// An argument a record may lack, held in the room of its value: a value no argument takes
// stands for its absence (no cell or facing is INT_MIN; no float layer is this NaN), so an
// "update" record is a few words rather than a few optionals.
template <typename T> class ActionArg {
  public:
    ActionArg() = default;
    ActionArg(std::nullopt_t) {}
    ActionArg(T value) : value_(value) {}
    ActionArg(const std::optional<T>& value) : value_(value ? *value : absent()) {}

    bool has_value() const { return !isabsent(value_); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return value_; }
    T value_or(T other) const { return has_value() ? value_ : other; }
    void reset() { value_ = absent(); }
    operator std::optional<T>() const {
        return has_value() ? std::optional<T>(value_) : std::nullopt;
    }

    friend bool operator==(ActionArg a, ActionArg b) {
        return std::optional<T>(a) == std::optional<T>(b);
    }
    friend bool operator==(ActionArg a, const std::optional<T>& b) {
        return std::optional<T>(a) == b;
    }
    friend bool operator==(ActionArg a, T b) { return a.has_value() && a.value_ == b; }

  private:
    static constexpr T absent() {
        if constexpr (std::is_floating_point_v<T>)
            return std::bit_cast<T>(ABSENT_NUMBER);
        else
            return std::numeric_limits<T>::min();
    }
    static bool isabsent(T value) {
        if constexpr (std::is_floating_point_v<T>)
            return std::bit_cast<std::uint64_t>(value) == ABSENT_NUMBER;
        else
            return value == absent();
    }
    // A quiet NaN with a payload of its own: no arithmetic makes it, and no layer is a NaN.
    static constexpr std::uint64_t ABSENT_NUMBER = 0x7ffa'bad0'0000'0001ull;

    T value_ = absent();
};

// One queued action. The arguments a kind needs may be absent so that a record built without
// them can be told apart and reported instead of applied with made-up values. An "update" is
// queued for every step of every mover: its record keeps no strings, and the rare conversion
// list sits last.
struct Action {
    // Each member starts as its initializer says; a record made for the queue is not zeroed
    // first (the movement queues one for every step).
    Action() {}
    // A record of `kind` for `subject`, the rest as the initializers say; the conversion queues
    // one for every converting unit and builds its kind in place this way.
    Action(int subj, ActionKind k) : subject(subj), kind(k) {}

    int subject = 0;       // object id, 1 the level, 2 an empty cell
    ActionKind kind;       // "update", "updatedir", "convert", "emptyconvert", ...
    ActionArg<int> x, y;   // "update"
    ActionArg<int> dir;    // "update" (absent: kept), "updatedir"
    int gameid = 0;        // "dofloat"
    ObjectId objectid = 0; // "dofloat"
    UndoName name;         // "dofloat"
    ActionArg<double> floatbefore, floatafter;                // "dofloat"
    std::optional<std::vector<ActionConversion>> conversions; // "convert", "emptyconvert"
};

// A queued action's entry in the index by subject: the subject above the action's position in
// the queue, so that entries sort as (subject, position) pairs do, with one compare each.
using ActionKey = std::uint64_t;

struct UpdateState {
    std::vector<Action> updatelist; // in queue order
    // The keys of the first `indexed` entries of updatelist, sorted: a subject's actions stand
    // together in queue order. Emptied with the queue, keeping its room, so a turn that
    // removes many units with queued actions costs the index no allocation.
    std::vector<ActionKey> bysubject;
    size_t indexed = 0;
    std::vector<ActionKey> mergebuffer; // room for sorting new keys into the index
    size_t searchfrom = 0;              // where the last look-up in bysubject ended, to look next
};
extern UpdateState g_update;

// Queues an action for the subject (data.subject is ignored). Actions for a unit already
// flagged DEAD are dropped; the level (1) and empty cells (2) are always accepted.
void addaction(int subject, const Action& data);
void addaction(int subject, Action&& data);
// addaction of an "update" action to (x, y), dir absent to keep the facing.
void addupdate(int subject, int x, int y, std::optional<int> dir = {});
// The same for a unit whose record is at hand.
void addupdate(const ObjectRecord& unit, int x, int y, std::optional<int> dir = {});
// Applies the queue in order, including actions queued while it runs, then empties it.
void doupdate();
// The queued actions of the subject with the kind, in queue order.
std::vector<Action> findupdate(int subject, const std::string& kind);
// The queued actions of the subject, in queue order, without a walk through the queue.
std::vector<Action*> queuedactions(int subject);
// The same, into `out` (emptied first).
void queuedactions(std::vector<Action*>& out, int subject);
// Empties the queue.
void clearupdates();

} // namespace rg
