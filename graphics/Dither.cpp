#include "graphics/Dither.h"

#include <algorithm>
#include <vector>

namespace {

// The nearest palette level index (0..5) of an 8-bit channel value.
int NearestLevel(int value) { return (value + 25) / 51; }

}  // namespace

QImage DitherTo216(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return image;
  const int width = image.width();
  // Errors of the current and the next row, three channels each, with a pixel of margin on
  // either side so the diffusion needs no edge tests.
  std::vector<int> current(std::size_t(width + 2) * 3, 0);
  std::vector<int> next(current.size(), 0);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < width; ++x) {
      if (qAlpha(row[x]) == 0) continue;
      const int channels[3] = {qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
      int chosen[3];
      for (int c = 0; c < 3; ++c) {
        const std::size_t at = std::size_t(x + 1) * 3 + std::size_t(c);
        // Errors are kept in sixteenths, the Floyd-Steinberg weights being 7, 3, 5 and 1.
        const int wanted = std::clamp(channels[c] + current[at] / 16, 0, 255);
        chosen[c] = NearestLevel(wanted) * 51;
        const int error = wanted - chosen[c];
        current[at + 3] += error * 7;
        next[at - 3] += error * 3;
        next[at] += error * 5;
        next[at + 3] += error;
      }
      row[x] = qRgba(chosen[0], chosen[1], chosen[2], qAlpha(row[x]));
    }
    std::swap(current, next);
  }
  return image;
}
