// A list that keeps the order in which elements were added and still finds and removes an
// element in constant time: the unit lists and the cells of the unit map, which may hold a
// great many units, are walked in registration order by the game.
#pragma once

#include "level/flatindex.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace rg {

template <typename T> class OrderedList {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const OrderedList* list, size_t i) : list_(list), i_(i) { skip(); }
        reference operator*() const { return list_->items_[i_]; }
        pointer operator->() const { return &list_->items_[i_]; }
        const_iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

      private:
        void skip() {
            while (i_ < list_->items_.size() && !list_->live_[i_])
                ++i_;
        }
        const OrderedList* list_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = size_t;

    OrderedList() = default;
    OrderedList(std::initializer_list<T> items) {
        for (const T& v : items)
            push_back(v);
    }
    explicit OrderedList(const std::vector<T>& items) {
        for (const T& v : items)
            push_back(v);
    }
    OrderedList& operator=(std::initializer_list<T> items) {
        clear();
        for (const T& v : items)
            push_back(v);
        return *this;
    }

    const_iterator begin() const {
        // Everything before head_ has been removed.
        while (head_ < items_.size() && !live_[head_])
            ++head_;
        return const_iterator(this, head_);
    }
    const_iterator end() const { return const_iterator(this, items_.size()); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const T& front() const { return *begin(); }
    const T& back() const {
        size_t i = items_.size();
        while (i > 0 && !live_[i - 1])
            --i;
        return items_[i - 1];
    }
    // The i-th element in order; constant time while nothing was removed since the last
    // compaction.
    const T& operator[](size_t i) const {
        if (count_ != items_.size()) compact();
        return items_[i];
    }
    const T& at(size_t i) const {
        assert(i < count_);
        return (*this)[i];
    }
    void assign(size_t n, const T& v) {
        clear();
        for (size_t i = 0; i < n; ++i)
            push_back(v);
    }
    void reserve(size_t n) {
        items_.reserve(n);
        live_.reserve(n);
    }
    void clear() {
        items_.clear();
        live_.clear();
        index_.clear();
        repeats_.clear();
        count_ = 0;
        head_ = 0;
        indexed_ = false;
    }

    void push_back(const T& v) {
        // A short list's places, removed ones included, never pass SMALL before they are
        // compacted: room for them all at once, so a cell units step on and off never grows.
        if (items_.capacity() == 0) reserve(SMALL);
        if (!indexed_ && items_.size() >= SMALL) {
            // A cell units keep stepping on and off fills with removed places: dropping them
            // keeps a list of a few units searched, not indexed at an allocation per change.
            if (count_ < items_.size()) compact();
            if (items_.size() >= SMALL) buildindex();
        }
        if (indexed_ && !index(v, items_.size())) ++repeats_[v];
        items_.push_back(v);
        live_.push_back(1);
        ++count_;
    }
    bool contains(const T& v) const { return find(v) != NONE; }
    // Removes the first occurrence; false when there is none.
    bool erase(const T& v) {
        const size_t i = find(v);
        if (i == NONE) return false;
        live_[i] = 0;
        --count_;
        if (indexed_) {
            auto r = repeats_.find(v);
            if (r == repeats_.end()) {
                index_.erase(v);
            } else {
                // Only an element listed twice is looked for again further on.
                const size_t next = scan(v, i + 1);
                if (next == NONE)
                    index_.erase(v);
                else
                    index_.move(v, next);
                if (--r->second == 0) repeats_.erase(r);
            }
        }
        if (items_.size() > SMALL && items_.size() - count_ > count_) compact();
        return true;
    }
    // Removes every occurrence.
    void eraseall(const T& v) {
        while (erase(v)) {
        }
    }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
    friend bool operator==(const OrderedList& a, const OrderedList& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const OrderedList& a, const std::vector<T>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

  private:
    static constexpr size_t NONE = static_cast<size_t>(-1);
    // Short lists (most cells of the map) are searched instead of indexed.
    static constexpr size_t SMALL = 16;

    size_t scan(const T& v, size_t from) const {
        for (size_t i = from; i < items_.size(); ++i)
            if (live_[i] && items_[i] == v) return i;
        return NONE;
    }
    size_t find(const T& v) const {
        if (!indexed_) return scan(v, head_);
        return index_.find(v);
    }
    // Files v at position i unless it is indexed already; false then.
    bool index(const T& v, size_t i) const { return index_.insert(v, i); }
    void buildindex() const {
        index_.clear();
        repeats_.clear();
        for (size_t i = 0; i < items_.size(); ++i)
            if (live_[i] && !index(items_[i], i)) ++repeats_[items_[i]];
        indexed_ = true;
    }
    // Drops the removed elements, keeping the order.
    void compact() const {
        size_t out = 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (live_[i]) {
                items_[out] = items_[i];
                live_[out] = 1;
                ++out;
            }
        items_.resize(out);
        live_.resize(out);
        head_ = 0;
        if (!indexed_) return;
        if (out < SMALL / 2) {
            index_.clear();
            repeats_.clear();
            indexed_ = false;
        } else {
            buildindex();
        }
    }

    // Compaction is invisible from outside, so the const lookups may do it. What a look at a
    // short list reads comes first, within one cache line: a cell of the unit map is found
    // and searched without touching the index's fields.
    mutable std::vector<T> items_;
    mutable std::vector<unsigned char> live_;
    mutable size_t head_ = 0;
    size_t count_ = 0;
    mutable bool indexed_ = false;
    mutable FlatIndex<T> index_;                    // first live position of each element
    mutable std::unordered_map<T, size_t> repeats_; // occurrences beyond the first, when any
};

} // namespace rg
