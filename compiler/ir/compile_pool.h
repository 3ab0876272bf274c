// Where the compiler's objects live in memory. A compile makes and drops instructions and syntax
// nodes by the hundred thousand; they come from blocks of their own, one free list per size class,
// so that making one costs a few loads and stores, a segment's instructions lie close together for
// the list walks, and the memory of a dropped object goes to the next one of its size. Blocks are
// kept for the next compile. The compiler runs on one thread at a time (its state is global), so
// the pool takes no lock. The checked build allocates each object alone, so that the address
// sanitizer still sees a use after free.
#pragma once
#include <cstddef>

void* AllocateCompileObject(std::size_t nBytes);
// nBytes as the allocation asked: a class that takes its objects from here has a virtual
// destructor, so that a delete through a base names the whole object's size.
void FreeCompileObject(void* p, std::size_t nBytes);

// Declares a class's allocation functions on the pool; its subclasses inherit them.
#define VELTRA_POOLED_OBJECT                                                                                 \
    static void* operator new(std::size_t nBytes) {                                                          \
        return AllocateCompileObject(nBytes);                                                                \
    }                                                                                                        \
    static void operator delete(void* p, std::size_t nBytes) {                                               \
        FreeCompileObject(p, nBytes);                                                                        \
    }
