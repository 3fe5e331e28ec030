// Writes the application icon as PNG files for the desktop's icon theme: the 32 x 32 drawing at
// its own size and enlarged by whole factors, each pixel repeated, so the larger icons stay as
// crisp as the drawing. A size between two whole factors gets the largest enlargement that fits,
// in the middle of a transparent square: blending or repeating some pixels and not others would
// blur or distort a drawing made pixel by pixel.
//
//   hexcolor-render-icon SOURCE.bmp OUTPUT-FOLDER NAME SIZE...
// writes OUTPUT-FOLDER/<SIZE>x<SIZE>/apps/NAME.png for every SIZE.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>

namespace {

// The drawing enlarged by the largest whole factor that fits in size, pixels repeated, in the
// middle of a transparent square of that size where the factor does not fill it.
QImage Enlarged(const QImage& drawing, int size) {
  const int factor = size / drawing.width();
  const QImage enlarged = drawing.convertToFormat(QImage::Format_RGB32)
                              .scaled(drawing.width() * factor, drawing.height() * factor,
                                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (enlarged.width() == size) return enlarged;
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  const int margin = (size - enlarged.width()) / 2;
  QPainter(&icon).drawImage(margin, margin, enlarged);
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s SOURCE.bmp OUTPUT-FOLDER NAME SIZE...\n", argv[0]);
    return 2;
  }
  const QImage drawing(QString::fromLocal8Bit(argv[1]));
  if (drawing.isNull() || drawing.width() != drawing.height()) {
    std::fprintf(stderr, "%s: %s is not a square picture\n", argv[0], argv[1]);
    return 1;
  }
  const QDir output(QString::fromLocal8Bit(argv[2]));
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    if (size < drawing.width()) {
      std::fprintf(stderr, "%s: %s is smaller than the drawing's %d\n", argv[0], argv[i],
                   drawing.width());
      return 1;
    }
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    if (!output.mkpath(folder)) {
      std::fprintf(stderr, "%s: cannot make %s\n", argv[0], qPrintable(output.filePath(folder)));
      return 1;
    }
    const QImage icon = Enlarged(drawing, size);
    const QString file = output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!icon.save(file, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
      return 1;
    }
  }
  return 0;
}
