/*
 * Replaces the global allocation operators so that each `new` that reaches them raises a
 * per-thread counter before memory is taken from the C heap. The throwing forms go through
 * `allocate`, the nothrow forms count and call `malloc` themselves, and the deletes all end in
 * `free`, which accepts memory from both `malloc` and `aligned_alloc`. Reading the counter before
 * and after some work on one thread gives that work's allocations.
 */
#include "heapcount.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local size_t allocations = 0;

void* allocate(size_t size) {
    ++allocations;
    // `malloc(0)` may return null, which would look like exhausted memory here, so a zero size
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocate(size_t size, std::align_val_t align) {
    ++allocations;
    const size_t a = static_cast<size_t>(align);
    // `aligned_alloc` takes a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

} // namespace

size_t rg::bench::heapallocations() {
    return allocations;
}

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
void* operator new(size_t size, std::align_val_t align) {
    return allocate(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
    return allocate(size, align);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
