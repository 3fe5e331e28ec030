// The metafiles of the public suites beside the project: each loads or is refused and draws, the
// known good ones draw something, clip art has the colours of its reference rendering.
#include <gtest/gtest.h>

#include "MetafileFixtures.h"

namespace metafile_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

std::vector<std::filesystem::path> SuiteMetafiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root(HEXCOLOR_SUITES_DIR);
  if (!std::filesystem::is_directory(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".wmf" || ext == ".emf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MetafileSuites, EveryFileLoadsOrIsRefusedAndDraws) {
  const auto files = SuiteMetafiles();
  if (files.empty())
    GTEST_SKIP() << "no metafiles: the public suites are not at " HEXCOLOR_SUITES_DIR;
  int loaded = 0, refused = 0, stopped = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    ReadResult result = ReadMetafile(ReadFileBytes(path));
    if (!result.Ok()) {
      EXPECT_EQ(result.Error().message, "Metafile is not valid");
      ++refused;
      continue;
    }
    ++loaded;
    TGraphic& graphic = *result.Value();
    DrawOnWhite(graphic, QRect(0, 0, graphic.Width(), graphic.Height()));
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const MetaPlayResult played =
        static_cast<TMetafile&>(graphic).Render(image, QRect(QPoint(0, 0), kBox));
    stopped += played.capped || played.timedOut;
  }
  std::cout << "metafiles in the suites: " << files.size() << ", loaded " << loaded << ", refused "
            << refused << ", stopped by a bound " << stopped << "\n";
  EXPECT_GT(loaded, 0);
}

TEST(MetafileSuites, KnownGoodFilesLoadAndDrawSomething) {
  const std::filesystem::path root(HEXCOLOR_SUITES_DIR);
  if (!std::filesystem::is_directory(root))
    GTEST_SKIP() << "the public suites are not at " HEXCOLOR_SUITES_DIR;
  for (const char* name :
       {"made-here/shapes.emf", "made-here/shapes.wmf", "made-here/lo_drawing.emf",
        "made-here/lo_drawing.wmf", "pillow-images/Tests/images/drawing.emf",
        "pillow-images/Tests/images/drawing.wmf", "imagemagick-wmf/PerlMagick/t/wmf/clock.wmf",
        "imagemagick-wmf/PerlMagick/t/wmf/wizard.wmf", "libuemf/test_libuemf_ref.emf",
        "libuemf/test_libuemf_ref.wmf"}) {
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(root / name)) continue;
    auto graphic = Load(ReadFileBytes(root / name));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    EXPECT_LT(CountColor(image, QRect(QPoint(0, 0), kBox), kWhite), kBox.width() * kBox.height());
  }
}

// How far apart the colour mixes of two images are: half the summed difference of the shares
// of 64 colour bins, from 0 (the same mix) to 1 (nothing in common). The reference renderer
// places the picture a few percent differently, so pixel-by-pixel differences would measure
// that offset rather than what was drawn.
double ColourMixDistance(const QImage& a, const QImage& b) {
  auto shares = [](const QImage& image) {
    std::vector<double> bins(64);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        bins[std::size_t((qRed(p) / 64) * 16 + (qGreen(p) / 64) * 4 + qBlue(p) / 64)] +=
            1.0 / (image.width() * image.height());
      }
    return bins;
  };
  const auto sa = shares(a), sb = shares(b);
  double distance = 0;
  for (std::size_t i = 0; i < sa.size(); ++i) distance += std::abs(sa[i] - sb[i]);
  return distance / 2;
}

TEST(MetafileSuites, ClipArtHasTheColoursOfItsReferenceRendering) {
  const std::filesystem::path dir = SuiteDir("imagemagick-wmf/PerlMagick/t");
  if (dir.empty()) GTEST_SKIP() << "imagemagick-wmf is not in " HEXCOLOR_SUITES_DIR;
  for (const char* name : {"clock", "wizard"}) {
    SCOPED_TRACE(name);
    const QImage gif(
        QString::fromStdString((dir / "reference/wmf" / (std::string(name) + ".gif")).string()));
    if (gif.isNull()) GTEST_SKIP() << "this Qt reads no GIF";
    QImage reference(gif.size(), QImage::Format_ARGB32);
    reference.fill(kWhite);
    QPainter(&reference).drawImage(0, 0, gif);
    auto graphic = Load(ReadFileBytes(dir / "wmf" / (std::string(name) + ".wmf")));
    ASSERT_TRUE(graphic);
    const QImage ours =
        DrawOnWhite(*graphic, QRect(QPoint(0, 0), reference.size()), reference.size());
    const double distance = ColourMixDistance(ours, reference);
    std::cout << name << ": colour mix distance from the reference " << distance << "\n";
    // Measured 0.03 and 0.05; a missing fill or a wrong brush moves a tenth of the picture.
    EXPECT_LT(distance, 0.1);
  }
}

}  // namespace
}  // namespace metafile_test
