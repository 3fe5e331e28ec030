// The GIF picture kind: every frame decoded at load (giflib parses, this code clips frames to
// the logical screen and keeps their colour indices), drawn directly when there is one frame and
// composed as an animation when there are more. The timing is GifTimeline's; the timer is the
// picture box's.
#pragma once

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/GifTimeline.h"
#include "graphics/Graphic.h"
#include "graphics/RasterDraw.h"

// A frame's 256 colours with alpha: an entry the file's table does not define, and the
// frame's transparent index, are 0 and leave the canvas alone.
using GifColours = std::array<QRgb, 256>;

// A frame keeps its colour indices, one byte a pixel, and looks its colours up only when it is
// composed: a long animation held as 32-bit pixels would need four times the memory and the
// time to fill it.
// What becomes of a frame's rectangle before the next frame is drawn, as the graphic control
// block gives it. The other values (none given, 4 to 7) keep the frame, as "keep" does.
enum GifDisposal : int {
  kGifDisposalNone = 0,
  kGifKeep = 1,
  kGifRestoreBackground = 2,  // the rectangle shows what lay beneath the picture
  kGifRestorePrevious = 3,    // the rectangle shows what it showed before the frame
};

struct GifFrame {
  QRect rect;  // the frame's rectangle clipped to the logical screen (may be empty)
  std::vector<std::uint8_t> indices;  // rect's pixels row by row
  // The colours of the frame's own table or the picture's, with its transparent index cleared;
  // null when the file has neither table, so nothing is drawn.
  std::shared_ptr<const GifColours> colours;
  // How many pixels of each row were decoded, where the data ended inside the frame; empty
  // when every row was.
  std::vector<int> decoded;
  std::optional<int> delay;  // hundredths of a second; nothing without a graphic control block
  GifDisposal disposal = kGifDisposalNone;

  // The pixels of row `y` (0 at rect's top) that were decoded.
  int RowLength(int y) const { return decoded.empty() ? rect.width() : decoded[std::size_t(y)]; }
  // The frame as ARGB32 of rect's size, alpha 0 where it leaves the canvas alone.
  QImage ToImage() const;
};

class TGIFImage final : public TGraphic, public PictureAnimation {
  // The tests read the decoded frames and the timeline through this peer (tests/graphics/
  // GifTestPeer.h); the program itself sees the picture only as a TGraphic and its animation.
  friend struct GifTestPeer;

 public:
  // `loopCount` and `loopStart` are those of GifTimeline. Without frames the picture is blank.
  TGIFImage(int width, int height, std::vector<GifFrame> frames, std::optional<int> loopCount,
            int loopStart);

  const char* ClassName() const override { return "TGIFImage"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Draws the current composition, or the first frame over nothing before the animation has
  // started; on 8 bits or fewer through the 216-colour palette, reducing only as much of the
  // composition as the painter shows.
  void Draw(QPainter& painter, const QRect& dest, int depth) override;
  PictureAnimation* Animation() override { return frames_.size() > 1 ? this : nullptr; }
  // A picture of one frame (or none) is a still picture: one frame, one pass, no delay.
  int FrameCount() const override;
  int Passes() const override;
  std::vector<int> FrameDelays() const override;

  bool Started() const override { return started_; }
  std::optional<int> Start(QRgb beneath) override;
  std::optional<int> Advance() override;

  // The logical screen as it would be drawn now.
  const QImage& Composition() const { return started_ ? canvas_ : still_; }

 private:
  void Compose(int frame);
  void Dispose(int frame);
  void Changed();

  int width_;
  int height_;
  std::vector<GifFrame> frames_;
  GifTimeline timeline_;
  QImage still_;   // the first frame over a transparent logical screen
  QImage canvas_;  // the running composition
  QImage saved_;   // what a frame that restores the previous state covered before it was drawn
  QRgb beneath_ = 0;
  bool started_ = false;
  // Counts changes of the composition, so the reduced copy is made again only when needed.
  unsigned generation_ = 0;
  unsigned reducedGeneration_ = ~0u;
  QRect reducedArea_;  // the part of the composition that reduced_ holds, from its top left
  QImage reduced_;
  RasterDraw raster_;
};
