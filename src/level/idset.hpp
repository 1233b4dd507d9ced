// A set of ints filled and emptied turn after turn: an open-addressed table answers whether a
// key is in it, and a list of its keys lets clear() reset only the slots in use. Both keep
// their room, so a turn that removes units allocates nothing once the set has grown to them,
// and a wipe of thousands of units costs no node per unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rg {

class IdSet {
  public:
    size_t count(int key) const {
        if (slots_.empty()) return 0;
        for (size_t at = home(key);; at = (at + 1) & mask()) {
            if (slots_[at] == EMPTY) return 0;
            if (slots_[at] == key) return 1;
        }
    }

    // True when the key was not in the set before.
    bool insert(int key) {
        // At most half full, so a probe ends soon at an empty slot.
        if ((keys_.size() + 1) * 2 > slots_.size()) grow();
        size_t at = home(key);
        for (; slots_[at] != EMPTY; at = (at + 1) & mask())
            if (slots_[at] == key) return false;
        slots_[at] = key;
        keys_.push_back(key);
        return true;
    }

    void clear() {
        for (int key : keys_)
            slots_[slotof(key)] = EMPTY;
        keys_.clear();
    }

    size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

  private:
    // No int is this value, so it marks a free slot whatever keys the set holds.
    static constexpr int64_t EMPTY = INT64_MIN;

    size_t mask() const { return slots_.size() - 1; }
    // Ids come in runs of consecutive numbers: a multiplicative hash spreads them.
    size_t home(int key) const {
        return static_cast<size_t>((static_cast<uint32_t>(key) * 0x9E3779B1u) >> shift_);
    }
    size_t slotof(int key) const {
        size_t at = home(key);
        while (slots_[at] != key)
            at = (at + 1) & mask();
        return at;
    }

    void grow() {
        const size_t room = slots_.empty() ? 64 : slots_.size() * 2;
        int bits = 0;
        while ((size_t{1} << bits) < room)
            ++bits;
        shift_ = 32 - bits;
        slots_.assign(room, EMPTY);
        for (int key : keys_) {
            size_t at = home(key);
            while (slots_[at] != EMPTY)
                at = (at + 1) & mask();
            slots_[at] = key;
        }
    }

    std::vector<int64_t> slots_; // a power of two in size, or empty
    std::vector<int> keys_;      // in the order they came in
    int shift_ = 32;
};

} // namespace rg
