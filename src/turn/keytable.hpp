// A table from 64-bit keys to small values that keeps its storage when it is cleared. The
// movement fills its memo and chain marks anew for every sweep and every chain: kept buckets
// spare it an allocation for each entry, and clearing costs what was filled, not the buckets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace rg {

template <typename V> class KeyTable {
  public:
    // The value of the key, made with V() when the key is new. A value stays where it is while
    // others are added, until the table is cleared.
    V& operator[](std::uint64_t key) {
        if ((used_.size() + 1) * 2 > slots_.size()) grow();
        Slot& s = slots_[place(key)];
        if (!s.full) {
            s.full = true;
            s.key = key;
            s.value = static_cast<std::uint32_t>(used_.size());
            used_.push_back(static_cast<std::uint32_t>(&s - slots_.data()));
            if (values_.size() < used_.size())
                values_.emplace_back();
            else
                values_[s.value] = V();
        }
        return values_[s.value];
    }
    // The value of the key, nullptr when it is not in the table.
    V* find(std::uint64_t key) {
        if (slots_.empty()) return nullptr;
        const Slot& s = slots_[place(key)];
        return s.full ? &values_[s.value] : nullptr;
    }
    size_t count(std::uint64_t key) { return find(key) ? 1 : 0; }
    size_t size() const { return used_.size(); }
    bool empty() const { return used_.empty(); }
    void clear() {
        for (std::uint32_t i : used_)
            slots_[i].full = false;
        used_.clear();
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0; // its place in values_
        bool full = false;
    };

    static size_t hash(std::uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<size_t>(key);
    }
    // The slot holding the key, or the free slot where it would go.
    size_t place(std::uint64_t key) const {
        const size_t mask = slots_.size() - 1;
        size_t i = hash(key) & mask;
        while (slots_[i].full && slots_[i].key != key)
            i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        used_.clear();
        for (const Slot& s : old)
            if (s.full) {
                Slot& n = slots_[place(s.key)];
                n = s;
                used_.push_back(static_cast<std::uint32_t>(&n - slots_.data()));
            }
    }

    std::vector<Slot> slots_;         // a power of two, at most half full
    std::vector<std::uint32_t> used_; // the full slots, in the order their keys came
    std::deque<V> values_;            // by order of arrival; kept, and made afresh, when cleared
};

} // namespace rg
