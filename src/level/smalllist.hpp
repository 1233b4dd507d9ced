// A list of trivially copyable values kept in place while it holds at most N of them, and on
// the heap beyond that. The lists a step of the movement builds (what is on a cell, what a
// step met) are short: keeping them in place spares the turn an allocation for each.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace rg {

template <typename T, size_t N> class SmallList {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    using value_type = T;
    using iterator = const T*;
    using const_iterator = const T*;

    SmallList() = default;
    SmallList(std::initializer_list<T> values) {
        for (const T& v : values)
            push_back(v);
    }
    SmallList(const SmallList&) = default;
    SmallList& operator=(const SmallList&) = default;
    // A list moved from is left empty, never holding a count without its values.
    SmallList(SmallList&& other) noexcept
        : inplace_(other.inplace_), size_(other.size_), spill_(std::move(other.spill_)) {
        other.clear();
    }
    SmallList& operator=(SmallList&& other) noexcept {
        if (this != &other) {
            inplace_ = other.inplace_;
            size_ = other.size_;
            spill_ = std::move(other.spill_);
            other.clear();
        }
        return *this;
    }

    // The common case stays small enough to be inlined; the move to the heap is out of line.
    void push_back(const T& v) {
        if (size_ < N) {
            inplace_[size_++] = v;
            return;
        }
        spill(v);
    }
    void clear() {
        size_ = 0;
        spill_.clear();
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return size_ > N ? spill_.data() : inplace_.data(); }
    const T* end() const { return begin() + size_; }
    const T& operator[](size_t i) const { return begin()[i]; }

    friend bool operator==(const SmallList& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    [[gnu::noinline]] void spill(const T& v) {
        if (size_ == N) spill_.assign(inplace_.begin(), inplace_.end());
        spill_.push_back(v);
        ++size_;
    }

    std::array<T, N> inplace_{};
    size_t size_ = 0;
    std::vector<T> spill_; // every value, once there are more than N
};

} // namespace rg
