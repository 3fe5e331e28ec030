// The GIF picture kind: every frame decoded at load (giflib parses, this code maps colours and
// clips frames to the logical screen), drawn directly when there is one frame and composed as
// an animation when there are more. The timing is TGifTimeline's; the timer is the picture
// box's.
#pragma once

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

#include "graphics/GifTimeline.h"
#include "graphics/Graphic.h"
#include "graphics/RasterDraw.h"

struct TGifFrame {
  QRect rect;     // the frame's rectangle clipped to the logical screen (may be empty)
  QImage pixels;  // ARGB32 of rect's size; alpha 0 where the frame leaves the canvas alone
  std::optional<int> delay;  // hundredths of a second; nothing without a graphic control block
  int disposal = 0;          // 2 restores the background, 3 the previous state; others keep
};

class TGIFImage final : public TGraphic, public TAnimation {
 public:
  // `loopCount` and `loopStart` are those of TGifTimeline. Without frames the picture is blank.
  TGIFImage(int width, int height, std::vector<TGifFrame> frames, std::optional<int> loopCount,
            int loopStart);

  const char* ClassName() const override { return "TGIFImage"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Draws the current composition, or the first frame over nothing before the animation has
  // started; on 8 bits or fewer through the 216-colour palette.
  void Draw(QPainter& painter, const QRect& dest, int depth) override;
  TAnimation* Animation() override { return frames_.size() > 1 ? this : nullptr; }
  // A picture of one frame (or none) is a still picture: one frame, one pass, no delay.
  int FrameCount() const override;
  int Passes() const override;
  std::vector<int> FrameDelays() const override;

  bool Started() const override { return started_; }
  std::optional<int> Start(QRgb beneath) override;
  std::optional<int> Advance() override;

  const std::vector<TGifFrame>& Frames() const { return frames_; }
  const TGifTimeline& Timeline() const { return timeline_; }
  // The logical screen as it would be drawn now.
  const QImage& Composition() const { return started_ ? canvas_ : still_; }

 private:
  void Compose(int frame);
  void Dispose(int frame);
  void Changed();

  int width_;
  int height_;
  std::vector<TGifFrame> frames_;
  TGifTimeline timeline_;
  QImage still_;   // the first frame over a transparent logical screen
  QImage canvas_;  // the running composition
  QImage saved_;   // what a frame of disposal 3 covered before it was drawn
  QRgb beneath_ = 0;
  bool started_ = false;
  // Counts changes of the composition, so the reduced copy is made again only when needed.
  unsigned generation_ = 0;
  unsigned reducedGeneration_ = ~0u;
  QImage reduced_;
  TRasterDraw raster_;
};
