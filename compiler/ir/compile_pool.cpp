#include "compiler/ir/compile_pool.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

// A block is one huge page where the system offers them on request: a large compile walks its
// instruction lists over tens of megabytes, and with small pages most of a walk's time went to
// the address translation misses.
void* NewBlock(std::size_t nBytes) {
    void* p = std::aligned_alloc(nBytes, nBytes);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, nBytes, MADV_HUGEPAGE); // only advice: refused, the block keeps small pages
#endif
    return p;
}

} // namespace

CObjectPool::~CObjectPool() {
    for (void* pBlock : blocks)
        std::free(pBlock);
}

void* CObjectPool::Allocate(std::size_t nBytes) {
    if (nBytes > kLargestPooled)
        return ::operator new(nBytes);
    const std::size_t nClass = (nBytes + kGranule - 1) / kGranule;
    if (CFreeCell* pCell = apFree[nClass]) {
        apFree[nClass] = pCell->pNext;
        return pCell;
    }
    const std::size_t nCell = nClass * kGranule;
    if (static_cast<std::size_t>(pBumpEnd - pBump) < nCell) {
        blocks.reserve(blocks.size() + 1); // no block is lost to a failed push
        pBump = static_cast<unsigned char*>(NewBlock(kBlockBytes));
        pBumpEnd = pBump + kBlockBytes;
        blocks.push_back(pBump);
    }
    void* p = pBump;
    pBump += nCell;
    return p;
}

void CObjectPool::Free(void* p, std::size_t nBytes) {
    if (!p)
        return;
    if (nBytes > kLargestPooled) {
        ::operator delete(p); // unsized: clang leaves sized deallocation off by default
        return;
    }
    const std::size_t nClass = (nBytes + kGranule - 1) / kGranule;
    CFreeCell* pCell = static_cast<CFreeCell*>(p);
    pCell->pNext = apFree[nClass];
    apFree[nClass] = pCell;
}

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

void FreeCompileObject(void* p, std::size_t /*nBytes*/) {
    ::operator delete(p); // unsized: clang leaves sized deallocation off by default
}

#else

namespace {

CObjectPool& CompilePool() {
    // One a thread, made on first use and never destroyed, so that an object deleted during the
    // exit still finds it. A cell freed on another thread than its own joins that thread's lists.
    static thread_local CObjectPool* pPool = nullptr;
    if (!pPool)
        pPool = new CObjectPool;
    return *pPool;
}

} // namespace

void* AllocateCompileObject(std::size_t nBytes) {
    return CompilePool().Allocate(nBytes);
}

void FreeCompileObject(void* p, std::size_t nBytes) {
    CompilePool().Free(p, nBytes);
}

#endif
