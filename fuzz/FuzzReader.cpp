// One libFuzzer target per reader: the bytes go through the reader as a loaded file would, a
// good picture tells what the picture probe prints of it (kind, frames, passes, delays), checked
// against itself, and is drawn the ways the preview draws it (natural and stretched, full
// colour and 8 bits, every frame of one animation pass). Compiled once per reader with
// FUZZ_READER set.
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Errors.h"
#include "graphics/Readers.h"

#ifndef FUZZ_READER
#error "FUZZ_READER names the reader under test"
#endif

namespace {

void DrawAllWays(TGraphic& graphic) {
  // One box for every input, cleared each time: under ASan a new 88 KB image per input is a
  // new chunk (the freed one waits in quarantine), memory to fault in and poison every time.
  static QImage box(164, 134, QImage::Format_RGB32);
  box.fill(0xF0F0F0);
  QPainter painter(&box);
  for (int depth : {32, 8}) {
    for (bool stretch : {false, true}) {
      try {
        graphic.Draw(painter, DestinationRect(graphic, box.size(), stretch), depth);
      } catch (const Exception&) {
        // A decode error at the first drawing is reported by the program; here it is fine.
      }
    }
  }
}

// What the picture probe prints of a picture: a kind, one delay for every frame, passes that
// are a count or 0 for endless. A picture that contradicts itself is a finding.
void Describe(const TGraphic& graphic) {
  const char* kind = graphic.ClassName();
  const std::vector<int> delays = graphic.FrameDelays();
  if (!kind || !*kind || delays.size() != std::size_t(graphic.FrameCount()) || graphic.Passes() < 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadResult result = FUZZ_READER(Bytes(data, data + size));
  if (!result.Ok()) return 0;
  TGraphic& graphic = *result.Value();
  Describe(graphic);
  if (PictureAnimation* animation = graphic.Animation()) {
    std::optional<int> delay = animation->Start(0xF0F0F0);
    if (!animation->Started()) __builtin_trap();
    for (int frame = 1; delay && frame < graphic.FrameCount() + 1; ++frame) {
      DrawAllWays(graphic);
      delay = animation->Advance();
    }
  }
  DrawAllWays(graphic);
  return 0;
}
