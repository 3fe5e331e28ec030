// The bounds every reader shares, so no file a user picks can hang the program or exhaust its
// memory. Sizes are checked with overflow-safe arithmetic before anything is allocated.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/Graphic.h"

inline constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
inline constexpr std::uint64_t kMaxPixelBytes = 256ull << 20;
inline constexpr std::uint64_t kMaxSide = 32767;

// Checks that `frames` images of width x height at 4 bytes a pixel, plus what was already
// spent, stay within kMaxPixelBytes and that neither side exceeds kMaxSide. Returns the
// out-of-memory error to report otherwise.
std::optional<LoadError> CheckPixelBudget(std::uint64_t width, std::uint64_t height,
                                          std::uint64_t frames = 1, std::uint64_t alreadySpent = 0);
