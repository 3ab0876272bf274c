#include "compiler/ir/compile_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct CLive {
    unsigned char* p;
    std::size_t nBytes;
    unsigned char nFill;
};

// Live objects never overlap and keep what was written into them, whatever was freed and made
// again between; a freed object's memory goes to the next object of its size class.
TEST(CompilePoolTest, ObjectsStayApartAndFreedCellsAreReused) {
    CObjectPool pool;
    const std::size_t anSizes[] = {1, 8, 16, 17, 48, 144, 272, 312, 511, 512, 513, 4096};
    std::vector<CLive> live;
    unsigned char nFill = 0;
    for (int nRound = 0; nRound < 40; ++nRound) {
        for (std::size_t nBytes : anSizes) {
            auto* p = static_cast<unsigned char*>(pool.Allocate(nBytes));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << nBytes;
            std::memset(p, ++nFill, nBytes);
            live.push_back({p, nBytes, nFill});
        }
        // Every third object goes, so that the free lists are used while the blocks fill.
        for (std::size_t i = live.size(); i-- > 0;)
            if ((i + std::size_t(nRound)) % 3 == 0) {
                pool.Free(live[i].p, live[i].nBytes);
                live.erase(live.begin() + std::ptrdiff_t(i));
            }
    }
    for (const CLive& object : live)
        for (std::size_t i = 0; i < object.nBytes; ++i)
            ASSERT_EQ(object.p[i], object.nFill) << "object of " << object.nBytes << " bytes, byte " << i;
    for (std::size_t a = 0; a < live.size(); ++a)
        for (std::size_t b = a + 1; b < live.size(); ++b)
            ASSERT_TRUE(live[a].p + live[a].nBytes <= live[b].p || live[b].p + live[b].nBytes <= live[a].p)
                << live[a].nBytes << " and " << live[b].nBytes << " bytes overlap";

    for (std::size_t nBytes : {24u, 144u, 512u}) {
        void* p = pool.Allocate(nBytes);
        pool.Free(p, nBytes);
        EXPECT_EQ(pool.Allocate(nBytes - 1), p) << nBytes; // the same size class
        pool.Free(p, nBytes - 1);
    }
    for (const CLive& object : live)
        pool.Free(object.p, object.nBytes);
}

// Objects larger than the largest class come from the general allocator: no block is cut for them.
TEST(CompilePoolTest, LargeObjectsTakeNoBlock) {
    CObjectPool pool;
    void* p = pool.Allocate(CObjectPool::kLargestPooled + 1);
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    pool.Free(p, CObjectPool::kLargestPooled + 1);
    void* pSmall = pool.Allocate(40);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    pool.Free(pSmall, 40);
}

} // namespace
