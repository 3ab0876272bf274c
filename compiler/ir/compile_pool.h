// Where the compiler's objects live in memory. A compile makes and drops instructions and syntax
// nodes by the hundred thousand; they come from blocks of their own, one free list per size class,
// so that making one costs a few loads and stores, a segment's instructions lie close together for
// the list walks, and the memory of a dropped object goes to the next one of its size. Blocks are
// kept for the next compile. Each thread has pools of its own, so the pool takes no lock. The
// checked build allocates each object alone, so that the address sanitizer still sees a use after
// free.
#pragma once
#include <cstddef>
#include <vector>

// The pool itself: size classes 16 bytes apart up to 512 bytes, each with its free list, cut from
// 2 MB blocks; larger objects go to the general allocator.
class CObjectPool {
  public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargestPooled = 512;          // larger objects are few
    static constexpr std::size_t kBlockBytes = 2 * 1024 * 1024; // a huge page

    CObjectPool() = default;
    // Gives the blocks back: only once every object made from the pool is gone.
    ~CObjectPool();
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    void* Allocate(std::size_t nBytes);
    void Free(void* p, std::size_t nBytes);
    std::size_t GetBlockCount() const { return blocks.size(); }

  private:
    struct CFreeCell {
        CFreeCell* pNext;
    };
    CFreeCell* apFree[kLargestPooled / kGranule + 1] = {};
    unsigned char* pBump = nullptr;
    unsigned char* pBumpEnd = nullptr;
    std::vector<void*> blocks;
};

void* AllocateCompileObject(std::size_t nBytes);
// nBytes as the allocation asked: a class that takes its objects from here has a virtual
// destructor or no subclasses, so that a delete names the whole object's size.
void FreeCompileObject(void* p, std::size_t nBytes);

// Declares a class's allocation functions on the pool; its subclasses inherit them.
#define VELTRA_POOLED_OBJECT                                                                                 \
    static void* operator new(std::size_t nBytes) {                                                          \
        return AllocateCompileObject(nBytes);                                                                \
    }                                                                                                        \
    static void operator delete(void* p, std::size_t nBytes) {                                               \
        FreeCompileObject(p, nBytes);                                                                        \
    }
