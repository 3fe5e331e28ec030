#include "graphics/GifTimeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GifTestPeer.h"

namespace {

struct Shown {
  int frame;
  std::optional<int> delayMs;  // before the next frame; nothing once the animation has ended
  bool operator==(const Shown&) const = default;
};

// Runs the timeline from its first frame for at most `limit` frames and returns what showed.
std::vector<Shown> Play(GifTimeline timeline, int limit) {
  std::vector<Shown> shown;
  timeline.Restart();
  shown.push_back({timeline.Current(), timeline.DelayBeforeNext()});
  while (timeline.HasNext() && int(shown.size()) < limit) {
    timeline.Step();
    shown.push_back({timeline.Current(), timeline.DelayBeforeNext()});
  }
  return shown;
}

TEST(GifTimelineTest, DelaysInHundredthsWithTheHundredMillisecondRule) {
  EXPECT_EQ(GifTimeline::DelayMs(std::nullopt), 100);
  EXPECT_EQ(GifTimeline::DelayMs(0), 100);
  EXPECT_EQ(GifTimeline::DelayMs(1), 10);
  EXPECT_EQ(GifTimeline::DelayMs(25), 250);
  EXPECT_EQ(GifTimeline::DelayMs(65535), 655350);
}

TEST(GifTimelineTest, SequencesOfFramesAndDelays) {
  struct Case {
    std::string name;
    std::vector<std::optional<int>> delays;
    std::optional<int> loopCount;
    int loopStart;
    std::vector<Shown> expected;
  };
  const std::vector<Case> cases = {
      {"no loop block: one pass, stops on the last frame",
       {10, 20, 30},
       std::nullopt,
       0,
       {{0, 100}, {1, 200}, {2, std::nullopt}}},
      {"count 1: one pass", {10, 20}, 1, 0, {{0, 100}, {1, std::nullopt}}},
      {"count 3: three passes",
       {10, 20},
       3,
       0,
       {{0, 100}, {1, 200}, {0, 100}, {1, 200}, {0, 100}, {1, std::nullopt}}},
      {"delay 0 and a frame without control block wait 100 ms",
       {0, std::nullopt, 5},
       std::nullopt,
       0,
       {{0, 100}, {1, 100}, {2, std::nullopt}}},
      {"later passes begin at the frame carrying the loop block",
       {10, 20, 30},
       2,
       1,
       {{0, 100}, {1, 200}, {2, 300}, {1, 200}, {2, std::nullopt}}},
      {"a loop start past the last frame restarts at the first",
       {10, 20},
       2,
       2,
       {{0, 100}, {1, 200}, {0, 100}, {1, std::nullopt}}},
      {"a single frame never advances, whatever its loop count", {10}, 0, 0, {{0, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Play(GifTimeline(c.delays, c.loopCount, c.loopStart), 100), c.expected);
  }
}

TEST(GifTimelineTest, LoopCountZeroRunsWithoutEnd) {
  GifTimeline timeline({10, 20, 30}, 0, 0);
  EXPECT_EQ(timeline.Passes(), 0);
  for (int step = 1; step <= 1000; ++step) {
    ASSERT_TRUE(timeline.HasNext()) << "stopped after " << step << " frames";
    timeline.Step();
    ASSERT_EQ(timeline.Current(), step % 3);
  }
  EXPECT_EQ(timeline.DelayBeforeNext(), std::optional<int>(100 * (1 + 1000 % 3)));
  EXPECT_GT(GifTestPeer::Pass(timeline), 300);
}

TEST(GifTimelineTest, StepAtTheEndKeepsTheLastFrame) {
  GifTimeline timeline({10, 20}, std::nullopt, 0);
  timeline.Step();
  EXPECT_EQ(timeline.Step(), 1);
  EXPECT_EQ(timeline.Current(), 1);
  EXPECT_FALSE(timeline.HasNext());
  timeline.Restart();
  EXPECT_EQ(timeline.Current(), 0);
  EXPECT_EQ(GifTestPeer::Pass(timeline), 1);
}

}  // namespace
