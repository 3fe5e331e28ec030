// Text (MetaDeviceText.cpp, MetaCharset.cpp): where it is drawn, in what colour and size, on
// mappings of every kind and reference devices of oblong pixels, turned, by glyph index and in
// the font's character set.
#include <gtest/gtest.h>

#include "MetafileFixtures.h"

namespace metafile_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

TEST(MetafilePlay, TextIsDrawnInTheTextColourAtItsReference) {
  const Bytes font = EmfFont(1, -300, 0, 700);  // bold
  auto emf = Load(Emf({font, EmfSelect(1), EmfRecord(24, {kRefRed}), EmfRecord(18, {1}),
                       EmfTextOutW(QPoint(100, 100), u"HH")}));
  // SmallTextOut: reference, count, options, graphics mode, scales, then the string; 8-bit
  // characters with no rectangle, or 16-bit ones after a rectangle.
  constexpr std::int32_t kOne = 0x3F800000;  // 1.0f
  auto small = [&](std::int32_t options, std::initializer_list<std::int32_t> rect,
                   const Bytes& string) {
    std::vector<std::int32_t> fields = {100, 100, 2, options, 1, kOne, kOne};
    fields.insert(fields.end(), rect);
    Bytes tail;
    for (std::int32_t f : fields) Put32(tail, std::uint32_t(f));
    PutBytes(tail, string);
    return Load(Emf({font, EmfSelect(1), EmfRecord(24, {kRefRed}), EmfRecord(18, {1}),
                     EmfRecord(108, {}, tail)}));
  };
  auto smallNarrow = small(0x300, {}, Bytes{'H', 'H', 0, 0});
  auto smallWide = small(0, {0, 0, -1, -1}, Utf16(u"HH"));
  // WMF: CreateFontIndirect (height -300, bold, "Arial"), TextOut "HH" at (100, 100).
  auto wmf = Load(
      Wmf({WmfRecord(0x02FB, {-300, 0, 0, 0, 700, 0, 0, 0, 0}, Bytes{'A', 'r', 'i', 'a', 'l', 0}),
           WmfRecord(0x012D, {0}), WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
           WmfRecord(0x0102, {1}), WmfRecord(0x0521, {2, 'H' | ('H' << 8), 100, 100})}));
  ASSERT_TRUE(emf && wmf && smallNarrow && smallWide);
  const std::pair<const char*, TGraphic*> drawn[] = {{"EMF ExtTextOutW", emf.get()},
                                                     {"WMF TextOut", wmf.get()},
                                                     {"EMF SmallTextOut, 8-bit", smallNarrow.get()},
                                                     {"EMF SmallTextOut, 16-bit", smallWide.get()}};
  for (const auto& [name, graphic] : drawn) {
    SCOPED_TRACE(name);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    // Aligned top left at (16, 13) in the box, letters about 40 pixels high.
    EXPECT_GT(CountColor(image, QRect(14, 11, 60, 50), kRed), 50);
    EXPECT_EQ(CountColor(image, QRect(0, 0, 12, 134), kRed), 0);
    EXPECT_EQ(CountColor(image, QRect(0, 70, 164, 64), kRed), 0);
  }
}

// Where a text's red ink lies, and the pieces it falls into along its baseline: where each
// starts, in image pixels along that axis. An anti-aliased edge counts when it is more red
// than white.
struct TextInk {
  QRect bounds;
  std::vector<int> pieceStarts;
};

TextInk RedInk(const QImage& image, Qt::Orientation baseline) {
  TextInk ink;
  const bool horizontal = baseline == Qt::Horizontal;
  std::vector<bool> inked(std::size_t(horizontal ? image.width() : image.height()), false);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) < 160 || qGreen(p) >= 128) continue;
      ink.bounds |= QRect(x, y, 1, 1);
      inked[std::size_t(horizontal ? x : y)] = true;
    }
  for (std::size_t i = 0; i < inked.size(); ++i)
    if (inked[i] && (i == 0 || !inked[i - 1])) ink.pieceStarts.push_back(int(i));
  return ink;
}

// The same picture drawn 200 x 200 and then 100 x 200, half as wide for its height. An EMF is
// mapped onto its destination as a whole, its text included: the glyphs get narrower with
// everything else, along the baseline or across it, and stay apart where the spacing array
// puts them. A WMF's text takes its height from the vertical mapping and its width from the
// font.
TEST(MetafilePlay, TextInADestinationOfOtherProportions) {
  auto emfText = [](std::int32_t escapement, QPoint at, const std::vector<std::int32_t>& dx) {
    return Emf({EmfFont(1, -150, escapement, 400), EmfSelect(1), EmfRecord(24, {kRefRed}),
                EmfRecord(18, {1}), EmfTextOutW(at, u"HHH", dx)});
  };
  const Bytes wmfText =
      Wmf({WmfRecord(0x02FB, {-150, 0, 0, 0, 400, 0, 0, 0, 0}, Bytes{'A', 'r', 'i', 'a', 'l', 0}),
           WmfRecord(0x012D, {0}), WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
           WmfRecord(0x0102, {1}),
           WmfRecord(0x0521, {3, 'H' | ('H' << 8), 'H', 300, 50})});  // TextOut "HHH"
  struct Case {
    const char* name;
    Bytes file;
    Qt::Orientation baseline;
    double alongScale, acrossScale;  // the narrow drawing's extents against the square one's
    int pitch;  // pixels from one letter to the next in the square drawing; 0: the font's
  };
  const Case cases[] = {
      {"EMF ExtTextOutW with a spacing array", emfText(0, {100, 300}, {150, 150, 150}),
       Qt::Horizontal, 0.5, 1, 30},
      {"EMF ExtTextOutW at the font's own advances", emfText(0, {100, 300}, {}), Qt::Horizontal,
       0.5, 1, 0},
      {"EMF ExtTextOutW turned a quarter, spaced", emfText(900, {300, 900}, {150, 150, 150}),
       Qt::Vertical, 1, 0.5, 30},
      {"WMF TextOut", wmfText, Qt::Horizontal, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(c.file);
    ASSERT_TRUE(graphic);
    const QSize box(200, 200);
    const TextInk square = RedInk(DrawOnWhite(*graphic, QRect(0, 0, 200, 200), box), c.baseline);
    const TextInk narrow = RedInk(DrawOnWhite(*graphic, QRect(0, 0, 100, 200), box), c.baseline);
    const bool horizontal = c.baseline == Qt::Horizontal;
    auto along = [&](const QRect& r) { return horizontal ? r.width() : r.height(); };
    auto across = [&](const QRect& r) { return horizontal ? r.height() : r.width(); };
    // Letters about 22 pixels high in both drawings, three apart from each other in each.
    EXPECT_NEAR(horizontal ? square.bounds.height() : square.bounds.width(), 22, 4);
    ASSERT_EQ(square.pieceStarts.size(), 3u);
    EXPECT_EQ(narrow.pieceStarts.size(), 3u) << "letters run into each other";
    EXPECT_NEAR(along(narrow.bounds), c.alongScale * along(square.bounds), 2);
    EXPECT_NEAR(across(narrow.bounds), c.acrossScale * across(square.bounds), 2);
    if (c.pitch == 0) continue;
    for (std::size_t i = 1; i < 3; ++i)
      EXPECT_NEAR(square.pieceStarts[i] - square.pieceStarts[i - 1], c.pitch, 1);
    for (std::size_t i = 1; i < narrow.pieceStarts.size(); ++i)
      EXPECT_NEAR(narrow.pieceStarts[i] - narrow.pieceStarts[i - 1], c.pitch * c.alongScale, 1);
  }
}

// The records that draw red transparent text with `font` in an EMF, after `setup`.
std::vector<Bytes> EmfRedText(std::vector<Bytes> setup, const FontSpec& font, Bytes text) {
  for (Bytes r : {EmfFont(1, font), EmfSelect(1), EmfRecord(24, {kRefRed}), EmfRecord(18, {1}),
                  std::move(text)})
    setup.push_back(std::move(r));
  return setup;
}

// CREATEFONTINDIRECT of `font` into the first free slot, its face in single bytes.
Bytes WmfFont(const FontSpec& font) {
  Bytes face;
  for (char16_t c : font.face) face.push_back(std::uint8_t(c));
  face.push_back(0);
  if (face.size() % 2) face.push_back(0);
  // Height, width, escapement, orientation, weight, then italic and underline, strike-out and
  // charset, output and clip precision, quality and pitch, a byte each.
  return WmfRecord(0x02FB,
                   {font.height, font.width, font.escapement, font.escapement, font.weight, 0,
                    font.charset << 8, font.clipPrecision << 8, 0},
                   face);
}

// The same in a WMF: the font goes to slot 0.
std::vector<Bytes> WmfRedText(std::vector<Bytes> setup, const FontSpec& font, Bytes text) {
  for (Bytes r :
       {WmfFont(font), WmfRecord(0x012D, {0}), WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
        WmfRecord(0x0102, {1}), std::move(text)})
    setup.push_back(std::move(r));
  return setup;
}

// META_TEXTOUT of the single-byte `text` at (x, y).
Bytes WmfTextOut(const Bytes& text, int x, int y) {
  Bytes string = text;
  if (string.size() % 2) string.push_back(0);
  Bytes tail;
  Put16(tail, std::uint32_t(text.size()));
  PutBytes(tail, string);
  Put16(tail, std::uint32_t(y));
  Put16(tail, std::uint32_t(x));
  return WmfRecord(0x0521, {}, tail);
}

// How many pixels of `a` and `b` differ; all of them when their sizes do.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Draws `graphic` into the whole of a white image of `size`.
QImage DrawAll(TGraphic& graphic, QSize size) {
  return DrawOnWhite(graphic, QRect(QPoint(0, 0), size), size);
}

// A reference device whose pixels are taller than they are wide: 1000 pixels over 100 mm
// across and 125 mm down. The picture keeps its proportions in millimetres, so each reference
// pixel comes out 1.25 times taller than wide, and the glyphs with them: they keep the width
// their places in the spacing array give them, and stay apart.
TEST(MetafilePlay, TextOnAReferenceDeviceOfOblongPixels) {
  const std::vector<Bytes> records =
      EmfRedText({}, {}, EmfTextOutW(QPoint(100, 300), u"HHH", {100, 100, 100}));
  EmfFrame oblong;
  oblong.mmH = 125;
  auto square = Load(Emf(records)), tall = Load(Emf(records, oblong));
  ASSERT_TRUE(square && tall);
  const QSize own(378, 378);  // both frames are 100 mm square
  ASSERT_EQ(QSize(tall->Width(), tall->Height()), own);
  const TextInk a = RedInk(DrawAll(*square, own), Qt::Horizontal);
  const TextInk b = RedInk(DrawAll(*tall, own), Qt::Horizontal);
  EXPECT_NEAR(b.bounds.height(), 1.25 * a.bounds.height(), 2);
  EXPECT_NEAR(b.bounds.width(), a.bounds.width(), 2);
  EXPECT_EQ(b.pieceStarts.size(), 3u) << "letters run into each other";
}

// LOGFONT's width is the font's average character width in logical units: the glyphs are
// widened or narrowed along their baseline by its ratio to the font's own, which for these
// faces is their weighted average of the small letters and the space (0.4417 of the height
// for Arial, as for the Liberation Sans that stands in for it).
TEST(MetafilePlay, LogFontWidthScalesTheGlyphsAlongTheirBaseline) {
  const std::vector<Bytes> halfWide = {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}),
                                       EmfRecord(11, {500, 1000})};
  struct Case {
    const char* name;
    std::function<Bytes(std::int32_t width)> file;  // "HHH" in a font of that width
    Qt::Orientation baseline;
    std::int32_t width;
    double scale;  // the text's extent along its baseline against the font's own width's
  };
  auto emf = [](std::vector<Bytes> setup, std::int32_t escapement, QPoint at) {
    return [=](std::int32_t width) {
      return Emf(
          EmfRedText(setup, {.width = width, .escapement = escapement}, EmfTextOutW(at, u"HHH")));
    };
  };
  auto wmf = [](std::int32_t width) {
    return Wmf(WmfRedText({}, {.width = width}, WmfTextOut({'H', 'H', 'H'}, 100, 300)));
  };
  const Case cases[] = {
      {"EMF, the font's own average", emf({}, 0, {100, 300}), Qt::Horizontal, 66, 1.0},
      {"EMF, half again as wide", emf({}, 0, {100, 300}), Qt::Horizontal, 100, 1.51},
      {"EMF, half as wide", emf({}, 0, {100, 300}), Qt::Horizontal, 33, 0.5},
      {"EMF, turned a quarter", emf({}, 900, {300, 900}), Qt::Vertical, 100, 1.51},
      {"EMF, logical units half a pixel across: the own average is 132",
       emf(halfWide, 0, {200, 300}), Qt::Horizontal, 132, 1.0},
      {"WMF, half again as wide", wmf, Qt::Horizontal, 100, 1.51},
  };
  const QSize size(378, 378);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto own = Load(c.file(0)), set = Load(c.file(c.width));
    ASSERT_TRUE(own && set);
    const TextInk a = RedInk(DrawAll(*own, size), c.baseline);
    const TextInk b = RedInk(DrawAll(*set, size), c.baseline);
    auto along = [&](const QRect& r) {
      return c.baseline == Qt::Horizontal ? r.width() : r.height();
    };
    auto across = [&](const QRect& r) {
      return c.baseline == Qt::Horizontal ? r.height() : r.width();
    };
    ASSERT_GT(along(a.bounds), 30);
    EXPECT_NEAR(double(along(b.bounds)) / along(a.bounds), c.scale, 0.04);
    EXPECT_NEAR(across(b.bounds), across(a.bounds), 1);
  }
}

// Which way a turned text goes: the side of its reference point its ink lies on, across and
// down the image (-1 left or up, +1 right or down).
struct Side {
  int x, y;
};

Side InkSide(const QImage& image, QPoint reference) {
  const QRect ink = RedInk(image, Qt::Horizontal).bounds;
  auto side = [](int centre, int at) { return centre > at + 4 ? 1 : centre < at - 4 ? -1 : 0; };
  return {side(ink.center().x(), reference.x()), side(ink.center().y(), reference.y())};
}

// An escapement turns text counter-clockwise in a coordinate system whose y axis points down,
// as on the screen. A TrueType font follows the coordinate system's handedness, with
// CLIP_LH_ANGLES or without: where the mapping turns one axis over, it turns the other way on
// the screen, upright in the compatible graphics mode. In the advanced mode the text follows
// the whole mapping and is mirrored with it. Top-left aligned "HHH" at the middle of the
// picture: a text going up lies right of and above its reference point, one going down
// left of and below it; mirrored, the other way across.
TEST(MetafilePlay, TurnedTextFollowsTheHandednessOfTheMapping) {
  enum Axes { kYDown, kYUp, kXLeft, kBothOver };
  struct Case {
    Axes axes;
    bool wmf;
    std::uint8_t clipPrecision;
    std::int32_t graphicsMode;
    std::int32_t escapement;
    Side side;
  };
  const Side up{1, -1}, down{-1, 1}, upMirrored{-1, -1}, downMirrored{1, 1};
  std::vector<Case> cases;
  for (std::uint8_t clip : {0x00, 0x10})
    for (std::int32_t mode : {1, 2}) {
      cases.push_back({kYDown, false, clip, mode, 900, up});
      cases.push_back({kYDown, false, clip, mode, 2700, down});
      cases.push_back({kYUp, false, clip, mode, 900, mode == 1 ? down : downMirrored});
      cases.push_back({kYUp, false, clip, mode, 2700, mode == 1 ? up : upMirrored});
    }
  cases.push_back({kXLeft, false, 0x10, 1, 900, down});
  cases.push_back({kBothOver, false, 0x10, 1, 900, up});
  cases.push_back({kYDown, true, 0x00, 1, 900, up});
  cases.push_back({kYUp, true, 0x00, 1, 900, down});
  cases.push_back({kYUp, true, 0x10, 1, 2700, up});
  const char* const kAxes[] = {"y down", "y up", "x to the left", "both turned over"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kAxes[c.axes]) + (c.wmf ? ", WMF" : ", EMF") + ", clip precision " +
                 std::to_string(c.clipPrecision) + ", graphics mode " +
                 std::to_string(c.graphicsMode) + ", escapement " + std::to_string(c.escapement));
    // The window spans 1000 units each way, turned over as asked, over 1000 reference pixels.
    const int ex = c.axes == kXLeft || c.axes == kBothOver ? -1000 : 1000;
    const int ey = c.axes == kYUp || c.axes == kBothOver ? -1000 : 1000;
    const FontSpec font{.escapement = c.escapement, .clipPrecision = c.clipPrecision};
    Bytes file;
    if (c.wmf) {
      // A WMF's window is mapped onto its own size.
      file = Wmf(WmfRedText(
          {WmfRecord(0x0103, {8}), WmfRecord(0x020B, {ey < 0 ? 1000 : 0, ex < 0 ? 1000 : 0}),
           WmfRecord(0x020C, {ey, ex})},
          font, WmfTextOut({'H', 'H', 'H'}, 500, 500)));
    } else {
      file = Emf(EmfRedText(
          {EmfRecord(17, {8}), EmfRecord(10, {ex < 0 ? 1000 : 0, ey < 0 ? 1000 : 0}),
           EmfRecord(9, {ex, ey}), EmfRecord(11, {1000, 1000})},
          font, EmfTextOutW(u"HHH", {.at = {500, 500}, .graphicsMode = c.graphicsMode})));
    }
    auto graphic = Load(file);
    ASSERT_TRUE(graphic);
    const Side side = InkSide(DrawAll(*graphic, QSize(200, 200)), QPoint(100, 100));
    EXPECT_EQ(side.x, c.side.x);
    EXPECT_EQ(side.y, c.side.y);
  }
}

// An escapement is any 32-bit count of tenths of a degree; whole turns beyond it change
// nothing. The largest and the smallest turn text as far as 84.7 and -84.8 degrees do, in
// either graphics mode: the same pixels within a few at the glyphs' edges, and the ink on
// the same side of the reference point, up or down.
TEST(MetafilePlay, EscapementsOfEveryTurnTurnTextByTheAngleLeft) {
  struct Case {
    std::int32_t escapement, withinATurn;
  };
  const Case cases[] = {{std::numeric_limits<std::int32_t>::max(), 847},
                        {std::numeric_limits<std::int32_t>::min(), -848},
                        {3600 * 5 + 900, 900}};
  for (std::int32_t mode : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE("graphics mode " + std::to_string(mode) + ", escapement " +
                   std::to_string(c.escapement));
      auto draw = [&](std::int32_t escapement) {
        auto graphic = Load(Emf(EmfRedText(
            {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}), EmfRecord(11, {1000, 1000})},
            {.escapement = escapement},
            EmfTextOutW(u"HHH", {.at = {500, 500}, .graphicsMode = mode}))));
        return graphic ? DrawAll(*graphic, QSize(200, 200)) : QImage();
      };
      const QImage turned = draw(c.escapement), reference = draw(c.withinATurn);
      ASSERT_FALSE(turned.isNull());
      ASSERT_FALSE(reference.isNull());
      const Side side = InkSide(turned, QPoint(100, 100)),
                 expected = InkSide(reference, {100, 100});
      EXPECT_EQ(side.x, expected.x);
      EXPECT_EQ(side.y, expected.y);
      EXPECT_NE(expected.y, 0);
      EXPECT_LE(DifferingPixels(turned, reference), 20);
    }
}

// In the advanced graphics mode text is mapped as everything else is: under a mapping that
// halves the height, the glyphs keep their width and lose half their height. In the compatible
// mode only the height follows the mapping, and the glyphs keep their proportions.
TEST(MetafilePlay, AdvancedModeTextFollowsTheWholeMapping) {
  const std::vector<Bytes> halfHigh = {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}),
                                       EmfRecord(11, {1000, 500})};
  auto text = [&](std::int32_t mode) {
    return Load(Emf(
        EmfRedText(halfHigh, {}, EmfTextOutW(u"HHH", {.at = {100, 600}, .graphicsMode = mode}))));
  };
  auto compatible = text(1), advanced = text(2);
  ASSERT_TRUE(compatible && advanced);
  const QSize size(378, 378);
  const QRect a = RedInk(DrawAll(*compatible, size), Qt::Horizontal).bounds;
  const QRect b = RedInk(DrawAll(*advanced, size), Qt::Horizontal).bounds;
  EXPECT_NEAR(b.height(), a.height(), 1);
  EXPECT_NEAR(double(b.width()) / a.width(), 2.0, 0.08);
}

// With ETO_GLYPH_INDEX the string holds the font's glyph indices, not characters: those of
// "HIH" in the face that stands in for Arial draw what "HIH" does.
TEST(MetafilePlay, GlyphIndicesDrawTheFontsGlyphs) {
  constexpr std::int32_t kGlyphIndex = 0x10;
  const QList<quint32> glyphs = QRawFont::fromFont(QFont("Arial")).glyphIndexesForString("HIH");
  ASSERT_EQ(glyphs.size(), 3);
  std::u16string indices;
  for (quint32 g : glyphs) indices.push_back(char16_t(g));
  ASSERT_NE(indices, u"HIH");
  auto characters = Load(Emf(EmfRedText({}, {}, EmfTextOutW(u"HIH", {.at = {100, 300}}))));
  auto byIndex = Load(
      Emf(EmfRedText({}, {}, EmfTextOutW(indices, {.at = {100, 300}, .options = kGlyphIndex}))));
  auto spaced = Load(Emf(EmfRedText(
      {}, {},
      EmfTextOutW(indices, {.at = {100, 300}, .dx = {120, 120, 120}, .options = kGlyphIndex}))));
  auto spacedCharacters =
      Load(Emf(EmfRedText({}, {}, EmfTextOutW(u"HIH", {.at = {100, 300}, .dx = {120, 120, 120}}))));
  ASSERT_TRUE(characters && byIndex && spaced && spacedCharacters);
  const QSize size(378, 378);
  EXPECT_EQ(DifferingPixels(DrawAll(*byIndex, size), DrawAll(*characters, size)), 0);
  EXPECT_EQ(DifferingPixels(DrawAll(*spaced, size), DrawAll(*spacedCharacters, size)), 0);
}

// The single-byte strings of EXTTEXTOUTA and of the old format's text are in the font's
// character set: the ANSI one is code page 1252, the others their own code pages. Each draws
// as the same text in UTF-16 does.
TEST(MetafilePlay, SingleByteTextIsReadInTheFontsCharacterSet) {
  struct Case {
    const char* name;
    std::uint8_t charset;
    Bytes bytes;
    std::u16string text;
    // A spacing array of an entry a byte, and the same an entry a character.
    std::vector<std::int32_t> byteDx = {}, charDx = {};
  };
  const Case cases[] = {
      {"ANSI: the euro sign and quotation marks", 0, {0x80, 0x93, 'A', 0x94}, u"€“A”"},
      {"ANSI: accented letters", 0, {'A', 0xE9}, u"Aé"},
      {"DEFAULT_CHARSET is the ANSI code page", 1, {0x80, 0x85}, u"€…"},
      {"RUSSIAN_CHARSET, code page 1251", 204, {0xC4, 0xE0}, u"Да"},
      {"GREEK_CHARSET, code page 1253", 161, {0xC4, 0xE1}, u"Δα"},
      {"EASTEUROPE_CHARSET, code page 1250", 238, {0x8A, 0xE8}, u"Šč"},
      {"OEM_CHARSET, code page 437", 255, {0x80, 0x82}, u"Çé"},
      {"CHINESEBIG5_CHARSET, code page 950", 136, {0xBC, 0xD0, 'A'}, u"標A"},
      {"CHINESEBIG5_CHARSET, a character of two bytes spaced by both",
       136,
       {'A', 0xBC, 0xD0, 'A'},
       u"A標A",
       {90, 100, 60, 80},
       {90, 160, 80}},
  };
  const QSize size(378, 378);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FontSpec font{.charset = c.charset};
    auto narrow = Load(Emf(EmfRedText(
        {}, font, EmfTextOut(false, c.bytes, c.bytes.size(), {.at = {100, 300}, .dx = c.byteDx}))));
    auto wide =
        Load(Emf(EmfRedText({}, font, EmfTextOutW(c.text, {.at = {100, 300}, .dx = c.charDx}))));
    ASSERT_TRUE(narrow && wide);
    const QImage expected = DrawAll(*wide, size);
    ASSERT_GT(CountColor(expected, QRect(QPoint(0, 0), size), kRed), 20);
    EXPECT_EQ(DifferingPixels(DrawAll(*narrow, size), expected), 0);
    if (!c.byteDx.empty()) continue;
    // The WMF's window is the EMF's reference device, and its text comes out the same.
    auto wmf = Load(Wmf(WmfRedText({}, font, WmfTextOut(c.bytes, 100, 300))));
    ASSERT_TRUE(wmf);
    EXPECT_EQ(DifferingPixels(DrawAll(*wmf, size), expected), 0);
  }
}

}  // namespace
}  // namespace metafile_test
