/*
 * Keeps two running totals, the bytes held and their peak, as memory is taken and given back. The
 * operators new go through allocate, which writes the requested size in front of the block, and
 * the operators delete go through release, which reads it back. The header itself is not counted.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Each block carries its size in a header in front of it, sixteen bytes so
// that what the caller gets keeps the alignment of malloc.

namespace {

constexpr std::size_t headerSize = 16;

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + headerSize));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    const std::size_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange loads the current peak into seen, so the loop ends once this thread has
    // stored its total or another thread has stored one at least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block + headerSize;
}

void release(void* memory) noexcept {
    // Deleting null is allowed, and there is no header in front of it to read.
    if (memory == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - headerSize;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    held.fetch_sub(size, std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

std::size_t bytesHeld() { return held.load(std::memory_order_relaxed); }
std::size_t peakBytesHeld() { return peak.load(std::memory_order_relaxed); }
// The peak restarts at the present total, not at zero, because blocks still held count towards it.
void resetPeakBytesHeld() { peak.store(held.load(std::memory_order_relaxed), std::memory_order_relaxed); }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
// The size given here is not needed, since the header holds the one that was counted.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
