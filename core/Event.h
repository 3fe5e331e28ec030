// The one way to hear of a change: an event keeps its observers in the order they were added
// and runs them all, nested inside the change that fires it. Control state, the picture holder
// and the handlers of the windows all use it; whoever watches keeps the returned TWatch to stop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One observer's place in an event. Cancel drops the observer; it may be called at any time:
// while the event runs, twice, or after the event itself is gone.
class TWatch {
 public:
  TWatch() = default;

  void Cancel() const {
    if (const std::shared_ptr<bool> wanted = wanted_.lock()) *wanted = false;
  }
  // Whether the observer still runs at the event's next firing.
  bool Active() const {
    const std::shared_ptr<bool> wanted = wanted_.lock();
    return wanted && *wanted;
  }

 private:
  template <typename...>
  friend class TEvent;
  explicit TWatch(std::weak_ptr<bool> wanted) : wanted_(std::move(wanted)) {}

  std::weak_ptr<bool> wanted_;
};

// The event owns its observers; a TWatch only points at one of them.
template <typename... Args>
class TEvent {
 public:
  using Observer = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  TWatch Watch(Observer observer) {
    if (running_ == 0) DropCancelled();
    auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
    entries_.push_back(entry);
    return TWatch(std::shared_ptr<bool>(entry, &entry->wanted));
  }

  // Runs every observer still wanted, in the order they were added. One added while they run
  // runs in the same round; one cancelled while they run runs no more, even in this round.
  void operator()(Args... args) {
    const Running running(*this);
    // By index and through the entry's own pointer: an observer may add another while it runs,
    // which moves the list but not the entries.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& entry = *entries_[i];
      if (entry.wanted)
        entry.observer(args...);
      else
        sawCancelled_ = true;
    }
  }

 private:
  struct Entry {
    Observer observer;
    bool wanted;
  };

  // Counts the runs in progress, nested ones included, even when an observer throws; the last
  // to end forgets the cancelled observers, which no run is then holding.
  class Running {
   public:
    explicit Running(TEvent& event) : event_(event) { ++event_.running_; }
    ~Running() {
      if (--event_.running_ == 0 && event_.sawCancelled_) event_.DropCancelled();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    TEvent& event_;
  };

  void DropCancelled() {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return !entry->wanted; });
    sawCancelled_ = false;
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  int running_ = 0;
  bool sawCancelled_ = false;
};

// An event without arguments: a control's OnChange or OnClick, the picture holder's OnChange.
using TNotifyEvent = TEvent<>;
