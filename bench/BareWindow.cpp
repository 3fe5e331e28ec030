// A plain Qt Widgets window of the main window's size, the floor of the whole-process figures.
// Built twice: as the bare window alone, and with a box of the preview's size that draws a
// picture loaded through graphics/ (the peak memory of a 24 MP JPEG).
//
//   bench-bare-window [--label] [--exit-after-paint]
//   bench-picture-window FILE [--exit-after-paint]
//
// With --exit-after-paint the program ends after its first paint and prints its peak resident
// size ("peak_rss_kb N") and, with a picture, the bytes of its decoded 24-bit bitmap. With
// --label the window shows one QLabel: the least start-up of any window with text, which pays
// for the font set-up (fontconfig, one font engine) that the empty window never needs.
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

#ifdef HEXCOLOR_BENCH_PICTURE
#include "graphics/Picture.h"
#endif

namespace {

long PeakRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class Window : public QWidget {
 public:
  explicit Window(bool exitAfterPaint) : exitAfterPaint_(exitAfterPaint) {
    setWindowTitle(QStringLiteral("bare"));
    setFixedSize(415, 238);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (exitAfterPaint_ && !quitting_) {
      quitting_ = true;
      // After this paint has reached the screen.
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
  }

 private:
  bool exitAfterPaint_;
  bool quitting_ = false;
};

#ifdef HEXCOLOR_BENCH_PICTURE
// The preview box's job: the picture at its own size from the top-left corner, cut by the box.
class PictureBox : public QWidget {
 public:
  PictureBox(QWidget* parent, TGraphic& graphic) : QWidget(parent), graphic_(graphic) {
    setGeometry(3, 3, 164, 134);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    graphic_.Draw(painter, QRect(0, 0, graphic_.Width(), graphic_.Height()), 32);
  }

 private:
  TGraphic& graphic_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  bool exitAfterPaint = false;
  bool label = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exit-after-paint") == 0)
      exitAfterPaint = true;
    else if (std::strcmp(argv[i], "--label") == 0)
      label = true;
    else
      file = argv[i];
  }
  Window window(exitAfterPaint);
  if (label) (new QLabel(QStringLiteral("#000000"), &window))->move(82, 145);
#ifdef HEXCOLOR_BENCH_PICTURE
  if (!file) {
    std::fprintf(stderr, "usage: bench-picture-window FILE [--exit-after-paint]\n");
    return 2;
  }
  std::unique_ptr<TGraphic> graphic;
  try {
    graphic = LoadGraphicFromFile(file);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-picture-window: %s\n", error.what());
    return 1;
  }
  new PictureBox(&window, *graphic);
#else
  (void)file;
#endif
  window.show();
  const int status = application.exec();
  if (exitAfterPaint) {
    std::printf("peak_rss_kb %ld\n", PeakRssKb());
#ifdef HEXCOLOR_BENCH_PICTURE
    std::printf("bitmap_bytes %lld\n", 3LL * graphic->Width() * graphic->Height());
#endif
  }
  return status;
}
