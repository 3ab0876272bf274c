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

void* CObjectPool::AllocateSlowly(std::size_t nBytes) {
    if (nBytes > kLargestPooled)
        return ::operator new(nBytes);
    const std::size_t nCell = (nBytes + kGranule - 1) / kGranule * kGranule;
    // The fast path found no free cell and too little room: the rest of the block is left.
    blocks.reserve(blocks.size() + 1); // no block is lost to a failed push
    pBump = static_cast<unsigned char*>(NewBlock(kBlockBytes));
    pBumpEnd = pBump + kBlockBytes;
    blocks.push_back(pBump);
    void* p = pBump;
    pBump += nCell;
    return p;
}

void CObjectPool::FreeLarge(void* p) {
    ::operator delete(p); // unsized: clang leaves sized deallocation off by default
}

#ifdef VELTRA_PLAIN_COMPILE_OBJECTS

void* AllocateCompileObject(std::size_t nBytes) {
    return ::operator new(nBytes);
}

void FreeCompileObject(void* p, std::size_t /*nBytes*/) {
    ::operator delete(p); // unsized: clang leaves sized deallocation off by default
}

#else

CObjectPool& MakeCompilePool() {
    if (!t_pCompilePool)
        t_pCompilePool = new CObjectPool;
    return *t_pCompilePool;
}

#endif
