// A table from distinct keys to positions, kept in one block: a look-up reads one or two
// neighbouring slots instead of a bucket and a node elsewhere on the heap, and adding or
// removing a key allocates nothing until the table must grow. The unit registry and lists
// of thousands of units ask it once per unit that comes or goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rg {

template <typename T> class FlatIndex {
  public:
    static constexpr size_t NONE = static_cast<size_t>(-1);

    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    // Empties the table, keeping its room.
    void clear() {
        for (Slot& s : slots_)
            s.pos = EMPTY;
        live_ = used_ = 0;
    }
    // The position of the key; NONE when it is not in the table.
    size_t find(const T& key) const {
        const Slot* s = slotof(key);
        return s ? s->pos : NONE;
    }
    // Files the key at the position; false (and nothing changed) when it is filed already.
    bool insert(const T& key, size_t pos) {
        if ((used_ + 1) * 2 > slots_.size()) {
            if (slotof(key)) return false;
            rehash();
        }
        // One probe both tells the key is not filed and finds its slot: the first erased one
        // on the way, else the empty one that ends it.
        const size_t mask = slots_.size() - 1;
        Slot* room = nullptr;
        for (size_t i = start(key);; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.pos == EMPTY) {
                if (!room) {
                    room = &s;
                    ++used_;
                }
                break;
            }
            if (s.pos == ERASED) {
                if (!room) room = &s;
            } else if (s.key == key) {
                return false;
            }
        }
        room->key = key;
        room->pos = pos;
        ++live_;
        return true;
    }
    // Moves a filed key to another position; the key must be in the table.
    void move(const T& key, size_t pos) { slotof(key)->pos = pos; }
    // Takes the key out; its position, or NONE when it was not in the table. One probe both
    // finds and erases.
    size_t erase(const T& key) {
        Slot* s = slotof(key);
        if (!s) return NONE;
        const size_t pos = s->pos;
        s->pos = ERASED;
        --live_;
        return pos;
    }

  private:
    // Positions never reach these: a list holds far fewer elements.
    static constexpr size_t EMPTY = static_cast<size_t>(-1);
    static constexpr size_t ERASED = static_cast<size_t>(-2);
    struct Slot {
        T key{};
        size_t pos = EMPTY;
    };

    size_t start(const T& key) const {
        // Ids and addresses differ in their low bits by steady strides: mixed before masking.
        std::uint64_t h = std::hash<T>{}(key);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<size_t>(h) & (slots_.size() - 1);
    }
    const Slot* slotof(const T& key) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = start(key);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.pos == EMPTY) return nullptr;
            if (s.pos != ERASED && s.key == key) return &s;
        }
    }
    Slot* slotof(const T& key) { return const_cast<Slot*>(std::as_const(*this).slotof(key)); }
    // Twice the room when the live keys fill a quarter of it, else the same room without the
    // erased marks; at least a quarter of the slots stay empty, so every probe ends.
    void rehash() {
        size_t room = slots_.empty() ? 16 : slots_.size();
        if ((live_ + 1) * 4 > room) room *= 2;
        spare_.swap(slots_);
        slots_.assign(room, Slot{});
        live_ = used_ = 0;
        for (const Slot& s : spare_)
            if (s.pos != EMPTY && s.pos != ERASED) insert(s.key, s.pos);
    }

    std::vector<Slot> slots_; // a power of two in size, or empty
    // The block of the last rehash, filled afresh by the next: a table that keeps losing and
    // gaining keys is rehashed without an allocation.
    std::vector<Slot> spare_;
    size_t live_ = 0; // keys filed
    size_t used_ = 0; // slots not empty: keys filed and erased marks
};

} // namespace rg
