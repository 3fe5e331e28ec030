// The drawing context a metafile's records are played into: the state of the old Windows
// graphics device (pen, brush, font, colours, modes, mapping, clipping, saved states, the object
// table and the path bracket) carried out on a QPainter. The WMF and EMF players decode records
// and call it; it knows nothing of either file layout.
//
// Every coordinate goes through one transform (world, then window to viewport, then reference
// device to the target image), is clamped, and strokes are clipped to the visible area before
// Qt's stroker sees them: a hostile file cannot make one record take seconds.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

struct MetaPen {
  std::uint32_t style = 0;  // PS_* style, end cap and join bits
  double width = 0;         // logical units; 0 is one device pixel
  QColor color = Qt::black;
  std::vector<double> dashes;  // user style, in logical units
};

struct MetaBrush {
  std::uint32_t style = 0;  // BS_SOLID, BS_NULL, BS_HATCHED, or a pattern
  QColor color = Qt::white;
  std::uint32_t hatch = 0;
  QImage pattern;
};

struct MetaFont {
  int height = 0;  // logical units; negative: character height, positive: cell height
  int width = 0;
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int pitchAndFamily = 0;
  QString face;
};

struct MetaRegion {
  QRectF bounds;  // logical units; only the region's bounding box is kept
};

// An object that takes a slot in the table but draws nothing here (a palette).
struct MetaPlaceholder {};

// An empty slot is std::monostate.
using MetaObject =
    std::variant<std::monostate, MetaPen, MetaBrush, MetaFont, MetaRegion, MetaPlaceholder>;

// GDI constants the players and the device share.
namespace gdi {
inline constexpr int kMmText = 1, kMmLoMetric = 2, kMmHiMetric = 3, kMmLoEnglish = 4,
                     kMmHiEnglish = 5, kMmTwips = 6, kMmIsotropic = 7, kMmAnisotropic = 8;
inline constexpr int kTransparent = 1, kOpaque = 2;
inline constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
inline constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoPdy = 0x2000;
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6,
                               kSrcInvert = 0x00660046, kPatCopy = 0x00F00021,
                               kBlackness = 0x00000042, kWhiteness = 0x00FF0062,
                               kNotSrcCopy = 0x00330008, kDstInvert = 0x00550009,
                               kPatInvert = 0x005A0049, kNop = 0x00AA0029;
}  // namespace gdi

struct MetaDc {
  MetaPen pen;
  MetaBrush brush;
  MetaFont font;
  QColor textColor = Qt::black;
  QColor bkColor = Qt::white;
  int bkMode = gdi::kOpaque;
  Qt::FillRule fillRule = Qt::OddEvenFill;
  int rop2 = 13;  // R2_COPYPEN
  std::uint32_t textAlign = 0;
  int mapMode = gdi::kMmText;
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  QTransform world;
  QPointF current{0, 0};        // logical units
  std::optional<QRegion> clip;  // target image pixels; none means unclipped
  bool clockwise = false;
  double miterLimit = 10;
};

class MetaDevice {
 public:
  // `referenceToImage` maps the metafile's reference device (pixels) onto the target image.
  // `pixelsPerMm` is the reference device's resolution, for the fixed mapping modes. A null
  // painter measures instead of drawing: every shape's bounds are gathered in Measured().
  MetaDevice(QPainter* painter, QSize imageSize, QTransform referenceToImage, QSizeF pixelsPerMm);

  MetaDc& Dc() { return dc_; }

  // The object table. Indices outside it are ignored; a WMF puts new objects in the first
  // free slot and grows its table up to a cap.
  void SetTableSize(std::size_t size);
  void PutObject(std::size_t index, MetaObject object);
  void PutObjectInFreeSlot(MetaObject object);
  void SelectObject(std::size_t index);
  void SelectStockObject(std::uint32_t stock);
  void DeleteObject(std::size_t index);
  // Pattern brushes keep their bitmaps in the table; a rendering keeps at most a fixed amount
  // of them. Returns `pattern`, or a null image once that amount is spent.
  QImage KeepPattern(QImage pattern);
  const MetaObject* Object(std::size_t index) const;

  // Mapping.
  void SetMapMode(int mode);
  void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
  void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
  QTransform LogicalToImage() const;

  // Drawing, in logical units. A shape is filled with the brush and outlined with the pen as
  // asked; inside a path bracket it is added to the path instead.
  void MoveTo(QPointF point);
  void LineTo(QPointF point);
  void Shape(const QPainterPath& path, bool fill, bool stroke);
  void Polyline(const std::vector<QPointF>& points, bool fromCurrent);
  void PolyBezier(const std::vector<QPointF>& points, bool fromCurrent);
  enum class ArcKind { Arc, Chord, Pie, ArcTo };
  void Arc(ArcKind kind, QRectF box, QPointF start, QPointF end);
  void AngleArc(QPointF center, double radius, double startDeg, double sweepDeg);
  void SetPixel(QPointF point, QColor color);
  void Text(QPointF reference, const QString& text, const std::vector<double>& dx,
            std::uint32_t options, std::optional<QRectF> rect);
  // Draws `source`'s `sourceRect` into the logical rectangle `dest` with a raster operation;
  // a null source paints with the brush (PATCOPY) or a fixed colour. `opacity` is a blend's
  // constant alpha.
  void Blit(const QImage& source, QRectF sourceRect, QRectF dest, std::uint32_t rop,
            double opacity = 1);
  void FillRegion(const std::vector<QRectF>& logicalRects, const MetaBrush& brush);

  // Clipping.
  void IntersectClip(QRectF logical);
  void ExcludeClip(QRectF logical);
  void OffsetClip(QPointF logical);
  void ResetClip();
  // Combines rectangles given in reference device pixels with the clip.
  void SelectClipRects(const std::vector<QRectF>& referenceRects, int mode);

  void SaveDc();
  void RestoreDc(int which);

  // The path bracket.
  void BeginPath();
  void EndPath() { inPath_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void WidenPath();
  void SelectClipPath(int mode);

  // The bounds of everything drawn, in image pixels, when measuring.
  QRectF Measured() const { return measured_; }

 private:
  QPainterPath ToImage(const QPainterPath& logical) const;
  QPointF ToImage(QPointF logical) const;
  void FillImagePath(const QPainterPath& path, const MetaBrush& brush);
  void StrokeImagePath(const QPainterPath& path);
  void DrawImagePath(const QPainterPath& path, bool fill, bool stroke);
  void ApplyClip();
  void CombineClip(const QRegion& region, int mode);
  QPen ImagePen() const;
  double PenWidthInImage() const;
  QFont ImageFont(double* pixelHeight) const;
  QColor RopColor(QColor color) const;
  bool RopIsNop() const { return dc_.rop2 == 11; }
  void Measure(const QRectF& rect);
  double LogicalScaleX() const;
  double LogicalScaleY() const;

  QPainter* painter_;
  QSize imageSize_;
  QTransform referenceToImage_;
  QSizeF pixelsPerMm_;
  MetaDc dc_;
  std::vector<MetaDc> saved_;
  std::vector<MetaObject> objects_;
  std::set<std::size_t> free_;  // empty slots below objects_.size(), lowest first
  QPainterPath path_;           // image pixels
  bool inPath_ = false;
  QRectF measured_;
  std::uint64_t patternBytes_ = 0;
};
