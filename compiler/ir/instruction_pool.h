// Where instructions live in memory. A compile makes and drops instructions by the hundred
// thousand; they come from blocks of their own, one free list per size class, so that making one
// costs a few loads and stores, a segment's instructions lie close together for the list walks,
// and the memory of a dropped instruction goes to the next one of its size. Blocks are kept for
// the next compile. The compiler runs on one thread at a time (its state is global), so the pool
// takes no lock. The checked build allocates each instruction alone, so that the address
// sanitizer still sees a use after free.
#pragma once
#include <cstddef>

void* AllocateInstructionMemory(std::size_t nBytes);
void FreeInstructionMemory(void* p, std::size_t nBytes);
