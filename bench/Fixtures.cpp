#include "bench/Fixtures.h"

#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>

namespace bench {
namespace {

bool Exists(const std::string& path) {
  struct stat info = {};
  return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// A smooth picture with fine detail on top, so the JPEG compresses like a photograph rather
// than like a flat colour (which would make the decode unrealistically cheap).
void PhotoRow(int y, int width, int height, std::vector<JSAMPLE>& row) {
  std::uint32_t noise = 0x9E3779B9u ^ std::uint32_t(y) * 2654435761u;
  for (int x = 0; x < width; ++x) {
    noise = noise * 1664525u + 1013904223u;
    const int grain = int(noise >> 28) - 8;
    const int r = 255 * x / width + grain;
    const int g = 255 * y / height + grain;
    const int b = ((x / 37 + y / 23) & 1) ? 200 + grain : 60 + grain;
    row[3 * std::size_t(x)] = JSAMPLE(r < 0 ? 0 : r > 255 ? 255 : r);
    row[3 * std::size_t(x) + 1] = JSAMPLE(g < 0 ? 0 : g > 255 ? 255 : g);
    row[3 * std::size_t(x) + 2] = JSAMPLE(b < 0 ? 0 : b > 255 ? 255 : b);
  }
}

void WriteJpeg(const std::string& path, int width, int height) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // the default handler exits: fine for a fixture writer
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(std::size_t(width) * 3);
  while (info.next_scanline < info.image_height) {
    PhotoRow(int(info.next_scanline), width, height, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

struct GifWriter {
  GifFileType* gif = nullptr;
  ~GifWriter() {
    int ignored = 0;
    if (gif) EGifCloseFile(gif, &ignored);
  }
};

void Check(int status, const char* what) {
  if (status == GIF_ERROR) throw std::runtime_error(std::string("giflib failed: ") + what);
}

void WriteGif(const std::string& path, int frames, int width, int height, int delay) {
  int error = 0;
  GifWriter writer;
  writer.gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!writer.gif) throw std::runtime_error("cannot write " + path);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {GifByteType(i), GifByteType((i * 7) & 255), GifByteType(255 - i)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(writer.gif, true);
  const int status = EGifPutScreenDesc(writer.gif, width, height, 8, 0, map);
  GifFreeMapObject(map);
  Check(status, "screen");
  // NETSCAPE2.0, loop for ever.
  Check(EGifPutExtensionLeader(writer.gif, APPLICATION_EXT_FUNC_CODE), "loop");
  Check(EGifPutExtensionBlock(writer.gif, 11, "NETSCAPE2.0"), "loop");
  const GifByteType loop[3] = {1, 0, 0};
  Check(EGifPutExtensionBlock(writer.gif, 3, loop), "loop");
  Check(EGifPutExtensionTrailer(writer.gif), "loop");

  std::vector<GifPixelType> line(std::size_t(width), 0);
  for (int frame = 0; frame < frames; ++frame) {
    const GifByteType control[4] = {0x04, GifByteType(delay & 255), GifByteType(delay >> 8), 0};
    Check(EGifPutExtension(writer.gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control");
    Check(EGifPutImageDesc(writer.gif, 0, 0, width, height, false, nullptr), "image");
    // A moving pattern of blocks with a little grain, so each frame differs and LZW has work.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int block = ((x + frame * 4) / 16 + (y / 16)) & 15;
        line[std::size_t(x)] = GifPixelType(block * 16 + ((x * y + frame) & 3));
      }
      Check(EGifPutLine(writer.gif, line.data(), width), "line");
    }
  }
  const int closed = EGifCloseFile(writer.gif, &error);
  writer.gif = nullptr;
  Check(closed, "close");
}

// Writes into a temporary name first, so a program that stops half way leaves no half file
// for the next one to take.
template <typename Write>
std::string Ensure(const std::string& name, Write write) {
  const std::string path = FixtureDir() + "/" + name;
  if (Exists(path)) return path;
  const std::string partial = path + ".part" + std::to_string(::getpid());
  write(partial);
  if (std::rename(partial.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot rename " + partial);
  return path;
}

}  // namespace

std::string FixtureDir() {
  const char* set = std::getenv("HEXCOLOR_BENCH_DIR");
  std::string dir = set && *set
                        ? set
                        : std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                              "/hexcolor-bench-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

std::string JpegFixture(int width, int height) {
  const std::string name = "photo-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg";
  return Ensure(name, [&](const std::string& path) { WriteJpeg(path, width, height); });
}

std::string GifFixture(int frames, int width, int height, int delay) {
  const std::string name = "anim-" + std::to_string(frames) + "x" + std::to_string(width) + "x" +
                           std::to_string(height) + "-d" + std::to_string(delay) + ".gif";
  return Ensure(name,
                [&](const std::string& path) { WriteGif(path, frames, width, height, delay); });
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace bench
