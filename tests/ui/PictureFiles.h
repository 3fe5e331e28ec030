// Picture files the long-running window tests pick: animated GIFs written with giflib's
// encoder, and a helper that writes bytes to a file.
#pragma once

#include <gif_lib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Graphic.h"

namespace picture_files {

inline int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF of `frames` full-screen frames, each `delay` hundredths, looping endlessly when it has
// more than one frame. `disposal` is written on every frame; the pixels differ frame to frame:
// a pattern of red, green, blue and white, or with `solid` one of them in turn per frame.
inline Bytes AnimatedGif(int width, int height, int frames, int delay, int disposal = 1,
                         bool solid = false) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(4, nullptr);
  const GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int i = 0; i < 4; ++i) map->Colors[i] = colours[i];
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  GifFreeMapObject(map);
  if (frames > 1) {
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    const GifByteType loop[3] = {1, 0, 0};  // loop count 0: endless
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
  }
  for (int n = 0; n < frames; ++n) {
    const GifByteType control[4] = {GifByteType(disposal << 2), GifByteType(delay & 0xFF),
                                    GifByteType(delay >> 8), 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(std::size_t(width), 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        line[std::size_t(x)] = GifPixelType(((solid ? 0 : x / 4 + y / 4) + n) % 4);
      EGifPutLine(gif, line.data(), width);
    }
  }
  EGifCloseFile(gif, &error);
  return out;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The resident set of this process in bytes, from /proc/self/statm.
inline long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace picture_files
