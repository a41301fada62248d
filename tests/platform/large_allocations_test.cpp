// The host processes' allocation functions: blocks of megabytes from mappings of their own,
// more of them alive than the table that tracks them holds, mixed with small blocks, grown,
// and freed in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

TEST(LargeAllocations, ManyLargeBlocksAliveAtOnceAreEachTheirOwnAndFreeCleanly) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (std::size_t i = 0; i < 48; ++i) {  // more than the table of large blocks holds
    blocks.emplace_back(new char[3 * kMegabyte]);
    std::fill_n(blocks.back().get(), 3 * kMegabyte, static_cast<char>(i));
    blocks.emplace_back(new char[64]);  // small ones between them
  }
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    const char* block = blocks[i].get();
    EXPECT_EQ(block[0], static_cast<char>(i / 2));
    EXPECT_EQ(block[3 * kMegabyte - 1], static_cast<char>(i / 2));
  }
  for (std::size_t i = 0; i < blocks.size(); i += 3) blocks[i].reset();  // out of order
  blocks.clear();
  const auto large = std::make_unique<char[]>(5 * kMegabyte);  // a freed slot serves again
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.get()) % (2 * kMegabyte), 0u);
}

TEST(LargeAllocations, TextsGrowAcrossTheThresholdAndBack) {
  std::string text;
  for (int i = 0; i < 24; ++i) text.append(kMegabyte, static_cast<char>('a' + i));
  EXPECT_EQ(text[23 * kMegabyte], 'x');
  text.resize(100);
  text.shrink_to_fit();
  EXPECT_EQ(text.size(), 100u);
  std::vector<char> exact(2 * kMegabyte, 'z');
  EXPECT_EQ(exact.back(), 'z');
  auto* nothing = new (std::nothrow) char[0];
  EXPECT_NE(nothing, nullptr);
  delete[] nothing;
}

}  // namespace
