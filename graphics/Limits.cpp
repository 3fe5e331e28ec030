#include "graphics/Limits.h"

#include <string>

std::optional<LoadError> CheckPixelBudget(std::uint64_t width, std::uint64_t height,
                                          std::uint64_t frames, std::uint64_t alreadySpent) {
  auto tooLarge = [&] {
    return LoadError{ErrorKind::OutOfMemory,
                     "Out of memory: a picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels is larger than this program can show"};
  };
  if (width > kMaxSide || height > kMaxSide) return tooLarge();
  // Both sides are at most 2^15, so one frame's size fits easily; the frame count is divided
  // rather than multiplied so a huge count cannot overflow either.
  const std::uint64_t frameBytes = width * height * 4;
  if (frameBytes != 0 && frames > kMaxPixelBytes / frameBytes) return tooLarge();
  const std::uint64_t total = frameBytes * frames;
  if (total > kMaxPixelBytes || alreadySpent > kMaxPixelBytes - total) return tooLarge();
  return std::nullopt;
}
