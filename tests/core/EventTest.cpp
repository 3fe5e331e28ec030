// The one change primitive: observers in the order added, nested firings, observers added or
// cancelled while the event runs, a throwing observer, and links that outlive their event.
#include "core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Controls.h"

namespace {

TEST(Event, RunsEveryObserverInTheOrderAdded) {
  TEvent<const std::string&> event;
  std::vector<std::string> heard;
  for (const char* name : {"first", "second", "third"})
    event.Watch([&heard, name](const std::string& value) { heard.push_back(name + value); });
  event("=a");
  event("=b");
  const std::vector<std::string> expected{"first=a", "second=a", "third=a",
                                          "first=b", "second=b", "third=b"};
  EXPECT_EQ(heard, expected);
}

TEST(Event, AnObserverAddedWhileItRunsRunsInTheSameRound) {
  TNotifyEvent event;
  std::vector<std::string> heard;
  // Enough observers added from inside the run that the list must grow and move.
  event.Watch([&] {
    heard.push_back("adder");
    if (heard.size() > 1) return;
    for (int i = 0; i < 40; ++i) event.Watch([&heard, i] { heard.push_back(std::to_string(i)); });
  });
  event();
  ASSERT_EQ(heard.size(), 41u);
  EXPECT_EQ(heard.front(), "adder");
  EXPECT_EQ(heard.back(), "39");
}

// Who cancels whom during a run, and what runs in that round and in the next.
struct CancelCase {
  const char* name;
  int cancelling;  // the observer that cancels
  int cancelled;   // the observer it cancels
  std::vector<int> thisRound;
  std::vector<int> nextRound;
};

TEST(Event, AnObserverCancelledWhileItRunsRunsNoMore) {
  const CancelCase cases[] = {
      {"a later one", 0, 2, {0, 1}, {0, 1}},
      {"an earlier one", 2, 0, {0, 1, 2}, {1, 2}},
      {"itself", 1, 1, {0, 1, 2}, {0, 2}},
  };
  for (const CancelCase& c : cases) {
    TNotifyEvent event;
    std::vector<int> heard;
    std::vector<TWatch> watches(3);
    for (int i = 0; i < 3; ++i)
      watches[std::size_t(i)] = event.Watch([&, i] {
        heard.push_back(i);
        if (i == c.cancelling) watches[std::size_t(c.cancelled)].Cancel();
      });
    event();
    EXPECT_EQ(heard, c.thisRound) << c.name;
    EXPECT_FALSE(watches[std::size_t(c.cancelled)].Active()) << c.name;
    heard.clear();
    event();
    EXPECT_EQ(heard, c.nextRound) << c.name;
  }
}

TEST(Event, ACancelledObserverIsReleased) {
  TNotifyEvent event;
  auto held = std::make_shared<int>(0);
  const TWatch watch = event.Watch([held] { ++*held; });
  const std::weak_ptr<int> seen = held;
  held.reset();
  event();
  EXPECT_FALSE(seen.expired());
  watch.Cancel();
  watch.Cancel();  // twice is the same as once
  event();
  EXPECT_TRUE(seen.expired());
}

TEST(Event, ALinkOutlivesItsEvent) {
  TWatch watch;
  EXPECT_FALSE(watch.Active());
  watch.Cancel();  // a link to nothing
  {
    TNotifyEvent event;
    watch = event.Watch([] {});
    EXPECT_TRUE(watch.Active());
  }
  EXPECT_FALSE(watch.Active());
  watch.Cancel();
}

TEST(Event, NestedFiringsRunInsideTheOuterOne) {
  TProperty<int> value;
  std::vector<std::string> heard;
  // The first watcher pushes the value on to 3, as a handler sets a control again.
  value.Watch([&](int v) {
    heard.push_back("a" + std::to_string(v));
    if (v < 3) value.Set(v + 1);
  });
  value.Watch([&](int v) { heard.push_back("b" + std::to_string(v)); });
  value.Set(1);
  // The reference the outer run passes already holds the nested value, as the setter stores it.
  const std::vector<std::string> expected{"a1", "a2", "a3", "b3", "b3", "b3"};
  EXPECT_EQ(heard, expected);
}

TEST(Event, AThrowingObserverEndsTheRunAndLeavesTheEventWhole) {
  TNotifyEvent event;
  std::vector<int> heard;
  bool fail = true;
  TWatch second;
  event.Watch([&] { heard.push_back(0); });
  second = event.Watch([&] {
    heard.push_back(1);
    second.Cancel();
    if (fail) throw std::runtime_error("handler failed");
  });
  event.Watch([&] { heard.push_back(2); });
  EXPECT_THROW(event(), std::runtime_error);
  EXPECT_EQ(heard, (std::vector<int>{0, 1}));
  fail = false;
  heard.clear();
  event();
  EXPECT_EQ(heard, (std::vector<int>{0, 2}));
}

TEST(Event, ControlHandlersRunAfterTheViews) {
  TScrollBarState bar;
  std::vector<std::string> heard;
  bar.OnChange.Watch([&] { heard.push_back("handler " + std::to_string(bar.Position())); });
  bar.Watch([&](int position) { heard.push_back("view " + std::to_string(position)); });
  bar.OnChange.Watch([&] { heard.push_back("recorder"); });
  bar.SetPosition(300);
  bar.SetPosition(255);  // clamped to the same value: nothing runs
  const std::vector<std::string> expected{"view 255", "handler 255", "recorder"};
  EXPECT_EQ(heard, expected);
}

}  // namespace
