// The pictures the benchmarks run on, written by the benchmarks themselves (never kept in the
// repository): a 24-megapixel photograph-like JPEG and large animated GIFs. Each is written once
// into the benchmark folder and reused by every later program of the same run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The folder of this run's fixtures: $HEXCOLOR_BENCH_DIR, else a folder under the system's
// temporary folder named for the user. Created when missing.
std::string FixtureDir();

// Writes (unless already there) a baseline JPEG of width x height at quality 90 and returns its
// path.
std::string JpegFixture(int width = 6000, int height = 4000);

// Writes (unless already there) an endlessly looping GIF of `frames` whole frames of width x
// height, each shown for `delay` hundredths of a second, and returns its path.
std::string GifFixture(int frames, int width = 640, int height = 480, int delay = 2);

// Reads a whole file; an empty result when it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace bench
