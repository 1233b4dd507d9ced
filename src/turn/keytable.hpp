// A table from 64-bit keys to small values that keeps its storage when it is cleared. The
// movement fills its memo and chain marks anew for every sweep and every chain: kept buckets
// spare it an allocation for each entry, and clearing costs what was filled, not the buckets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rg {

template <typename V> class KeyTable {
  public:
    // The value of the key, made with V() when the key is new. A value stays where it is while
    // others are added, until the table is cleared.
    V& operator[](std::uint64_t key) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        Slot& s = slots_[place(key)];
        if (!s.full) {
            s.full = true;
            s.key = key;
            s.value = static_cast<std::uint32_t>(count_);
            used_[count_++] = static_cast<std::uint32_t>(&s - slots_.data());
            if (made_ < count_)
                made();
            else
                at(s.value) = V();
        }
        return at(s.value);
    }
    // The value of the key, nullptr when it is not in the table.
    V* find(std::uint64_t key) {
        if (slots_.empty()) return nullptr;
        const Slot& s = slots_[place(key)];
        return s.full ? &at(s.value) : nullptr;
    }
    size_t count(std::uint64_t key) { return find(key) ? 1 : 0; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        for (size_t i = 0; i < count_; ++i)
            slots_[used_[i]].full = false;
        count_ = 0;
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0; // its place among the values
        bool full = false;
    };
    // The values live in blocks that never move, so a value keeps its place as more are made.
    static constexpr size_t BLOCK = 64;

    V& at(size_t i) { return blocks_[i / BLOCK][i % BLOCK]; }
    // Makes the next value: a block holds BLOCK of them, made with V() when the block is.
    void made() {
        if (made_ % BLOCK == 0) blocks_.push_back(std::make_unique<V[]>(BLOCK));
        ++made_;
    }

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
        // The table holds at most half its slots, so the list of full ones has room for all.
        used_.assign(slots_.size() / 2, 0);
        count_ = 0;
        for (const Slot& s : old)
            if (s.full) {
                Slot& n = slots_[place(s.key)];
                n = s;
                used_[count_++] = static_cast<std::uint32_t>(&n - slots_.data());
            }
    }

    std::vector<Slot> slots_;         // a power of two, at most half full
    std::vector<std::uint32_t> used_; // the full slots, in the order their keys came
    size_t count_ = 0;                // how many of used_ are in use
    std::vector<std::unique_ptr<V[]>> blocks_; // the values by order of arrival, kept when cleared
    size_t made_ = 0;                          // the values made so far
};

} // namespace rg
