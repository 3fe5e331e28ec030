// Writes every benchmark fixture into the benchmark folder up front, so no timed run includes
// writing one, and prints their paths.
//
//   bench-fixtures        (folder: $HEXCOLOR_BENCH_DIR)
#include <cstdio>
#include <exception>

#include "bench/Fixtures.h"

int main() {
  try {
    std::printf("jpeg %s\n", bench::JpegFixture().c_str());
    std::printf("gif300 %s\n", bench::GifFixture(300).c_str());
    std::printf("gif200 %s\n", bench::GifFixture(200).c_str());
    std::printf("animation %s\n", bench::GifFixture(100).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
