// The device's state: the object table, the mapping from logical units to image pixels, the
// clip and the saved states, and the one output every drawing goes through. The drawing itself
// is in the other MetaDevice*.cpp files.
#include "graphics/metafile/MetaDevice.h"

#include <algorithm>
#include <cmath>

#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDeviceGeometry.h"

using metadevice::Clamp;
using metadevice::kCoordinateLimit;
using metadevice::kMaxTextStretch;
using metadevice::kUnnoticedTextStretch;
using metadevice::PixelRect;

namespace {

// Caps the object table: SetTableSize truncates a larger header count to it, and
// PutObjectInFreeSlot stops growing the table here, so objects created beyond it are dropped.
constexpr std::size_t kMaxObjects = 65536;
// SaveDc ignores any save once this many states are held.
constexpr std::size_t kMaxSavedStates = 4096;
// A budget of 64 MiB for the pattern images kept by PatternBrush, summed over the device's whole
// life; a pattern that would pass it gets a brush with no image.
constexpr std::uint64_t kMaxPatternBytes = 64ull << 20;

}  // namespace

// True only when all nine matrix entries are finite; LogicalToImage uses it to catch mappings
// whose products overflowed to infinity or became NaN.
bool FiniteTransform(const QTransform& t) {
  return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
         std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
         std::isfinite(t.m13()) && std::isfinite(t.m23()) && std::isfinite(t.m33());
}

MetaDevice::MetaDevice(QPainter* painter, QSize imageSize, QTransform referenceToImage,
                       QSizeF pixelsPerMm)
    : painter_(painter),
      imageSize_(imageSize),
      referenceToImage_(referenceToImage),
      pixelsPerMm_(pixelsPerMm),
      beneath_(imageSize) {}

// A ratio that is not finite, not positive, or closer to 1 than kUnnoticedTextStretch becomes 1;
// any other is clamped into [1/kMaxTextStretch, kMaxTextStretch].
void MetaDevice::SetTextStretch(double widthForHeight) {
  textStretch_ = std::isfinite(widthForHeight) && widthForHeight > 0 &&
                         std::abs(widthForHeight - 1) >= kUnnoticedTextStretch
                     ? std::clamp(widthForHeight, 1 / kMaxTextStretch, kMaxTextStretch)
                     : 1;
}

void MetaDevice::SetTableSize(std::size_t size) {
  // Every slot starts empty, and every index is listed in free_, so free_ always names exactly the
  // empty slots.
  objects_.assign(std::min(size, kMaxObjects), MetaObject{});
  free_.clear();
  for (std::size_t i = 0; i < objects_.size(); ++i) free_.insert(free_.end(), i);
}

// An index outside the table is ignored. Storing an empty object frees the slot, and storing
// anything else takes it, which keeps free_ in step with the table.
void MetaDevice::PutObject(std::size_t index, MetaObject object) {
  if (index >= objects_.size()) return;
  objects_[index] = std::move(object);
  if (std::holds_alternative<std::monostate>(objects_[index]))
    free_.insert(index);
  else
    free_.erase(index);
}

void MetaDevice::PutObjectInFreeSlot(MetaObject object) {
  // With no slot free the table grows by one empty slot, which is listed as free and then filled
  // just below.
  if (free_.empty()) {
    // A file that creates more objects than its header said still plays, up to the cap.
    if (objects_.size() >= kMaxObjects) return;
    free_.insert(objects_.size());
    objects_.emplace_back();
  }
  const std::size_t index = *free_.begin();
  PutObject(index, std::move(object));
}

const MetaObject* MetaDevice::Object(std::size_t index) const {
  return index < objects_.size() ? &objects_[index] : nullptr;
}

// The selected object is copied into dc_, so deleting or replacing its slot later leaves the
// selection as it is. A region replaces the clip with its bounds, mapped through the current
// transform. An empty or out-of-range slot changes nothing.
void MetaDevice::SelectObject(std::size_t index) {
  const MetaObject* object = Object(index);
  if (!object) return;
  if (auto* pen = std::get_if<MetaPen>(object)) dc_.pen = *pen;
  if (auto* brush = std::get_if<MetaBrush>(object)) dc_.brush = *brush;
  if (auto* font = std::get_if<MetaFont>(object)) dc_.font = *font;
  if (auto* region = std::get_if<MetaRegion>(object)) {
    dc_.clip.reset();
    IntersectClip(region->bounds);
  }
}

namespace {

// The stock brushes: white, light grey, grey, dark grey, black and the null brush.
std::optional<MetaBrush> StockBrush(std::uint32_t stock) {
  // Indexed by the stock number: WHITE_BRUSH, 0, gives 255, and BLACK_BRUSH, 4, gives 0.
  static const int kBrushGreys[] = {255, 192, 128, 64, 0};
  if (stock <= gdi::kBlackBrush) {
    const int grey = kBrushGreys[stock];
    return MetaBrush{gdi::kBsSolid, QColor(grey, grey, grey), 0, {}};
  }
  if (stock == gdi::kNullBrush) return MetaBrush{gdi::kBsNull, Qt::white, 0, {}};
  return std::nullopt;
}

}  // namespace

void MetaDevice::SelectStockObject(std::uint32_t stock) {
  // The high bit is stripped, so the bare stock number and the flagged index both work.
  stock &= ~gdi::kStockObject;
  if (std::optional<MetaBrush> brush = StockBrush(stock)) {
    dc_.brush = std::move(*brush);
  } else if (stock == gdi::kWhitePen || stock == gdi::kBlackPen) {
    const QColor color = stock == gdi::kWhitePen ? QColor(Qt::white) : QColor(Qt::black);
    dc_.pen = MetaPen{gdi::kPsSolid, 0, color, {}, {}};
  } else if (stock == gdi::kNullPen) {
    dc_.pen = MetaPen{gdi::kPsNull, 0, Qt::black, {}, {}};
  } else if (stock >= gdi::kOemFixedFont && stock <= gdi::kDefaultGuiFont &&
             stock != gdi::kDefaultPalette) {
    dc_.font = MetaFont{};
  }
}

void MetaDevice::DeleteObject(std::size_t index) { PutObject(index, MetaObject{}); }

MetaBrush MetaDevice::PatternBrush(QImage pattern, bool mono) {
  MetaBrush brush{gdi::kBsDibPattern, Qt::black, 0, {}};
  const std::uint64_t bytes = std::uint64_t(std::max<qsizetype>(0, pattern.sizeInBytes()));
  // Written as a subtraction so the sum cannot overflow; patternBytes_ never passes the cap, so
  // the difference cannot go below zero. When the image does not fit, a black pattern brush with
  // no image is returned.
  if (bytes > kMaxPatternBytes - patternBytes_) return brush;
  patternBytes_ += bytes;
  brush.pattern = std::move(pattern);
  // A brush counts as mono only when its image was kept.
  brush.mono = mono && !brush.pattern.isNull();
  return brush;
}

std::optional<MetaBrush> MetaDevice::BrushAt(std::uint32_t index) const {
  // A flagged index names a stock object. Stock pens and fonts give no brush here.
  if (index & gdi::kStockObject) return StockBrush(index & ~gdi::kStockObject);
  const MetaObject* object = Object(index);
  const MetaBrush* brush = object ? std::get_if<MetaBrush>(object) : nullptr;
  return brush ? std::optional<MetaBrush>(*brush) : std::nullopt;
}

void MetaDevice::SetMapMode(int mode) {
  // Modes outside MM_TEXT to MM_ANISOTROPIC are ignored, and the previous mode stays.
  if (mode < gdi::kMmText || mode > gdi::kMmAnisotropic) return;
  dc_.mapMode = mode;
}

void MetaDevice::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  dc_.windowExt = QPointF(dc_.windowExt.x() * xNum / xDenom, dc_.windowExt.y() * yNum / yDenom);
}

void MetaDevice::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  dc_.viewportExt =
      QPointF(dc_.viewportExt.x() * xNum / xDenom, dc_.viewportExt.y() * yNum / yDenom);
}

QTransform MetaDevice::LogicalToImage() const {
  double sx = 1, sy = 1;
  // The fixed modes turn millimetres per unit into pixels per unit, and they negate y because
  // their y axis points up. For example, MM_LOMETRIC at 4 px/mm gives sx = 0.4 and sy = -0.4.
  auto fixed = [&](double mmPerUnit) {
    sx = mmPerUnit * pixelsPerMm_.width();
    sy = -mmPerUnit * pixelsPerMm_.height();
  };
  switch (dc_.mapMode) {
    case gdi::kMmLoMetric:
      fixed(0.1);
      break;
    case gdi::kMmHiMetric:
      fixed(0.01);
      break;
    case gdi::kMmLoEnglish:
      fixed(0.254);
      break;
    case gdi::kMmHiEnglish:
      fixed(0.0254);
      break;
    case gdi::kMmTwips:
      // A twip is 1/1440 inch, that is 25.4/1440 mm.
      fixed(25.4 / 1440);
      break;
    case gdi::kMmIsotropic:
    case gdi::kMmAnisotropic: {
      // A zero window extent counts as 1, which keeps the scale from dividing by zero.
      const double wx = dc_.windowExt.x() != 0 ? dc_.windowExt.x() : 1;
      const double wy = dc_.windowExt.y() != 0 ? dc_.windowExt.y() : 1;
      sx = dc_.viewportExt.x() / wx;
      sy = dc_.viewportExt.y() / wy;
      // Both axes take the smaller magnitude and keep their own signs. For example, sx = 2 and sy
      // = -3 become 2 and -2.
      if (dc_.mapMode == gdi::kMmIsotropic) {
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    }
    default:
      break;
  }
  // Sends windowOrg to viewportOrg: x' = viewportOrg.x + (x - windowOrg.x) * sx.
  const QTransform page(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                        dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
  // QTransform applies the left factor first, so the world transform acts before the page mapping,
  // and the reference-to-image mapping acts last.
  const QTransform total = dc_.world * page * referenceToImage_;
  // A degenerate mapping sends everything far off the image rather than producing NaNs.
  if (!FiniteTransform(total)) return QTransform(0, 0, 0, 0, -kCoordinateLimit, -kCoordinateLimit);
  return total;
}

QPointF MetaDevice::ToImage(QPointF logical) const {
  const QPointF p = LogicalToImage().map(logical);
  return QPointF(Clamp(p.x()), Clamp(p.y()));
}

QPainterPath MetaDevice::ToImage(const QPainterPath& logical) const {
  QPainterPath mapped = LogicalToImage().map(logical);
  // Only elements outside Clamp's range are rewritten.
  for (int i = 0; i < mapped.elementCount(); ++i) {
    const QPainterPath::Element e = mapped.elementAt(i);
    if (Clamp(e.x) != e.x || Clamp(e.y) != e.y)
      mapped.setElementPositionAt(i, Clamp(e.x), Clamp(e.y));
  }
  mapped.setFillRule(dc_.fillRule);
  return mapped;
}

// Returns false when the painter is not drawing into a premultiplied ARGB image of imageSize_, so
// the caller can draw another way. It returns true once handled, even when nothing falls inside
// the area.
bool MetaDevice::Mix(const QRectF& bounds, const std::function<void(QPainter&)>& paint, int rop2) {
  // The painter draws straight into the image's pixels, so between two drawings they can be
  // read and written here.
  QPaintDevice* device = painter_->device();
  if (!device || device->devType() != QInternal::Image) return false;
  QImage& image = *static_cast<QImage*>(device);
  if (image.format() != QImage::Format_ARGB32_Premultiplied || image.size() != imageSize_)
    return false;
  // The bounds grow by one pixel on each side, then are cut to the image and to the clip's
  // bounding box.
  QRect area = bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & image.rect();
  if (dc_.clip) area &= dc_.clip->boundingRect();
  if (area.isEmpty()) return true;
  QImage shape(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (shape.isNull()) return true;
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    // Shifts image coordinates so the area's corner lands on the shape's origin. The clip, set
    // just below, is then in image coordinates as well.
    painter.translate(-area.topLeft());
    ApplyClip(painter);
    paint(painter);
  }
  // The painted shape is combined with the image's pixels at the area by the binary raster
  // operation rop2.
  beneath_.Mix(image, shape, area.topLeft(), rop2);
  return true;
}

void MetaDevice::Measure(const QRectF& rect) {
  // Each rect is normalized before the union, and the first one is taken as it is.
  measured_ = measured_.isNull() ? rect.normalized() : measured_.united(rect.normalized());
}

// Set before every drawing that paints, and only then, as it always was: Qt's raster engine
// ignores a clip region of other than one rectangle that is set after clipping was switched
// off, so when the painter's clip is set shows in the pixels.
void MetaDevice::ApplyClip(QPainter& painter) const {
  if (dc_.clip) {
    // Qt 6.4's raster engine ignores a region that is empty or of more than one rectangle when
    // it is set while clipping is off, and would then draw everywhere: clipping goes on first.
    painter.setClipping(true);
    painter.setClipRegion(*dc_.clip);
  } else {
    painter.setClipping(false);
  }
}

void MetaDevice::CombineClip(const QRegion& region, int mode) {
  // With no clip the whole image is the base. For example, RGN_DIFF with no clip gives the image
  // minus the region. An unknown mode leaves the clip unchanged.
  const QRegion base = dc_.clip ? *dc_.clip : QRegion(QRect(QPoint(0, 0), imageSize_));
  switch (mode) {
    case gdi::kRgnAnd:
      dc_.clip = base.intersected(region);
      break;
    case gdi::kRgnOr:
      dc_.clip = base.united(region);
      break;
    case gdi::kRgnXor:
      dc_.clip = base.xored(region);
      break;
    case gdi::kRgnDiff:
      dc_.clip = base.subtracted(region);
      break;
    case gdi::kRgnCopy:
      dc_.clip = region;
      break;
    default:
      break;
  }
}

void MetaDevice::IntersectClip(QRectF logical) {
  CombineClip(QRegion(PixelRect(LogicalToImage().mapRect(logical))), gdi::kRgnAnd);
}

void MetaDevice::ExcludeClip(QRectF logical) {
  CombineClip(QRegion(PixelRect(LogicalToImage().mapRect(logical))), gdi::kRgnDiff);
}

void MetaDevice::OffsetClip(QPointF logical) {
  if (!dc_.clip) return;
  const QTransform t = LogicalToImage();
  // The offset is the difference of two mapped points, so the mapping's translation cancels. It is
  // then rounded to whole pixels.
  const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
  dc_.clip->translate(int(std::lround(Clamp(d.x()))), int(std::lround(Clamp(d.y()))));
}

void MetaDevice::ResetClip() { dc_.clip.reset(); }

void MetaDevice::SelectClipRects(const std::vector<QRectF>& referenceRects, int mode) {
  // RGN_COPY with no rectangles removes the clip entirely.
  if (mode == gdi::kRgnCopy && referenceRects.empty()) return ResetClip();
  QRegion region;
  // The rectangles are in reference units, so only referenceToImage_ applies, not the world or
  // page mapping.
  for (const QRectF& r : referenceRects) region += PixelRect(referenceToImage_.mapRect(r));
  CombineClip(region, mode);
}

void MetaDevice::SaveDc() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(dc_);
}

void MetaDevice::RestoreDc(int which) {
  // Negative: that many states back; positive: the n-th saved state counted from the first.
  std::size_t index;
  if (which < 0) {
    // Negating in 64 bits keeps INT_MIN from overflowing. For example, with 3 saved states, -1
    // gives index 2, and 1 gives index 0. A zero, or a count past the stack, changes nothing.
    const std::size_t back = std::size_t(-std::int64_t(which));
    if (back > saved_.size()) return;
    index = saved_.size() - back;
  } else {
    if (which == 0 || std::size_t(which) > saved_.size()) return;
    index = std::size_t(which) - 1;
  }
  dc_ = saved_[index];
  // Drops the restored state and every state saved after it.
  saved_.resize(index);
}
