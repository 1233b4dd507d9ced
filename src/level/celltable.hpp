// The unit map's tables by tile id, and the name counts of one cell.
#pragma once

#include "level/orderedlist.hpp"
#include "level/undo.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// A value per cell of the room, found by the tile id's place in a block instead of through a
// hash bucket and a node: neighbouring cells lie side by side. It reads as a map from tile id
// to value: a cell is present from its first operator[] until it is erased or the table is
// cleared, and a walk meets the present cells by ascending tile id. Cells are made 64 at a
// time in blocks that never move, so a reference to a value stays good while other cells are
// added, as a map node's would. A value leaving the table is emptied but keeps its room, so a
// cell units keep stepping on and off costs no allocation.
template <typename V> class CellTable {
  public:
    struct Entry {
        const int first; // the tile id
        V second;
    };
    using key_type = int;
    using mapped_type = V;
    using value_type = Entry;
    using size_type = size_t;

    template <bool Const> class Iter {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using Table = std::conditional_t<Const, const CellTable, CellTable>;
        using reference = std::conditional_t<Const, const Entry&, Entry&>;
        using pointer = std::conditional_t<Const, const Entry*, Entry*>;

        Iter() = default;
        Iter(Table* t, pointer e) : t_(t), e_(e) {}
        // A walk that only reads may start from a writable position.
        template <bool C = Const>
        requires C Iter(const Iter<false>& o) : t_(o.table()), e_(o.entry()) {}
        Table* table() const { return t_; }
        pointer entry() const { return e_; }
        reference operator*() const { return *e_; }
        pointer operator->() const { return e_; }
        Iter& operator++() {
            e_ = t_->nextafter(static_cast<long>(e_->first));
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iter& o) const { return e_ == o.e_; }

      private:
        Table* t_ = nullptr;
        pointer e_ = nullptr; // null at the end
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    iterator begin() { return {this, nextafter(lowest() - 1)}; }
    iterator end() { return {this, nullptr}; }
    const_iterator begin() const { return {this, nextafter(lowest() - 1)}; }
    const_iterator end() const { return {this, nullptr}; }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t count(int tid) const { return presentat(tid) ? 1 : 0; }

    iterator find(int tid) { return {this, presentat(tid)}; }
    const_iterator find(int tid) const { return {this, presentat(tid)}; }
    V& at(int tid) {
        if (Entry* e = presentat(tid)) return e->second;
        throw std::out_of_range("CellTable::at");
    }
    const V& at(int tid) const {
        if (const Entry* e = presentat(tid)) return e->second;
        throw std::out_of_range("CellTable::at");
    }
    V& operator[](int tid) {
        // A present cell, the common case, is found inline; a new one goes out of line.
        if (Entry* e = presentat(tid)) return e->second;
        return add(tid);
    }

    void erase(iterator it) { leave(*it); }
    size_t erase(int tid) {
        Entry* e = presentat(tid);
        if (e) leave(*e);
        return e ? 1 : 0;
    }
    void clear() {
        for (auto* blocks : {&ahead_, &behind_})
            for (std::unique_ptr<Block>& b : *blocks)
                if (b)
                    for (size_t k = 0; k < WIDTH; ++k)
                        if (b->present[k]) {
                            b->present[k] = 0;
                            b->entries[k].second.clear();
                        }
        size_ = 0;
    }

  private:
    [[gnu::noinline]] V& add(int tid) {
        auto [block, k] = place(tid);
        std::unique_ptr<Block>& b = (tid >= 0 ? ahead_ : behind_)[block];
        if (!b) b = makeblock(tid >= 0, block);
        if (!b->present[k]) {
            b->present[k] = 1;
            ++size_;
        }
        return b->entries[k].second;
    }

    static constexpr size_t WIDTH = 64;
    struct Block {
        std::array<unsigned char, WIDTH> present{};
        std::vector<Entry> entries; // WIDTH of them, made at once and never moved
    };
    // Tile ids from 0 up fill `ahead_`; a unit off the room's top or left edge has a negative
    // id, kept in `behind_` (-1 first).
    std::vector<std::unique_ptr<Block>> ahead_, behind_;
    size_t size_ = 0;

    // The block and the place in it of a tile id; the block list is made long enough.
    std::pair<size_t, size_t> place(int tid) {
        const size_t u = tid >= 0 ? static_cast<size_t>(tid) : static_cast<size_t>(-(tid + 1));
        auto& blocks = tid >= 0 ? ahead_ : behind_;
        if (u / WIDTH >= blocks.size()) blocks.resize(u / WIDTH + 1);
        return {u / WIDTH, u % WIDTH};
    }
    static std::unique_ptr<Block> makeblock(bool ahead, size_t block) {
        auto b = std::make_unique<Block>();
        b->entries.reserve(WIDTH);
        // Each entry is made in its place: no value is made and then moved in.
        for (size_t k = 0; k < WIDTH; ++k) {
            const long u = static_cast<long>(block * WIDTH + k);
            b->entries.emplace_back(static_cast<int>(ahead ? u : -u - 1));
        }
        return b;
    }
    Entry* presentat(int tid) const {
        const size_t u = tid >= 0 ? static_cast<size_t>(tid) : static_cast<size_t>(-(tid + 1));
        const auto& blocks = tid >= 0 ? ahead_ : behind_;
        if (u / WIDTH >= blocks.size()) return nullptr;
        Block* b = blocks[u / WIDTH].get();
        if (!b || !b->present[u % WIDTH]) return nullptr;
        return &b->entries[u % WIDTH];
    }
    void leave(Entry& e) {
        const int tid = e.first;
        const size_t u = tid >= 0 ? static_cast<size_t>(tid) : static_cast<size_t>(-(tid + 1));
        (tid >= 0 ? ahead_ : behind_)[u / WIDTH]->present[u % WIDTH] = 0;
        e.second.clear();
        --size_;
    }
    long lowest() const { return -static_cast<long>(behind_.size() * WIDTH); }
    long highest() const { return static_cast<long>(ahead_.size() * WIDTH) - 1; }
    // The first present cell after the tile id; null when none. Only walks use it.
    Entry* nextafter(long tid) const {
        for (long t = tid + 1; t <= highest(); ++t)
            if (Entry* e = presentat(static_cast<int>(t))) return e;
        return nullptr;
    }
};

// The units of each name on one cell. A cell holds a few names at most, so they are kept in
// one list and compared in turn, by word id: an entry is eight bytes and a unit that holds
// its name's id finds it by comparing integers. A name given as text is compared as text, so
// a look-up never adds to the word pool. It reads as a map from name to count, but in no
// order of names (a walk of it, or a copy as a std::map, is for tests and listings). A name
// that leaves leaves its entry's room behind for the next name: no allocation while units
// step about.
class NameCounts {
  public:
    using value_type = std::pair<UndoName, int>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    iterator begin() { return entries_.data(); }
    iterator end() { return entries_.data() + entries_.size(); }
    const_iterator begin() const { return entries_.data(); }
    const_iterator end() const { return entries_.data() + entries_.size(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.size() == 0; }
    void clear() { entries_.clear(); }

    iterator find(std::uint32_t word) {
        for (iterator e = begin(); e != end(); ++e)
            if (e->first.word() == word) return e;
        return end();
    }
    iterator find(const std::string& name) {
        for (iterator e = begin(); e != end(); ++e)
            if (e->first.str() == name) return e;
        return end();
    }
    const_iterator find(std::uint32_t word) const {
        return const_cast<NameCounts*>(this)->find(word);
    }
    const_iterator find(const std::string& name) const {
        return const_cast<NameCounts*>(this)->find(name);
    }
    size_t count(std::uint32_t word) const { return find(word) != end() ? 1 : 0; }
    size_t count(const std::string& name) const { return find(name) != end() ? 1 : 0; }
    // The count of the name, a new entry at 0 when it has none.
    int& operator[](std::uint32_t word) {
        if (iterator e = find(word); e != end()) return e->second;
        return add(UndoName::ofword(word));
    }
    int& operator[](const std::string& name) {
        if (iterator e = find(name); e != end()) return e->second;
        return add(UndoName(name));
    }
    void erase(iterator it) {
        iterator last = end() - 1;
        if (it != last) *it = *last;
        entries_.pop_back();
    }
    size_t erase(std::uint32_t word) { return eraseat(find(word)); }
    size_t erase(const std::string& name) { return eraseat(find(name)); }

    operator std::map<std::string, int>() const {
        return std::map<std::string, int>(begin(), end());
    }

  private:
    int& add(UndoName name) {
        value_type& e = entries_.append();
        e = {name, 0};
        return e.second;
    }
    size_t eraseat(iterator e) {
        if (e == end()) return 0;
        erase(e);
        return 1;
    }

    // A cell rarely holds more than two names: they are kept within the cell's own entry.
    InlineVector<value_type, 2> entries_;
};

} // namespace rg
