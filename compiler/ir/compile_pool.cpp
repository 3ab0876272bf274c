#include "compiler/ir/compile_pool.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELTRA_PLAIN_COMPILE_OBJECTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRA_PLAIN_COMPILE_OBJECTS 1
#endif
#endif

#ifdef VELTRA_PLAIN_COMPILE_OBJECTS

void* AllocateCompileObject(std::size_t nBytes) {
    return ::operator new(nBytes);
}

void FreeCompileObject(void* p, std::size_t nBytes) {
    ::operator delete(p, nBytes);
}

#else

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestPooled = 512; // larger objects are few
constexpr std::size_t kBlockBytes = 64 * 1024;

struct CFreeCell {
    CFreeCell* pNext;
};

struct CCompilePool {
    CFreeCell* apFree[kLargestPooled / kGranule + 1] = {};
    unsigned char* pBump = nullptr;
    unsigned char* pBumpEnd = nullptr;
    // Never released: a dropped object's memory serves the next, in this compile or the next.
    std::vector<void*> blocks;
};

CCompilePool& CompilePool() {
    // Made on first use and never destroyed, so that an object deleted during the exit
    // still finds it.
    static CCompilePool* pPool = new CCompilePool;
    return *pPool;
}

} // namespace

void* AllocateCompileObject(std::size_t nBytes) {
    if (nBytes > kLargestPooled)
        return ::operator new(nBytes);
    const std::size_t nClass = (nBytes + kGranule - 1) / kGranule;
    CCompilePool& pool = CompilePool();
    if (CFreeCell* pCell = pool.apFree[nClass]) {
        pool.apFree[nClass] = pCell->pNext;
        return pCell;
    }
    const std::size_t nCell = nClass * kGranule;
    if (static_cast<std::size_t>(pool.pBumpEnd - pool.pBump) < nCell) {
        pool.pBump = static_cast<unsigned char*>(::operator new(kBlockBytes));
        pool.pBumpEnd = pool.pBump + kBlockBytes;
        pool.blocks.push_back(pool.pBump);
    }
    void* p = pool.pBump;
    pool.pBump += nCell;
    return p;
}

void FreeCompileObject(void* p, std::size_t nBytes) {
    if (!p)
        return;
    if (nBytes > kLargestPooled) {
        ::operator delete(p, nBytes);
        return;
    }
    const std::size_t nClass = (nBytes + kGranule - 1) / kGranule;
    CCompilePool& pool = CompilePool();
    CFreeCell* pCell = static_cast<CFreeCell*>(p);
    pCell->pNext = pool.apFree[nClass];
    pool.apFree[nClass] = pCell;
}

#endif
