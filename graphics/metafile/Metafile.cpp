#include "graphics/metafile/Metafile.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "graphics/Limits.h"
#include "graphics/RasterDraw.h"
#include "graphics/Readers.h"
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;
// A plain WMF states no unit; its window is taken at 1440 units per inch, the unit most
// writers use when they give a placeable header.
constexpr double kPlainWmfUnitsPerInch = 1440;

int ToPixels(double value) {
  if (!std::isfinite(value)) return 0;
  return int(std::lround(std::min(std::abs(value), double(kMaxSide))));
}

// The smallest size a record may have: what its kind's row says, or just its header.
std::uint32_t WmfMinWords(std::uint16_t function) {
  const WmfRecordKind* kind = FindWmfRecord(function);
  return kind ? kind->minSize : kWmfRecordHeaderWords;
}

std::uint32_t EmfMinBytes(std::uint32_t type) {
  const EmfRecordKind* kind = FindEmfRecord(type);
  return kind ? kind->minSize : kEmrHeaderBytes;
}

// Every record is whole and at least as large as its kind needs, the first (the header) at
// its full size; the records end at an end-of-file record or at the end of the bytes.
bool EmfRecordsWhole(ByteReader bytes) {
  std::uint64_t at = 0;
  bool first = true;
  for (;;) {
    if (at == bytes.Size()) break;  // no end-of-file record: the records that are there play
    if (!bytes.Has(at, kEmrHeaderBytes)) return false;
    const std::uint32_t type = bytes.U32(at), size = bytes.U32(at + 4);
    if (size < kEmrHeaderBytes || size % 4 != 0 || !bytes.Has(at, size) || size < EmfMinBytes(type))
      return false;
    if (first && size < kEmfHeaderSize) return false;
    first = false;
    if (type == kEmrEof) break;
    at += size;
  }
  return true;
}

// The header's frame in reference pixels and the picture's natural size at 96 pixels per inch.
void ReadEmfFrame(ByteReader bytes, MetaInfo& info) {
  // The frame is in hundredths of a millimetre; the reference device's pixels per millimetre
  // come from its size in pixels and in millimetres.
  const double frameLeft = bytes.I32(24), frameTop = bytes.I32(28);
  const double frameRight = bytes.I32(32), frameBottom = bytes.I32(36);
  const double devW = bytes.I32(72), devH = bytes.I32(76);
  const double mmW = bytes.I32(80), mmH = bytes.I32(84);
  if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0) info.pixelsPerMm = QSizeF(devW / mmW, devH / mmH);
  const double px = info.pixelsPerMm.width() / 100, py = info.pixelsPerMm.height() / 100;
  // 96 pixels per inch, rounded to the nearest pixel.
  int width = ToPixels((frameRight - frameLeft) * 96 / 2540);
  int height = ToPixels((frameBottom - frameTop) * 96 / 2540);
  if (frameRight > frameLeft && frameBottom > frameTop) {
    info.frame = QRectF(frameLeft * px, frameTop * py, (frameRight - frameLeft) * px,
                        (frameBottom - frameTop) * py);
  } else {
    // No usable frame: the bounds, inclusive, in reference pixels.
    const double left = bytes.I32(8), top = bytes.I32(12);
    const double right = bytes.I32(16) + 1.0, bottom = bytes.I32(20) + 1.0;
    info.frame = QRectF(left, top, right - left, bottom - top).normalized();
    width = ToPixels(info.frame.width() / info.pixelsPerMm.width() * 96 / 25.4);
    height = ToPixels(info.frame.height() / info.pixelsPerMm.height() * 96 / 25.4);
  }
  info.natural = QSize(width, height);
}

std::optional<MetaInfo> ValidateEmf(ByteReader bytes) {
  if (!bytes.Has(0, kEmfHeaderSize) || bytes.U32(0) != kEmrHeader || bytes.U32(40) != kEmfSignature)
    return std::nullopt;
  if (!EmfRecordsWhole(bytes)) return std::nullopt;
  MetaInfo info;
  info.format = MetaFormat::Emf;
  info.objects = bytes.U16(56);
  ReadEmfFrame(bytes, info);
  return info;
}

// The window a plain WMF sets before it draws, if any.
std::optional<QRectF> FirstWindow(ByteReader bytes, std::uint64_t at) {
  QPointF origin(0, 0);
  while (bytes.Has(at, 2 * kWmfRecordHeaderWords)) {
    const std::uint64_t size = std::uint64_t(bytes.U32(at)) * 2;
    const std::uint16_t function = bytes.U16(at + 4);
    if (function == kWmfEof || size < 2 * kWmfRecordHeaderWords) break;
    if (function == kWmfSetWindowOrg) origin = QPointF(bytes.I16(at + 8), bytes.I16(at + 6));
    if (function == kWmfSetWindowExt) {
      const QPointF ext(bytes.I16(at + 8), bytes.I16(at + 6));
      if (ext.x() != 0 && ext.y() != 0) return QRectF(origin, QSizeF(ext.x(), ext.y()));
    }
    at += size;
  }
  return std::nullopt;
}

std::optional<MetaInfo> ValidateWmf(ByteReader bytes) {
  MetaInfo info;
  std::uint64_t header = 0;
  const bool placeable = bytes.U32(0) == kPlaceableKey;
  if (placeable) header = kPlaceableSize;
  if (!bytes.Has(header, kWmfHeaderSize)) return std::nullopt;
  const std::uint16_t type = bytes.U16(header), headerWords = bytes.U16(header + 2);
  if ((type != 1 && type != 2) || headerWords != 9) return std::nullopt;
  info.objects = bytes.U16(header + 10);
  info.firstRecord = std::size_t(header + kWmfHeaderSize);

  std::uint64_t at = info.firstRecord;
  for (;;) {
    if (at == bytes.Size()) break;  // no end-of-file record: the records that are there play
    if (!bytes.Has(at, 2 * kWmfRecordHeaderWords)) return std::nullopt;
    const std::uint64_t words = bytes.U32(at);
    const std::uint16_t function = bytes.U16(at + 4);
    if (words < WmfMinWords(function) || !bytes.Has(at, words * 2)) return std::nullopt;
    if (function == kWmfEof) break;
    at += words * 2;
  }

  if (placeable) {
    // The checksum is not checked: writers often get it wrong, and the rest of the header
    // and every record are checked anyway.
    const double left = bytes.I16(6), top = bytes.I16(8), right = bytes.I16(10),
                 bottom = bytes.I16(12);
    const double inch = bytes.U16(14) != 0 ? bytes.U16(14) : kPlainWmfUnitsPerInch;
    info.window = QRectF(left, top, right - left, bottom - top);
    info.natural =
        QSize(ToPixels((right - left) * 96 / inch), ToPixels((bottom - top) * 96 / inch));
  } else if (auto window = FirstWindow(bytes, info.firstRecord)) {
    info.window = *window;
    info.natural = QSize(ToPixels(window->width() * 96 / kPlainWmfUnitsPerInch),
                         ToPixels(window->height() * 96 / kPlainWmfUnitsPerInch));
  }
  return info;
}

// A plain WMF that sets no window draws in pixels: its size is what its records cover.
void MeasurePlainWmf(ByteReader bytes, MetaInfo& info) {
  info.window = QRectF(0, 0, 1, 1);
  MetaDevice device(nullptr, QSize(int(kMaxSide), int(kMaxSide)), QTransform(),
                    QSizeF(96 / 25.4, 96 / 25.4));
  device.Dc().mapMode = gdi::kMmText;
  device.SetTableSize(info.objects);
  PlayWmf(bytes, info, device, MetaLimits{100000, 1000});
  const QRectF drawn = device.Measured();
  info.natural = QSize(ToPixels(std::max(0.0, std::ceil(drawn.right()))),
                       ToPixels(std::max(0.0, std::ceil(drawn.bottom()))));
  info.window = QRectF(QPointF(0, 0), QSizeF(info.natural));
}

}  // namespace

std::optional<MetaInfo> ValidateMetafile(ByteReader bytes) {
  if (bytes.U32(0) == kEmrHeader && bytes.U32(40) == kEmfSignature) return ValidateEmf(bytes);
  return ValidateWmf(bytes);
}

TMetafile::TMetafile(Bytes bytes, MetaInfo info) : bytes_(std::move(bytes)), info_(info) {}

namespace {

// A rendering's result, and with `beneath` what it makes of the pixels under its image.
MetaPlayResult Played(MetaPlayResult result, const MetaDevice& device, BeneathTerms* beneath) {
  if (beneath) *beneath = device.Beneath();
  return result;
}

}  // namespace

MetaPlayResult TMetafile::Render(QImage& target, const QRect& dest, BeneathTerms* beneath) const {
  QPainter painter(&target);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const ByteReader bytes(bytes_.data(), bytes_.size());
  if (info_.format == MetaFormat::Emf) {
    const QRectF& frame = info_.frame;
    QTransform toDest;
    if (frame.width() > 0 && frame.height() > 0)
      toDest = QTransform::fromTranslate(-frame.x(), -frame.y()) *
               QTransform::fromScale(dest.width() / frame.width(), dest.height() / frame.height()) *
               QTransform::fromTranslate(dest.x(), dest.y());
    MetaDevice device(&painter, target.size(), toDest, info_.pixelsPerMm);
    device.SetTableSize(info_.objects);
    // The glyphs were laid out on the reference device, in its pixels, and are mapped with
    // everything else: they come out wider for their height by the ratio of the horizontal
    // to the vertical scale. That is the destination's proportions against the frame's, and
    // also, at the picture's own size, those of a reference device whose pixels are not
    // square.
    device.SetTextStretch(toDest.m11() / toDest.m22());
    return Played(PlayEmf(bytes, info_, device, limits_), device, beneath);
  }
  // A WMF's window is mapped onto its natural size, its reference device, which in turn is
  // scaled onto the destination.
  const QSizeF natural(std::max(1, info_.natural.width()), std::max(1, info_.natural.height()));
  const QTransform toDest =
      QTransform::fromScale(dest.width() / natural.width(), dest.height() / natural.height()) *
      QTransform::fromTranslate(dest.x(), dest.y());
  MetaDevice device(&painter, target.size(), toDest, QSizeF(96 / 25.4, 96 / 25.4));
  device.SetTableSize(info_.objects);
  MetaDc& dc = device.Dc();
  dc.mapMode = gdi::kMmAnisotropic;
  dc.windowOrg = info_.window.topLeft();
  dc.windowExt = QPointF(info_.window.width(), info_.window.height());
  dc.viewportOrg = QPointF(0, 0);
  dc.viewportExt = QPointF(natural.width(), natural.height());
  return Played(PlayWmf(bytes, info_, device, limits_), device, beneath);
}

void TMetafile::Draw(QPainter& painter, const QRect& dest, int /*depth*/) {
  if (dest.isEmpty()) return;
  // The frame is mapped onto the destination, but what the records draw beyond it is not cut
  // at the destination's edges: the system's player leaves clipping to the caller, so a
  // picture that draws outside its frame shows there as far as the painter's clip and device
  // reach. Only that visible part is rendered: a picture of a large natural size in a small
  // box costs the box, not the picture.
  const QRect visible = ShownArea(painter, dest);
  if (visible.isEmpty()) return;
  if (cache_.isNull() || cacheDest_ != dest || cacheVisible_ != visible) {
    cache_ = QImage();
    cacheBeneath_ = BeneathTerms();
    if (auto tooLarge =
            CheckPixelBudget(std::uint64_t(visible.width()), std::uint64_t(visible.height())))
      return Refuse(*tooLarge);
    QImage image(visible.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
      return Refuse({ErrorKind::OutOfMemory, "Out of memory while drawing the metafile"});
    image.fill(Qt::transparent);
    Render(image, dest.translated(-visible.topLeft()), &cacheBeneath_);
    cache_ = std::move(image);
    cacheDest_ = dest;
    cacheVisible_ = visible;
  }
  // What raster operations make of the pixels beneath comes first, under the picture's own.
  cacheBeneath_.ApplyBeneath(painter, visible.topLeft());
  painter.drawImage(visible.topLeft(), cache_);
}

void TMetafile::Refuse(const LoadError& error) {
  if (refused_) return;
  refused_ = true;
  RaiseLoadError(error);
}

ReadResult ReadMetafile(Bytes bytes) {
  std::optional<MetaInfo> info = ValidateMetafile(ByteReader(bytes));
  if (!info) return LoadError{ErrorKind::InvalidGraphic, "Metafile is not valid"};
  if (info->format == MetaFormat::Wmf && info->window.isNull())
    MeasurePlainWmf(ByteReader(bytes), *info);
  return std::unique_ptr<TGraphic>(std::make_unique<TMetafile>(std::move(bytes), *info));
}
