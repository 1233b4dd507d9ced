// The undo journal: every change a turn makes is written as an undo line into the open
// record; newundo keeps or drops it at the end of the turn and opens the next one.
#pragma once

#include "host/object.hpp"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace rg {

// A unit or kind name in an undo line (or a queued conversion), held as an index into a pool of
// the names seen so far: a turn writes the same few names hundreds of times, and a line keeps
// four bytes, not a copy.
// The pool only grows (names are the catalogue's and the level's, a bounded set), so a name
// read from a line stays valid for the life of the program.
class UndoName {
  public:
    UndoName() = default;
    UndoName(const std::string& name) : id_(intern(name)) {}
    UndoName(std::string_view name) : id_(intern(name)) {}
    UndoName(const char* name) : id_(intern(name)) {}

    // The name of a word id (a pool index is a word id): no look-up of the text.
    static UndoName ofword(std::uint32_t id) {
        UndoName n;
        n.id_ = id;
        return n;
    }

    // Its word id (the pool index), compared without reading the text.
    std::uint32_t word() const { return id_; }
    const std::string& str() const;
    operator const std::string&() const { return str(); }

    friend bool operator==(UndoName a, UndoName b) { return a.id_ == b.id_; }
    friend bool operator==(UndoName a, const std::string& b) { return a.str() == b; }
    friend bool operator==(UndoName a, const char* b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, UndoName name);

  private:
    static std::uint32_t intern(std::string_view name);
    std::uint32_t id_ = 0; // 0 is the empty name
};

// A large, rare line kind kept out of line, so that it does not set the size of every line.
// The payload never changes once written, so copies of a record share it.
template <typename T> class UndoBoxed {
  public:
    UndoBoxed(const T& line) : line_(std::make_shared<T>(line)) {}
    UndoBoxed(T&& line) : line_(std::make_shared<T>(std::move(line))) {}
    // A line already built in its box: nothing is moved again.
    explicit UndoBoxed(std::shared_ptr<T> line) : line_(std::move(line)) {}
    const T& operator*() const { return *line_; }
    const T* operator->() const { return line_.get(); }

    // The box, taken out of a line about to be dropped, when no other line shares it: then
    // it may be filled again for a new line.
    std::shared_ptr<T> takeunshared() {
        return line_ && line_.use_count() == 1 ? std::move(line_) : nullptr;
    }

  private:
    std::shared_ptr<T> line_;
};

// Units are named by game id, which survives removal and recreation; object ids do not.
struct UndoUpdate {
    UndoName name;
    int oldx = 0, oldy = 0, olddir = 0;
    int newx = 0, newy = 0, newdir = 0;
    int gameid = 0;
};
struct UndoRemove {
    std::string name;
    int x = 0, y = 0, dir = 0;
    int gameid = 0;
    int gameid2 = 0;
    std::string levelfile, levelname;
    double visuallevel = 0, completed = 0, visualstyle = 0;
    bool maplevel = false;
    std::string colour, clearcolour;
    int followed = -1;
    int back_init = 0;
    std::string originalname;
    std::string signtext;
    // What registration would otherwise work out afresh from the rules and the tiling, so
    // that undo gives back exactly the unit that was removed.
    double floatlayer = 0;
    double visualdir = 0;
};
struct UndoCreate {
    UndoName name;
    int gameid = 0;
    int basegameid = -1;
    UndoName source; // "create", "convert", "emptyconvert" or "back"
    int x = 0, y = 0, dir = 0;
};
struct UndoConvert {
    UndoName source, target;
    int productid = 0, sourceid = 0;
    int x = 0, y = 0, dir = 0;
};
struct UndoBackset {
    UndoName name;
    int gameid = 0;
    int back_init = 0;
};
struct UndoDone {
    std::string name;
    int x = 0, y = 0, dir = 0;
    int gameid = 0;
    ObjectId objectid = 0; // the flying unit's object is kept, so undo takes it back
    double floatbefore = 0;
    std::string originalname;
};
struct UndoFloat {
    UndoName name;
    int gameid = 0;
    double before = 0, after = 0;
};
struct UndoLevelUpdate {
    double oldx = 0, oldy = 0, newx = 0, newy = 0;
    int mapdir = 3;
    int dir = 0;
};
struct UndoMapRotation {
    int before = 0, after = 0;
    int mapdir = 3;
};
struct UndoMapDir {
    int before = 3, after = 3;
};
struct UndoMapCursor {
    double onlevelbefore = 0;
    int oldx = 0, oldy = 0, olddir = 0;
    double onlevelafter = 0;
    int newx = 0, newy = 0, newdir = 0;
    int gameid = 0;
};
struct UndoBroken {
    int state = 0;
    int gameid = 0;
    UndoName name;
};
struct UndoBonus {
    int value = 1;
};
struct UndoFollowed {
    int gameid = 0;
    int before = -1, after = -1;
    UndoName name;
};
struct UndoHolder {
    int gameid = 0;
    int before = 0, after = 0;
};
struct UndoStartVision {
    double target = 0; // game id, or 0.5 for a free camera
};
struct UndoStopVision {
    double camtarget = 0, xcamera = 0, ycamera = 0, camdir = 0;
};
struct UndoVisionTarget {
    double before = 0, after = 0;
};

// The kinds a turn writes by the hundred (update above all) are held in the line itself; the
// large, rare ones out of line, so that a line is as small as the common kinds.
using UndoLine =
    std::variant<UndoUpdate, UndoBoxed<UndoRemove>, UndoCreate, UndoConvert, UndoBackset,
                 UndoBoxed<UndoDone>, UndoFloat, UndoBoxed<UndoLevelUpdate>, UndoMapRotation,
                 UndoMapDir, UndoBoxed<UndoMapCursor>, UndoBroken, UndoBonus, UndoFollowed,
                 UndoHolder, UndoStartVision, UndoStopVision, UndoVisionTarget>;

template <typename T> const T& unboxed(const T& line) {
    return line;
}
template <typename T> const T& unboxed(const UndoBoxed<T>& line) {
    return *line;
}

// Visits the line as its own kind, whether it is held in the line or out of it.
template <typename Visitor> decltype(auto) visitundo(Visitor&& visitor, const UndoLine& line) {
    return std::visit([&visitor](const auto& l) -> decltype(auto) { return visitor(unboxed(l)); },
                      line);
}

// The line of kind T, or nullptr when the line is of another kind; boxed kinds included.
template <typename T, typename Line> struct UndoKindOf;
template <typename T, typename... Kinds>
struct UndoKindOf<T, std::variant<Kinds...>>
    : std::bool_constant<(std::is_same_v<T, Kinds> || ...)> {};

template <typename T> const T* undoline(const UndoLine& line) {
    if constexpr (UndoKindOf<T, UndoLine>::value) {
        return std::get_if<T>(&line);
    } else {
        const auto* boxed = std::get_if<UndoBoxed<T>>(&line);
        return boxed ? &**boxed : nullptr;
    }
}

class UndoJournal;

// A record's lines, newest first: lines are put in front as they are written. They are kept
// oldest first in one block, so that writing a line adds it at the end. The open record owns
// its block; a closed record's lines stand in the journal's room (see UndoJournal) and are
// only read there. A change to them, or a copy, makes the list its own again.
class UndoLines {
  public:
    using value_type = UndoLine;
    using iterator = std::reverse_iterator<UndoLine*>;
    using const_iterator = std::reverse_iterator<const UndoLine*>;

    UndoLines() = default;
    UndoLines(std::initializer_list<UndoLine> newestfirst) : lines_(newestfirst) {
        std::reverse(lines_.begin(), lines_.end());
    }
    UndoLines(const UndoLines& other) : lines_(other.first(), other.first() + other.size()) {}
    UndoLines(UndoLines&& other) noexcept
        : lines_(std::move(other.lines_)), kept_(std::exchange(other.kept_, nullptr)),
          keptsize_(std::exchange(other.keptsize_, 0)) {}
    UndoLines& operator=(const UndoLines& other) {
        if (this != &other) *this = UndoLines(other);
        return *this;
    }
    UndoLines& operator=(UndoLines&& other) noexcept {
        lines_ = std::move(other.lines_);
        kept_ = std::exchange(other.kept_, nullptr);
        keptsize_ = std::exchange(other.keptsize_, 0);
        return *this;
    }

    void push_front(const UndoLine& line) { own().push_back(line); }
    void push_front(UndoLine&& line) { own().push_back(std::move(line)); }
    void push_back(const UndoLine& line) {
        std::vector<UndoLine>& lines = own();
        lines.insert(lines.begin(), line);
    }
    template <typename... Args> UndoLine& emplace_back(Args&&... args) {
        std::vector<UndoLine>& lines = own();
        return *lines.emplace(lines.begin(), std::forward<Args>(args)...);
    }
    // Empties the list, keeping its own room.
    void clear() {
        lines_.clear();
        kept_ = nullptr;
        keptsize_ = 0;
    }

    size_t size() const { return kept_ ? keptsize_ : lines_.size(); }
    bool empty() const { return size() == 0; }
    UndoLine& operator[](size_t i) {
        std::vector<UndoLine>& lines = own();
        return lines[lines.size() - 1 - i];
    }
    const UndoLine& operator[](size_t i) const { return first()[size() - 1 - i]; }
    const UndoLine& at(size_t i) const {
        if (i >= size()) throw std::out_of_range("UndoLines::at");
        return (*this)[i];
    }
    UndoLine& front() { return own().back(); }
    const UndoLine& front() const { return first()[size() - 1]; }
    UndoLine& back() { return own().front(); }
    const UndoLine& back() const { return first()[0]; }
    iterator begin() {
        std::vector<UndoLine>& lines = own();
        return iterator(lines.data() + lines.size());
    }
    iterator end() { return iterator(own().data()); }
    const_iterator begin() const { return const_iterator(first() + size()); }
    const_iterator end() const { return const_iterator(first()); }

  private:
    friend class UndoJournal;
    const UndoLine* first() const { return kept_ ? kept_ : lines_.data(); }
    // The list's own block, the kept lines copied into it first.
    std::vector<UndoLine>& own() {
        if (kept_) {
            lines_.assign(kept_, kept_ + keptsize_);
            kept_ = nullptr;
            keptsize_ = 0;
        }
        return lines_;
    }

    std::vector<UndoLine> lines_;    // oldest first, while the list owns its lines
    const UndoLine* kept_ = nullptr; // oldest first, in the journal's room, once closed
    size_t keptsize_ = 0;
};

// The kind word of a line ("update", "remove", ...).
const char* undokind(const UndoLine& line);

// The defaults of key and fixedseed are what undo restores for a record stamped without them.
struct UndoRecord {
    UndoLines lines;                   // newest first
    int key = 0;                       // last_key when the record was opened
    int fixedseed = 100;               // Fixedseed when the record was opened
    std::vector<int> wordunits;        // game ids
    std::vector<int> wordrelatedunits; // game ids
    std::vector<int> visiontargets;    // game ids
};

// The journal's records, newest first; element 0 is the open record. A record closed by
// newundo moves its lines into the journal's room: blocks filled one after the other and never
// moved, so lines are written once more per turn and a forward turn allocates only when the
// last block is full (blocks grow twofold up to a bound). Undo takes the newest record, whose
// lines end the last block, so its room serves the next turn; a record dropped out of that
// order (which play never does) leaves its lines in the room until the journal is cleared.
class UndoJournal {
  public:
    using iterator = std::vector<UndoRecord>::reverse_iterator;
    using const_iterator = std::vector<UndoRecord>::const_reverse_iterator;

    UndoJournal() = default;
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;
    UndoJournal(UndoJournal&&) noexcept = default;
    UndoJournal& operator=(UndoJournal&&) noexcept = default;

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    UndoRecord& front() { return records_.back(); }
    const UndoRecord& front() const { return records_.back(); }
    UndoRecord& operator[](size_t i) { return records_[records_.size() - 1 - i]; }
    const UndoRecord& operator[](size_t i) const { return records_[records_.size() - 1 - i]; }
    UndoRecord& at(size_t i) {
        if (i >= size()) throw std::out_of_range("UndoJournal::at");
        return (*this)[i];
    }
    const UndoRecord& at(size_t i) const {
        if (i >= size()) throw std::out_of_range("UndoJournal::at");
        return (*this)[i];
    }
    iterator begin() { return records_.rbegin(); }
    iterator end() { return records_.rend(); }
    const_iterator begin() const { return records_.rbegin(); }
    const_iterator end() const { return records_.rend(); }

    // A new newest record; its lines are its own until it is closed.
    void push_front(UndoRecord rec) { records_.push_back(std::move(rec)); }
    // An empty record behind the oldest.
    UndoRecord& emplace_back() { return *records_.emplace(records_.begin()); }
    // Keeps the newest `n` records, or adds empty ones behind the oldest.
    void resize(size_t n);
    void pop_front() { erase(0); }
    // Drops the record `i` places behind the newest.
    void erase(size_t i);
    void clear();
    // Moves the newest record's own lines into the room; their block serves the next record.
    void close();
    // An empty list for a new record: the block of the last record closed or dropped.
    UndoLines freshlines();
    // A box for a remove line, to be filled whole: one of a dropped record's, or a new one.
    std::shared_ptr<UndoRemove> removebox();

  private:
    // Gives back the room of a record about to be dropped.
    void release(UndoRecord& rec);
    // Keeps the remove boxes of lines about to be dropped that no other line shares.
    void keepboxes(UndoLine* first, size_t n);

    std::vector<UndoRecord> records_;           // oldest first
    std::vector<std::vector<UndoLine>> blocks_; // each filled within its capacity, oldest first
    std::vector<UndoLine> spareblock_;          // the last block emptied, for the next one needed
    std::vector<UndoLine> sparelines_;          // the last open record's block, emptied
    // Boxes of dropped remove lines, held by nothing else: a turn that removes many units
    // after an undo fills them again instead of asking the heap.
    std::vector<std::shared_ptr<UndoRemove>> spareremoves_;
};

struct UndoState {
    UndoJournal undobuffer;
    bool doundo = true;
    bool updateundo = true;
    bool logevents = true;
};
extern UndoState g_undo;

// Keeps the open record when the turn changed something worth keeping (and recording is
// on), drops it otherwise, then opens a fresh record stamped with the last key, the fixed
// seed and the WORD and 3D snapshots.
void newundo();
// Gives a unit made to stand for a removed one the slots its "remove" line kept: cell (x, y),
// facing, game id, the level icon slots and colours, and the flag of units made in play.
void fillfromremove(ObjectRecord& unit, const UndoRemove& line, int x, int y);
// Puts a copy of the line in front of the open record's lines (nothing when recording is off)
// and, while logging is on, reports it to the play log as a "change" event.
void addundo(const UndoLine& line);
// The same for a line made for the call: it moves into the record instead of being copied.
void addundo(UndoLine&& line);
// Reverts the last kept turn and removes its record; 1 when there was one to revert. The
// rules are not rebuilt here: updatecode tells the caller whether they must be.
int undo();
// Switches recording on or off; no state leaves it as it is.
void undostate(std::optional<bool> state = {});

} // namespace rg
