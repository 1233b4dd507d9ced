// How the cost of a piece of work grows with its size, measured in the same run: the best of
// a few runs at n and at factor * n. Linear work gives about `factor`, quadratic factor^2, so a
// test compares against the linear case and never against a fixed time.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace rg::test {

// Under the sanitizers every allocation's bookkeeping grows with the heap, so linear work
// measures a little worse than linear there; their builds widen a bound by this much (still
// well below what quadratic work gives).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double sanitizerslack = 2.5;
#else
inline constexpr double sanitizerslack = 1.0;
#endif

inline double besttime(const std::function<void()>& work, int runs = 3) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// time(work(factor * n)) / time(work(n)). The two sizes take turns, so a burst of load on a
// busy machine falls on both rather than on one.
inline double growth(const std::function<void(int)>& work, int n, int factor, int rounds = 4) {
    double small = 1e300, large = 1e300;
    for (int i = 0; i < rounds; ++i) {
        small = std::min(small, besttime([&] { work(n); }, 1));
        large = std::min(large, besttime([&] { work(n * factor); }, 1));
    }
    return large / std::max(small, 1e-9);
}

} // namespace rg::test
