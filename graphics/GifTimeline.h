// The timing of a GIF animation as pure values: which frame shows next and for how long the
// current one stays. No clock and no Qt: the picture box's timer asks for the delay and steps
// the timeline when it fires, and tests step it directly.
#pragma once

#include <optional>
#include <vector>

class GifTimeline {
  // The tests read the loop's start and the pass count through this peer (tests/graphics/
  // GifTestPeer.h); the picture box needs only the delays and the steps.
  friend struct GifTestPeer;

 public:
  // The milliseconds a frame stays for a delay of `hundredths` from its graphic control
  // extension; nothing (no extension) and 0 both mean 100 ms.
  static int DelayMs(std::optional<int> hundredths);

  // `delays` holds one entry per frame, in hundredths of a second (nothing where the frame has
  // no graphic control extension). `loopCount` is the count of the NETSCAPE2.0 block (the total
  // number of passes, 0 for endless), or nothing without that block (one pass). `loopStart` is
  // the frame every pass after the first begins at.
  GifTimeline(std::vector<std::optional<int>> delays, std::optional<int> loopCount, int loopStart);

  int FrameCount() const { return int(delaysMs_.size()); }
  // The total number of passes, 0 for endless.
  int Passes() const { return passes_; }
  int DelayOfFrame(int frame) const { return delaysMs_.at(std::size_t(frame)); }

  // Goes back to the first frame of the first pass.
  void Restart();
  int Current() const { return current_; }
  bool HasNext() const;
  // The delay before the next frame, or nothing when the current frame is the last one shown.
  std::optional<int> DelayBeforeNext() const;
  // Moves to the next frame and returns its index; stays on the last frame at the end.
  int Step();

 private:
  std::vector<int> delaysMs_;
  int passes_ = 1;
  int loopStart_ = 0;
  int current_ = 0;
  int pass_ = 1;
};
