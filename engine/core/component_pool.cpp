#include "engine/core/component_pool.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace gorvo {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false; // let the sanitizer see every component on its own
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunk = 64 * 1024;

struct FreeSlot {
    FreeSlot* next;
};

struct Pools {
    FreeSlot* free[kClasses] = {};
    std::vector<void*> chunks;
    ~Pools() {
        for (void* c : chunks) std::free(c);
    }
};

// Components are made and destroyed on the game's one thread; the pools are per thread so
// that tools running scenes elsewhere stay safe.
Pools& pools() {
    thread_local Pools p;
    return p;
}

std::size_t classOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

} // namespace

void* allocateComponent(std::size_t size) {
    if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
    Pools& p = pools();
    std::size_t c = classOf(size);
    if (!p.free[c]) {
        std::size_t slot = (c + 1) * kGrain;
        char* chunk = static_cast<char*>(std::malloc(kChunk));
        if (!chunk) throw std::bad_alloc();
        p.chunks.push_back(chunk);
        // Threaded in address order, so consecutive allocations are consecutive in memory.
        std::size_t n = kChunk / slot;
        for (std::size_t i = n; i-- > 0;) {
            auto* s = reinterpret_cast<FreeSlot*>(chunk + i * slot);
            s->next = p.free[c];
            p.free[c] = s;
        }
    }
    FreeSlot* s = p.free[c];
    p.free[c] = s->next;
    return s;
}

void freeComponent(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    if (!kPooled || size > kLargest || size == 0) {
        ::operator delete(ptr);
        return;
    }
    Pools& p = pools();
    auto* s = static_cast<FreeSlot*>(ptr);
    std::size_t c = classOf(size);
    s->next = p.free[c];
    p.free[c] = s;
}

} // namespace gorvo
