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

    // Inline: a compile makes hundreds of thousands of objects, and with the size known where the
    // object is made the class folds to a constant and the common case is a few loads and stores.
    void* Allocate(std::size_t nBytes) {
        if (nBytes <= kLargestPooled) {
            const std::size_t nClass = (nBytes + kGranule - 1) / kGranule;
            if (CFreeCell* pCell = apFree[nClass]) {
                apFree[nClass] = pCell->pNext;
                return pCell;
            }
            const std::size_t nCell = nClass * kGranule;
            if (static_cast<std::size_t>(pBumpEnd - pBump) >= nCell) {
                void* p = pBump;
                pBump += nCell;
                return p;
            }
        }
        return AllocateSlowly(nBytes);
    }
    void Free(void* p, std::size_t nBytes) {
        if (p && nBytes <= kLargestPooled) {
            CFreeCell* pCell = static_cast<CFreeCell*>(p);
            const std::size_t nClass = (nBytes + kGranule - 1) / kGranule;
            pCell->pNext = apFree[nClass];
            apFree[nClass] = pCell;
        } else if (p) {
            FreeLarge(p);
        }
    }
    std::size_t GetBlockCount() const { return blocks.size(); }

  private:
    struct CFreeCell {
        CFreeCell* pNext;
    };
    // A new block for a pooled size, or the general allocator for a larger one.
    void* AllocateSlowly(std::size_t nBytes);
    static void FreeLarge(void* p);
    CFreeCell* apFree[kLargestPooled / kGranule + 1] = {};
    unsigned char* pBump = nullptr;
    unsigned char* pBumpEnd = nullptr;
    std::vector<void*> blocks;
};

#if defined(__SANITIZE_ADDRESS__)
#define VELTRA_PLAIN_COMPILE_OBJECTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRA_PLAIN_COMPILE_OBJECTS 1
#endif
#endif

#ifdef VELTRA_PLAIN_COMPILE_OBJECTS

void* AllocateCompileObject(std::size_t nBytes);
// nBytes as the allocation asked: a class that takes its objects from here has a virtual
// destructor or no subclasses, so that a delete names the whole object's size.
void FreeCompileObject(void* p, std::size_t nBytes);

#else

// The thread's pool: made on first use and never destroyed, so that an object deleted during the
// exit still finds it. A cell freed on another thread than its own joins that thread's lists.
inline thread_local CObjectPool* t_pCompilePool = nullptr;
CObjectPool& MakeCompilePool();

inline void* AllocateCompileObject(std::size_t nBytes) {
    CObjectPool* pPool = t_pCompilePool;
    return (pPool ? *pPool : MakeCompilePool()).Allocate(nBytes);
}

// nBytes as the allocation asked: a class that takes its objects from here has a virtual
// destructor or no subclasses, so that a delete names the whole object's size.
inline void FreeCompileObject(void* p, std::size_t nBytes) {
    CObjectPool* pPool = t_pCompilePool;
    (pPool ? *pPool : MakeCompilePool()).Free(p, nBytes);
}

#endif

// Declares a class's allocation functions on the pool; its subclasses inherit them.
#define VELTRA_POOLED_OBJECT                                                                                 \
    static void* operator new(std::size_t nBytes) {                                                          \
        return AllocateCompileObject(nBytes);                                                                \
    }                                                                                                        \
    static void operator delete(void* p, std::size_t nBytes) {                                               \
        FreeCompileObject(p, nBytes);                                                                        \
    }
