// A list that keeps the order in which elements were added and still finds and removes an
// element in constant time: the unit lists and the cells of the unit map, which may hold a
// great many units, are walked in registration order by the game.
#pragma once

#include "level/flatindex.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rg {

// A growing array whose first N places live inside it: a short list (most cells of the unit
// map) is read from the same cache lines as its owner and costs no allocation. Past N it moves
// to the heap and keeps that room. Places beyond the size keep whatever was in them.
template <typename T, size_t N> class InlineVector {
  public:
    InlineVector() = default;
    InlineVector(const InlineVector& o) { *this = o; }
    InlineVector& operator=(const InlineVector& o) {
        if (this == &o) return *this;
        size_ = 0;
        reserve(o.size_);
        std::copy(o.ptr_, o.ptr_ + o.size_, ptr_);
        size_ = o.size_;
        return *this;
    }
    InlineVector(InlineVector&& o) noexcept { *this = std::move(o); }
    InlineVector& operator=(InlineVector&& o) noexcept {
        if (this == &o) return *this;
        release();
        if (o.onheap()) {
            ptr_ = std::exchange(o.ptr_, o.here_.data());
            cap_ = std::exchange(o.cap_, static_cast<std::uint32_t>(N));
        } else {
            std::move(o.ptr_, o.ptr_ + o.size_, here_.data());
        }
        size_ = std::exchange(o.size_, 0);
        return *this;
    }
    ~InlineVector() { release(); }

    T* data() { return ptr_; }
    const T* data() const { return ptr_; }
    size_t size() const { return size_; }
    size_t capacity() const { return cap_; }
    T& operator[](size_t i) { return ptr_[i]; }
    const T& operator[](size_t i) const { return ptr_[i]; }
    void clear() { size_ = 0; }
    void reserve(size_t n) {
        if (n <= cap_) return;
        T* bigger = new T[n]();
        std::move(ptr_, ptr_ + size_, bigger);
        release();
        ptr_ = bigger;
        cap_ = static_cast<std::uint32_t>(n);
    }
    // The next place, as it was left; the caller fills it.
    T& append() {
        if (size_ == cap_) reserve(size_t{cap_} * 2);
        return ptr_[size_++];
    }
    void push_back(const T& v) { append() = v; }
    void pop_back() { --size_; }
    // Drops the places from n on; n is at most the size.
    void shrink(size_t n) { size_ = static_cast<std::uint32_t>(n); }

  private:
    // The room is on the heap exactly when it outgrew here_.
    bool onheap() const { return cap_ > N; }
    void release() {
        if (onheap()) delete[] ptr_;
        ptr_ = here_.data();
        cap_ = static_cast<std::uint32_t>(N);
    }

    std::array<T, N> here_{};
    T* ptr_ = here_.data(); // here_ or the heap: one load finds the places either way
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = static_cast<std::uint32_t>(N);
};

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
    OrderedList(const OrderedList& o) { *this = o; }
    OrderedList& operator=(const OrderedList& o) {
        if (this == &o) return *this;
        items_ = o.items_;
        live_ = o.live_;
        head_ = o.head_;
        base_ = o.base_;
        count_ = o.count_;
        indexed_ = o.indexed_;
        if (o.index_) {
            index_ = std::make_unique<Index>(*o.index_);
        } else if (index_) {
            index_->positions.clear();
            index_->repeats.clear();
        }
        return *this;
    }
    OrderedList(OrderedList&& o) noexcept { *this = std::move(o); }
    OrderedList& operator=(OrderedList&& o) noexcept {
        if (this == &o) return *this;
        items_ = std::move(o.items_);
        live_ = std::move(o.live_);
        index_ = std::move(o.index_);
        head_ = std::exchange(o.head_, 0);
        base_ = std::exchange(o.base_, 0);
        count_ = std::exchange(o.count_, 0);
        indexed_ = std::exchange(o.indexed_, false);
        return *this;
    }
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
        if (index_) {
            index_->positions.clear();
            index_->repeats.clear();
        }
        count_ = 0;
        head_ = 0;
        base_ = 0;
        indexed_ = false;
    }

    void push_back(const T& v) {
        // A short list's places, removed ones included, are compacted before they outgrow the
        // list's own room: a cell units step on and off stays in it and never allocates.
        if (!indexed_ && items_.size() == items_.capacity() && count_ < items_.size()) compact();
        if (!indexed_ && items_.size() >= SMALL) {
            // A cell units keep stepping on and off fills with removed places: dropping them
            // keeps a list of a few units searched, not indexed at an allocation per change.
            if (count_ < items_.size()) compact();
            if (items_.size() >= SMALL) buildindex();
        }
        if (indexed_ && !index(v, items_.size())) ++index_->repeats[v];
        items_.push_back(v);
        live_.push_back(1);
        ++count_;
    }
    bool contains(const T& v) const { return find(v) != NONE; }
    // Removes the first occurrence; false when there is none.
    bool erase(const T& v) {
        // An element listed once, as almost every unit is, is found and unfiled in one probe.
        const bool once = indexed_ && index_->repeats.empty();
        const size_t i = once ? unfile(v) : find(v);
        if (i == NONE) return false;
        live_[i] = 0;
        --count_;
        if (indexed_ && !once) {
            auto& repeats = index_->repeats;
            auto r = repeats.find(v);
            if (r == repeats.end()) {
                index_->positions.erase(v);
            } else {
                // Only an element listed twice is looked for again further on.
                const size_t next = scan(v, i + 1);
                if (next == NONE)
                    index_->positions.erase(v);
                else
                    index_->positions.move(v, base_ + next);
                if (--r->second == 0) repeats.erase(r);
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

    // Calls f on each element in order, for a walk that neither adds nor removes elements:
    // the places are read straight from the list's room, without an iterator's checks.
    template <typename F> void eachof(F&& f) const {
        const T* items = items_.data();
        const unsigned char* live = live_.data();
        for (size_t i = head_, n = items_.size(); i < n; ++i)
            if (live[i]) f(items[i]);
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
        const size_t at = index_->positions.find(v);
        return at == NONE ? NONE : at - base_;
    }
    // Takes v out of the index; the place it was filed at, or NONE.
    size_t unfile(const T& v) {
        const size_t at = index_->positions.erase(v);
        return at == NONE ? NONE : at - base_;
    }
    // Files v at position i unless it is indexed already; false then.
    bool index(const T& v, size_t i) const { return index_->positions.insert(v, base_ + i); }
    void buildindex() const {
        if (!index_) index_ = std::make_unique<Index>();
        index_->positions.clear();
        index_->repeats.clear();
        base_ = 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (live_[i] && !index(items_[i], i)) ++index_->repeats[items_[i]];
        indexed_ = true;
    }
    // Drops the removed elements, keeping the order.
    void compact() const {
        // A list used as a queue (a unit list whose units convert in turn: the oldest go, the
        // new come at the end) has its removed places at its two ends. Its live run is moved
        // to the front as it is, and the index, which files positions counted from base_,
        // stays right once base_ moves on by the places dropped in front.
        size_t first = head_, last = items_.size();
        while (first < last && !live_[first])
            ++first;
        while (last > first && !live_[last - 1])
            --last;
        if (last - first == count_ && (!indexed_ || count_ >= SMALL / 2)) {
            std::move(items_.data() + first, items_.data() + last, items_.data());
            std::fill(live_.data(), live_.data() + count_, static_cast<unsigned char>(1));
            items_.shrink(count_);
            live_.shrink(count_);
            head_ = 0;
            base_ += first;
            return;
        }
        size_t out = 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (live_[i]) {
                items_[out] = items_[i];
                live_[out] = 1;
                ++out;
            }
        items_.shrink(out);
        live_.shrink(out);
        head_ = 0;
        if (!indexed_) return;
        if (out < SMALL / 2) {
            index_->positions.clear();
            index_->repeats.clear();
            indexed_ = false;
        } else {
            buildindex();
        }
    }

    // A long list's look-ups; made when a list first grows long and kept for its life.
    struct Index {
        FlatIndex<T> positions;                // first live position of each element
        std::unordered_map<T, size_t> repeats; // occurrences beyond the first, when any
    };
    // A short list keeps its first places within itself, so a look at a cell of the unit map
    // reads the cell and its units from neighbouring lines and allocates nothing.
    static constexpr size_t HERE = 8;

    // Compaction is invisible from outside, so the const lookups may do it.
    mutable InlineVector<T, HERE> items_;
    mutable InlineVector<unsigned char, HERE> live_;
    mutable size_t head_ = 0;
    // The index's position of the first place: places dropped in front by a compaction
    // that kept the index move it on, and a rebuilt index starts it again from 0.
    mutable size_t base_ = 0;
    size_t count_ = 0;
    mutable bool indexed_ = false;
    mutable std::unique_ptr<Index> index_;
};

} // namespace rg
