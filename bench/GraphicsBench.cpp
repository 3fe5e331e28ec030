// Reading pictures, each beside what the codec library alone needs for the same bytes: a 24 MP
// JPEG loaded and drawn once against libjpeg decoding it to 24-bit rows, and a large animated
// GIF loaded against giflib's DGifSlurp.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QImage>
#include <QPainter>

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <exception>
#include <memory>

#include <jpeglib.h>

#include "bench/Fixtures.h"
#include "graphics/Picture.h"

namespace {

// The preview box's size: a first draw at natural size shows its top-left corner.
const QSize kBox(164, 134);

void JpegLoadAndFirstDraw(benchmark::State& state) {
  const std::string path = bench::JpegFixture();
  for (auto _ : state) {
    std::unique_ptr<TGraphic> graphic = LoadGraphicFromFile(path);
    QImage box(kBox, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&box);
    graphic->Draw(painter, QRect(0, 0, graphic->Width(), graphic->Height()), 32);
    painter.end();
    benchmark::DoNotOptimize(box.constBits());
  }
}

// libjpeg with nothing around it: the file's bytes decoded straight into one buffer of RGB
// rows, several lines a call, with the library's default error handling.
void LibjpegAlone(benchmark::State& state) {
  const std::string path = bench::JpegFixture();
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = bench::ReadFile(path);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * 3;
    std::unique_ptr<JSAMPLE[]> pixels(new JSAMPLE[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[4];
      for (int i = 0; i < 4; ++i)
        rows[i] = pixels.get() +
                  stride * std::min<std::size_t>(info.output_scanline + i, info.output_height - 1);
      jpeg_read_scanlines(&info, rows, 4);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
  }
}

void GifLoad(benchmark::State& state) {
  const std::string path = bench::GifFixture(int(state.range(0)));
  for (auto _ : state) {
    try {
      std::unique_ptr<TGraphic> graphic = LoadGraphicFromFile(path);
      benchmark::DoNotOptimize(graphic.get());
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      break;
    }
  }
}

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t count = std::min(std::size_t(length), input->size - input->position);
  std::memcpy(buffer, input->data + input->position, count);
  input->position += count;
  return int(count);
}

void GifSlurp(benchmark::State& state) {
  const std::string path = bench::GifFixture(int(state.range(0)));
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = bench::ReadFile(path);
    MemoryInput input{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("DGifSlurp failed");
      break;
    }
    benchmark::DoNotOptimize(gif->SavedImages);
    DGifCloseFile(gif, &error);
  }
}

}  // namespace

BENCHMARK(JpegLoadAndFirstDraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(LibjpegAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// 300 frames is the size the figure is asked for; 200 frames of 640 x 480 stay within the
// readers' shared pixel budget at 4 bytes a pixel.
BENCHMARK(GifLoad)->Arg(300)->Arg(200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(GifSlurp)->Arg(300)->Arg(200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
