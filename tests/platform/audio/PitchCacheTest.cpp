/*
 * Exercises a cache that finds a resampled chunk by its clip's address and its pitch, where nearby
 * pitches count as the same. The cache is bounded by bytes and by entry count and drops the least
 * recently used entry first; a successful find counts as a use. Chunks are shared pointers, so
 * eviction ends the cache's hold but not a player's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/PitchCache.h"

using namespace hv;

namespace {

using Bytes = std::vector<char>;
using Cache = PitchCache<Bytes>;

std::shared_ptr<Bytes> chunk(std::size_t n) { return std::make_shared<Bytes>(n); }

const int kClipA = 1, kClipB = 2;  // only their addresses matter

TEST(PitchCache, pitches_within_a_step_share_one_chunk_and_others_do_not) {
  Cache cache;
  auto fast = chunk(10);
  cache.put(&kClipA, 1.5f, fast, 10);
  EXPECT_EQ(cache.find(&kClipA, 1.5f), fast);
  EXPECT_EQ(cache.find(&kClipA, 1.503f), fast);
  EXPECT_EQ(cache.find(&kClipA, 1.497f), fast);
  EXPECT_EQ(cache.find(&kClipA, 1.53f), nullptr);
  EXPECT_EQ(cache.find(&kClipA, 1.0f), nullptr);
  EXPECT_EQ(cache.find(&kClipB, 1.5f), nullptr);  // the same pitch of another clip
  // Storing a step again replaces it rather than holding two.
  auto again = chunk(20);
  // 1.501 falls in the same step as 1.5, so the byte total becomes 20, not 30.
  cache.put(&kClipA, 1.501f, again, 20);
  EXPECT_EQ(cache.find(&kClipA, 1.5f), again);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 20u);
}

TEST(PitchCache, the_least_recently_used_go_beyond_the_byte_budget) {
  // Three chunks of 300 fit in 1000 bytes; a fourth would make 1200, so exactly one has to go.
  Cache cache(1000);
  auto a = chunk(300), b = chunk(300), c = chunk(300), d = chunk(300);
  cache.put(&kClipA, 0.5f, a, 300);
  cache.put(&kClipA, 0.6f, b, 300);
  cache.put(&kClipA, 0.7f, c, 300);
  ASSERT_EQ(cache.find(&kClipA, 0.5f), a);  // a used again: b is now the oldest
  cache.put(&kClipA, 0.8f, d, 300);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.bytes(), 900u);
  EXPECT_EQ(cache.find(&kClipA, 0.6f), nullptr);
  EXPECT_EQ(cache.find(&kClipA, 0.5f), a);
  EXPECT_EQ(cache.find(&kClipA, 0.7f), c);
  EXPECT_EQ(cache.find(&kClipA, 0.8f), d);
  // One larger than the whole budget is still kept, alone, until the next.
  cache.put(&kClipB, 2.0f, chunk(5000), 5000);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_NE(cache.find(&kClipB, 2.0f), nullptr);
}

TEST(PitchCache, holds_no_more_than_its_entry_count) {
  // The byte budget is far out of reach, so only the limit of three entries can evict.
  Cache cache(1u << 30, 3);
  for (int i = 0; i < 10; ++i) cache.put(&kClipA, 0.5f + 0.1f * static_cast<float>(i), chunk(1), 1);
  EXPECT_EQ(cache.size(), 3u);
  // The last three stored are 1.2, 1.3 and 1.4, which makes 1.1 the newest one evicted.
  EXPECT_NE(cache.find(&kClipA, 1.4f), nullptr);
  EXPECT_EQ(cache.find(&kClipA, 1.1f), nullptr);
}

TEST(PitchCache, a_released_clip_takes_its_pitches_and_a_held_chunk_outlives_its_entry) {
  Cache cache(100);
  auto playing = chunk(60);
  // A weak pointer watches the chunk's lifetime without prolonging it.
  std::weak_ptr<Bytes> watch = playing;
  cache.put(&kClipA, 2.0f, playing, 60);
  cache.put(&kClipA, 0.5f, chunk(10), 10);
  cache.put(&kClipB, 2.0f, chunk(10), 10);
  // Returns how many entries went; the other clip's chunk at the same pitch stays.
  EXPECT_EQ(cache.releaseClip(&kClipA), 2);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 10u);
  EXPECT_EQ(cache.find(&kClipA, 2.0f), nullptr);
  EXPECT_NE(cache.find(&kClipB, 2.0f), nullptr);
  EXPECT_FALSE(watch.expired());  // its player still has it
  playing.reset();
  EXPECT_TRUE(watch.expired());
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
