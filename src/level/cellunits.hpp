// The units of one cell of the unit map.
#pragma once

#include "host/object.hpp"
#include "level/orderedlist.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace rg {

// The units of a cell in the order they entered it. Almost every cell holds a unit or two:
// up to HERE of them are kept in the cell's own entry, found by a short scan, and a removal
// moves the later ones down so the order holds. A cell that outgrows that (a stack of many
// units) moves its units, in order, into an OrderedList on the heap, which finds and removes
// in constant time, and keeps it, and its room, for the cell's life.
class CellUnits {
  public:
    static constexpr std::uint32_t HERE = 5;
    using List = OrderedList<ObjectId>;

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ObjectId;
        using difference_type = std::ptrdiff_t;
        using pointer = const ObjectId*;
        using reference = const ObjectId&;

        const_iterator() = default;
        explicit const_iterator(const ObjectId* at) : at_(at) {}
        explicit const_iterator(List::const_iterator it) : it_(it), big_(true) {}
        reference operator*() const { return big_ ? *it_ : *at_; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (big_)
                ++it_;
            else
                ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const {
            return big_ ? it_ == o.it_ : at_ == o.at_;
        }

      private:
        const ObjectId* at_ = nullptr; // a place of here_
        List::const_iterator it_;      // or of the list on the heap
        bool big_ = false;
    };
    using iterator = const_iterator;
    using value_type = ObjectId;
    using size_type = size_t;

    CellUnits() = default;
    CellUnits(const CellUnits& o) { *this = o; }
    CellUnits& operator=(const CellUnits& o) {
        if (this == &o) return *this;
        here_ = o.here_;
        n_ = o.n_;
        if (o.big_)
            big_ = std::make_unique<List>(*o.big_);
        else if (big_)
            big_->clear();
        return *this;
    }
    CellUnits(CellUnits&& o) noexcept { *this = std::move(o); }
    CellUnits& operator=(CellUnits&& o) noexcept {
        if (this == &o) return *this;
        here_ = o.here_;
        n_ = std::exchange(o.n_, 0);
        big_ = std::move(o.big_);
        return *this;
    }
    CellUnits(std::initializer_list<ObjectId> ids) { *this = ids; }
    CellUnits& operator=(std::initializer_list<ObjectId> ids) {
        clear();
        for (ObjectId id : ids)
            push_back(id);
        return *this;
    }

    const_iterator begin() const {
        return big_ ? const_iterator(big_->begin()) : const_iterator(here_.data());
    }
    const_iterator end() const {
        return big_ ? const_iterator(big_->end()) : const_iterator(here_.data() + n_);
    }
    size_t size() const { return big_ ? big_->size() : n_; }
    bool empty() const { return size() == 0; }

    bool contains(ObjectId id) const {
        if (big_) return big_->contains(id);
        for (std::uint32_t i = 0; i < n_; ++i)
            if (here_[i] == id) return true;
        return false;
    }
    void push_back(ObjectId id) {
        // The common case inline; a cell that is or becomes a stack goes out of line.
        if (!big_ && n_ < HERE)
            here_[n_++] = id;
        else
            pushbig(id);
    }
    // Removes the first occurrence; false when there is none.
    bool erase(ObjectId id) {
        if (big_) return big_->erase(id);
        for (std::uint32_t i = 0; i < n_; ++i)
            if (here_[i] == id) {
                for (std::uint32_t j = i + 1; j < n_; ++j)
                    here_[j - 1] = here_[j];
                --n_;
                return true;
            }
        return false;
    }
    void eraseall(ObjectId id) {
        while (erase(id)) {
        }
    }
    // Emptied, a cell that moved to the heap keeps its list there.
    void clear() {
        n_ = 0;
        if (big_) big_->clear();
    }

    // Calls f on each unit in order, for a walk that neither adds nor removes units.
    template <typename F> void eachof(F&& f) const {
        if (big_) {
            big_->eachof(f);
            return;
        }
        for (std::uint32_t i = 0; i < n_; ++i)
            f(here_[i]);
    }

    operator std::vector<ObjectId>() const { return std::vector<ObjectId>(begin(), end()); }
    friend bool operator==(const CellUnits& a, const CellUnits& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const CellUnits& a, const std::vector<ObjectId>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

  private:
    [[gnu::noinline]] void pushbig(ObjectId id) {
        if (!big_) {
            big_ = std::make_unique<List>();
            for (std::uint32_t i = 0; i < n_; ++i)
                big_->push_back(here_[i]);
            n_ = 0;
        }
        big_->push_back(id);
    }

    std::array<ObjectId, HERE> here_{};
    std::uint32_t n_ = 0;       // the units in here_ while there is no list on the heap
    std::unique_ptr<List> big_; // once made, it holds all the cell's units
};

} // namespace rg
