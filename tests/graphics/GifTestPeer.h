// What the GIF tests read of a picture beyond what the program sees of it: the decoded frames,
// the timeline, and the timeline's loop start and pass. The product headers name this peer as a
// friend so that these stay out of their interfaces.
#pragma once

#include <vector>

#include "graphics/Gif.h"
#include "graphics/GifTimeline.h"

struct GifTestPeer {
  static const std::vector<GifFrame>& Frames(const TGIFImage& gif) { return gif.frames_; }
  static const GifTimeline& Timeline(const TGIFImage& gif) { return gif.timeline_; }
  static int LoopStart(const GifTimeline& timeline) { return timeline.loopStart_; }
  // The number of the pass the current frame belongs to, counted from 1.
  static int Pass(const GifTimeline& timeline) { return timeline.pass_; }
};
