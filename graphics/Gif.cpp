#include "graphics/Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "graphics/Dither.h"
#include "graphics/Limits.h"
#include "graphics/Readers.h"

namespace {

// Counted against the pixel budget for each frame besides its pixels, so a file of millions of
// one-pixel frames cannot exhaust memory with bookkeeping.
constexpr std::uint64_t kFrameOverheadBytes = 1024;

LoadError GifError(std::string message) { return LoadError{ErrorKind::Gif, std::move(message)}; }
LoadError PrematureEnd() { return GifError("Premature end of data"); }

// Our message for a giflib failure code met while reading a header, a descriptor, a colour table
// or an extension, where running out of data is the premature end.
LoadError GifLibError(int code) {
  switch (code) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_NO_SCRN_DSCR:
    case D_GIF_ERR_NO_IMAG_DSCR:
    case D_GIF_ERR_EOF_TOO_SOON:
      return PrematureEnd();
    case D_GIF_ERR_NOT_GIF_FILE:
      return GifError("Invalid GIF signature");
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return LoadError{ErrorKind::OutOfMemory, "Out of memory while reading the GIF image"};
    case D_GIF_ERR_WRONG_RECORD:
      return GifError("Unknown GIF block type");
    case D_GIF_ERR_NO_COLOR_MAP:
      return GifError("GIF image has no colour table");
    case D_GIF_ERR_DATA_TOO_BIG:
      return GifError("GIF image data is larger than the image");
    case D_GIF_ERR_IMAGE_DEFECT:
      return GifError("Corrupt GIF image data");
    default:
      return GifError("GIF image could not be read (code " + std::to_string(code) + ")");
  }
}

// Where the file ends inside a block of image data: the offset of that block's length byte
// and the bytes of the block that are there (at least one).
struct CutBlock {
  std::size_t at;
  std::uint8_t length;
};

// Skips a chain of sub-blocks from `p` up to its terminator; returns the chain's end, or the
// sub-block the end of the file cuts (with `cut` set), or nothing when the chain is not
// complete for another reason.
std::optional<std::size_t> SkipSubBlocks(const Bytes& bytes, std::size_t p,
                                         std::optional<CutBlock>* cut) {
  while (p < bytes.size() && bytes[p] != 0) {
    const std::size_t rest = bytes.size() - p - 1;
    if (bytes[p] > rest) {
      if (cut && rest > 0) *cut = CutBlock{p, std::uint8_t(rest)};
      return std::nullopt;
    }
    p += 1 + std::size_t(bytes[p]);
  }
  if (p >= bytes.size()) return std::nullopt;
  return p + 1;
}

// Finds the block of image data that the end of the file cuts, walking the blocks as giflib
// reads them. giflib drops a block it cannot read whole, and with it every pixel the block
// holds; the first block of a small image holds all its pixels. Data that ends anywhere else
// (a header, a descriptor, a colour table, an extension) is left to giflib's own messages.
std::optional<CutBlock> FindCutImageBlock(const Bytes& bytes) {
  auto tableBytes = [](std::uint8_t flags) {
    return (flags & 0x80) ? std::size_t(3) << ((flags & 7) + 1) : std::size_t(0);
  };
  if (bytes.size() < 13) return std::nullopt;
  std::size_t p = 13 + tableBytes(bytes[10]);
  while (p < bytes.size()) {
    std::optional<std::size_t> next;
    if (bytes[p] == 0x21 && p + 2 <= bytes.size()) {
      next = SkipSubBlocks(bytes, p + 2, nullptr);
    } else if (bytes[p] == 0x2C && p + 10 <= bytes.size()) {
      std::optional<CutBlock> cut;
      // The descriptor, its colour table, the code size byte, then the data blocks.
      next = SkipSubBlocks(bytes, p + 10 + tableBytes(bytes[p + 9]) + 1, &cut);
      if (cut) return cut;
    }
    if (!next) return std::nullopt;
    p = *next;
  }
  return std::nullopt;
}

// The bytes giflib reads through its callback. The first three are served upper-cased: our own
// signature check ignores case, giflib's does not. The length of an image data block that the
// end of the file cuts is served as the bytes that remain, so giflib decodes them and then
// meets the end of the data. With `terminated`, one block terminator is served after the last
// byte (see DecodedBeforeTheEnd).
struct GifInput {
  const Bytes* bytes;
  std::size_t position;
  std::optional<CutBlock> cut;
  bool terminated = false;
};

int ReadGifInput(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t available = input->bytes->size() - input->position;
  std::size_t count = std::min(std::size_t(length), available);
  std::memcpy(buffer, input->bytes->data() + input->position, count);
  for (std::size_t i = 0; input->position + i < 3 && i < count; ++i)
    if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = GifByteType(buffer[i] - 'a' + 'A');
  if (input->cut && input->cut->at >= input->position && input->cut->at < input->position + count)
    buffer[input->cut->at - input->position] = input->cut->length;
  input->position += count;
  if (input->terminated && count < std::size_t(length)) {
    buffer[count++] = 0;
    input->terminated = false;
  }
  return int(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Reads an image's data blocks from `block` (the one read last) up to their terminator without
// decoding them; false when the data ends or fails first.
bool SkipImageBlocks(GifFileType* gif, GifByteType* block) {
  while (block != nullptr)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

bool SkipImageData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  return DGifGetCode(gif, &codeSize, &block) != GIF_ERROR && SkipImageBlocks(gif, block);
}

bool SkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  while (block != nullptr)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// How many pixels of image `image`'s line `line` (counted in the order the data gives the lines)
// giflib decodes before that image's data ends, early or with the file. giflib fails such a
// line whole, though it has written the pixels before the end into it; so a second reading of
// the same bytes skips to that line and decodes it a pixel at a time. It ends the file's data
// with a block terminator: giflib reads one after an image's last pixel, which the file may lack,
// and a pixel whose code is cut meets it as a defect, so the count stops before that pixel.
int DecodedBeforeTheEnd(const GifInput& from, std::size_t image, std::size_t line, int width) {
  GifInput input{from.bytes, 0, from.cut, true};
  int error = 0;
  GifHandle gif(DGifOpen(&input, ReadGifInput, &error));
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  for (std::size_t images = 0; gif && DGifGetRecordType(gif.get(), &type) != GIF_ERROR;) {
    if (type == EXTENSION_RECORD_TYPE && !SkipExtension(gif.get())) break;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
    if (images++ < image) {
      if (!SkipImageData(gif.get())) break;
      continue;
    }
    std::vector<GifPixelType> pixels(std::size_t(width), 0);
    for (std::size_t i = 0; i < line; ++i)
      if (DGifGetLine(gif.get(), pixels.data(), width) == GIF_ERROR) return 0;
    int count = 0;
    while (count < width && DGifGetLine(gif.get(), &pixels[std::size_t(count)], 1) != GIF_ERROR)
      ++count;
    return count;
  }
  return 0;
}

// The graphic control block that applies to the next image.
struct GraphicControl {
  std::optional<int> delay;
  GifDisposal disposal = kGifDisposalNone;
  int transparent = -1;
};

// Lines of an interlaced image arrive in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> LineOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(std::size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

class GifDecoder {
 public:
  explicit GifDecoder(const Bytes& bytes) : input_{&bytes, 0, FindCutImageBlock(bytes)} {}
  ReadResult Run();

 private:
  std::optional<LoadError> ReadImage();
  std::optional<LoadError> ReadRaster(GifFrame& frame, const QRect& raw);
  std::optional<LoadError> SkipRaster();
  static void StoreLine(GifFrame& frame, const QRect& raw, int y, const GifPixelType* line,
                        int valid);
  std::optional<LoadError> ReadExtension();
  void FinishRaster();
  std::shared_ptr<const GifColours> ColoursOf(const ColorMapObject* local, int transparent);

  GifInput input_;
  GifHandle gif_;
  std::vector<GifFrame> frames_;
  GraphicControl control_;
  std::optional<int> loopCount_;
  int loopStart_ = 0;
  std::uint64_t spent_ = 0;
  // The picture's own table as each transparent index met so far leaves it, shared by the
  // frames without a table of their own.
  std::map<int, std::shared_ptr<const GifColours>> globalColours_;
  bool ended_ = false;  // the data ran out inside an image: nothing further can follow
};

ReadResult GifDecoder::Run() {
  int error = 0;
  gif_.reset(DGifOpen(&input_, ReadGifInput, &error));
  if (!gif_) return GifLibError(error);
  const int width = gif_->SWidth;
  const int height = gif_->SHeight;
  if (width <= 0 || height <= 0) return GifError("GIF image has no width or height");
  if (auto tooLarge = CheckPixelBudget(std::uint64_t(width), std::uint64_t(height)))
    return *tooLarge;
  spent_ = std::uint64_t(width) * std::uint64_t(height) * 4;

  while (!ended_) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) {
      // A file that stops between blocks after whole frames (its trailer missing or replaced
      // by stray bytes) shows those frames.
      const bool endOfPicture =
          gif_->Error == D_GIF_ERR_READ_FAILED || gif_->Error == D_GIF_ERR_WRONG_RECORD;
      if (endOfPicture && !frames_.empty()) break;
      return GifLibError(gif_->Error);
    }
    std::optional<LoadError> failure;
    if (type == IMAGE_DESC_RECORD_TYPE) failure = ReadImage();
    if (type == EXTENSION_RECORD_TYPE) failure = ReadExtension();
    if (failure) return *failure;
    if (type == TERMINATE_RECORD_TYPE) break;
  }
  // A file without any image is a blank picture of its logical screen: nothing is drawn.
  return std::unique_ptr<TGraphic>(
      new TGIFImage(width, height, std::move(frames_), loopCount_, loopStart_));
}

std::optional<LoadError> GifDecoder::ReadImage() {
  if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) {
    // giflib reports a code size it does not support (over 8 bits) as a failed read; with
    // data left that is no premature end.
    if (gif_->Error == D_GIF_ERR_READ_FAILED && input_.position < input_.bytes->size())
      return GifError("Unsupported GIF image data");
    return GifLibError(gif_->Error);
  }
  const GifImageDesc& desc = gif_->Image;
  const QRect raw(desc.Left, desc.Top, desc.Width, desc.Height);
  // Frames are held at one byte a pixel; the whole image is counted, lines off the logical
  // screen too, since they are decoded as well. The first check refuses a side beyond the
  // bound or one image beyond the budget on its own, with the message naming its size.
  const std::uint64_t frameBytes = std::uint64_t(desc.Width) * std::uint64_t(desc.Height);
  spent_ += kFrameOverheadBytes;
  if (auto tooLarge =
          CheckPixelBudget(std::uint64_t(desc.Width), std::uint64_t(desc.Height), 0, frameBytes))
    return tooLarge;
  if (spent_ > kMaxPixelBytes - frameBytes)
    return LoadError{ErrorKind::OutOfMemory,
                     "Out of memory: the frames of this GIF picture together are larger than "
                     "this program can show"};
  spent_ += frameBytes;

  GifFrame frame;
  frame.rect = raw.intersected(QRect(0, 0, gif_->SWidth, gif_->SHeight));
  frame.delay = control_.delay;
  frame.disposal = control_.disposal;
  const int transparent = control_.transparent;
  control_ = GraphicControl{};
  frame.colours = ColoursOf(desc.ColorMap, transparent);
  std::optional<LoadError> failure;
  if (frame.rect.isEmpty()) {
    failure = SkipRaster();
  } else {
    try {
      frame.indices.resize(std::size_t(frame.rect.width()) * std::size_t(frame.rect.height()));
    } catch (const std::bad_alloc&) {
      return LoadError{ErrorKind::OutOfMemory, "Out of memory while reading the GIF image"};
    }
    failure = ReadRaster(frame, raw);
  }
  if (failure) return failure;
  frames_.push_back(std::move(frame));
  return std::nullopt;
}

// The colours of the frame's own table, or else the picture's, with the transparent index
// cleared; null when there is neither table.
std::shared_ptr<const GifColours> GifDecoder::ColoursOf(const ColorMapObject* local,
                                                        int transparent) {
  const ColorMapObject* table = local ? local : gif_->SColorMap;
  if (!table) return nullptr;
  if (!local) {
    const auto known = globalColours_.find(transparent);
    if (known != globalColours_.end()) return known->second;
  }
  auto colours = std::make_shared<GifColours>();
  colours->fill(0);
  const int count = std::clamp(table->ColorCount, 0, 256);
  for (int i = 0; i < count; ++i)
    (*colours)[std::size_t(i)] =
        qRgb(table->Colors[i].Red, table->Colors[i].Green, table->Colors[i].Blue);
  if (transparent >= 0 && transparent < 256) (*colours)[std::size_t(transparent)] = 0;
  if (!local) globalColours_.emplace(transparent, colours);
  return colours;
}

// Decodes the image's lines into the frame's indices. Lines outside the logical screen are
// decoded and dropped. Data that ends inside the image (with the file, or with an end code
// before the last pixel) keeps the pixels decoded so far, the rest undrawn.
std::optional<LoadError> GifDecoder::ReadRaster(GifFrame& frame, const QRect& raw) {
  // Lines wholly on the logical screen are decoded straight into the frame, others through
  // `line`.
  const bool direct = frame.rect.left() == raw.left() && frame.rect.width() == raw.width();
  std::vector<GifPixelType> line(std::size_t(raw.width()));
  auto lineFor = [&](int y) -> GifPixelType* {
    const int screenY = raw.top() + y;
    if (!direct || screenY < frame.rect.top() || screenY > frame.rect.bottom()) return line.data();
    return frame.indices.data() +
           std::size_t(screenY - frame.rect.top()) * std::size_t(frame.rect.width());
  };

  const std::vector<int> order = LineOrder(raw.height(), gif_->Image.Interlace);
  for (std::size_t i = 0; i < order.size(); ++i) {
    GifPixelType* target = lineFor(order[i]);
    if (DGifGetLine(gif_.get(), target, raw.width()) == GIF_ERROR) {
      const int code = gif_->Error;
      if (code != D_GIF_ERR_READ_FAILED && code != D_GIF_ERR_EOF_TOO_SOON) return GifLibError(code);
      // The frame is cut: it records how much of each row came, the rows before this whole,
      // this one as far as its pixels were decoded.
      frame.decoded.assign(std::size_t(frame.rect.height()), 0);
      for (std::size_t j = 0; j < i; ++j) StoreLine(frame, raw, order[j], nullptr, raw.width());
      StoreLine(frame, raw, order[i], target == line.data() ? target : nullptr,
                DecodedBeforeTheEnd(input_, frames_.size(), i, raw.width()));
      if (code == D_GIF_ERR_READ_FAILED)
        ended_ = true;  // the file ends inside this image
      else
        FinishRaster();  // the data says the image is complete: the blocks that follow are read
      return std::nullopt;
    }
    if (target == line.data()) StoreLine(frame, raw, order[i], target, raw.width());
  }
  return std::nullopt;
}

// Stores the first `valid` pixels of image line `y` where they fall on the logical screen:
// copied from `line`, or already in place when it is null. A cut frame records how many.
void GifDecoder::StoreLine(GifFrame& frame, const QRect& raw, int y, const GifPixelType* line,
                           int valid) {
  const int screenY = raw.top() + y;
  if (screenY < frame.rect.top() || screenY > frame.rect.bottom()) return;
  const int row = screenY - frame.rect.top();
  const int left = frame.rect.left() - raw.left();
  const int count = std::clamp(valid - left, 0, frame.rect.width());
  if (line)
    std::memcpy(frame.indices.data() + std::size_t(row) * std::size_t(frame.rect.width()),
                line + left, std::size_t(count));
  if (!frame.decoded.empty()) frame.decoded[std::size_t(row)] = count;
}

// Skips the data of an image that shows nothing (empty, or wholly outside the logical screen)
// without decoding it.
std::optional<LoadError> GifDecoder::SkipRaster() {
  if (!SkipImageData(gif_.get())) {
    if (gif_->Error != D_GIF_ERR_READ_FAILED) return GifLibError(gif_->Error);
    ended_ = true;
  }
  return std::nullopt;
}

// Reads the sub-blocks left after an image's end code up to their terminator.
void GifDecoder::FinishRaster() {
  GifByteType* block = nullptr;
  if (DGifGetCodeNext(gif_.get(), &block) == GIF_ERROR || !SkipImageBlocks(gif_.get(), block))
    ended_ = true;
}

std::optional<LoadError> GifDecoder::ReadExtension() {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) return GifLibError(gif_->Error);
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
    const int flags = block[1];
    control_.delay = block[2] | (block[3] << 8);
    control_.disposal = GifDisposal((flags >> 2) & 7);
    control_.transparent = (flags & 1) ? block[4] : -1;
  }
  const bool looping = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                       (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                        std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) return GifLibError(gif_->Error);
    if (looping && block && block[0] >= 3 && (block[1] & 7) == 1 && !loopCount_) {
      loopCount_ = block[2] | (block[3] << 8);
      // The frame that carries the block is the next image to come.
      loopStart_ = int(frames_.size());
    }
  }
  return std::nullopt;
}

// Draws the frame's decoded pixels that have a colour onto the canvas with its rectangle's
// top left at `at`; the rectangle lies within the canvas there.
void DrawFrameOn(QImage& canvas, const GifFrame& frame, QPoint at) {
  if (!frame.colours || canvas.isNull()) return;
  const GifColours& colours = *frame.colours;
  const std::uint8_t* in = frame.indices.data();
  for (int y = 0; y < frame.rect.height(); ++y, in += frame.rect.width()) {
    auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(at.y() + y)) + at.x();
    const int count = frame.RowLength(y);
    for (int x = 0; x < count; ++x) {
      const QRgb colour = colours[in[x]];
      if (colour != 0) out[x] = colour;
    }
  }
}

}  // namespace

QImage GifFrame::ToImage() const {
  if (rect.isEmpty()) return QImage();
  QImage image(rect.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  DrawFrameOn(image, *this, QPoint(0, 0));
  return image;
}

TGIFImage::TGIFImage(int width, int height, std::vector<GifFrame> frames,
                     std::optional<int> loopCount, int loopStart)
    : width_(width),
      height_(height),
      frames_(std::move(frames)),
      timeline_(
          [this] {
            std::vector<std::optional<int>> delays;
            for (const GifFrame& frame : frames_) delays.push_back(frame.delay);
            return delays;
          }(),
          loopCount, loopStart) {
  still_ = QImage(width_, height_, QImage::Format_ARGB32);
  still_.fill(Qt::transparent);
  if (!frames_.empty() && !still_.isNull())
    DrawFrameOn(still_, frames_.front(), frames_.front().rect.topLeft());
}

int TGIFImage::FrameCount() const { return std::max(1, int(frames_.size())); }

int TGIFImage::Passes() const { return frames_.size() > 1 ? timeline_.Passes() : 1; }

std::vector<int> TGIFImage::FrameDelays() const {
  if (frames_.size() < 2) return {0};
  std::vector<int> delays;
  for (int i = 0; i < timeline_.FrameCount(); ++i) delays.push_back(timeline_.DelayOfFrame(i));
  return delays;
}

void TGIFImage::Draw(QPainter& painter, const QRect& dest, int depth) {
  const QImage& source = Composition();
  if (depth > 8) {
    raster_.Draw(painter, dest, source);
    return;
  }
  // Error diffusion carries each pixel's error to the pixel on its right and to the three
  // below it, below-left included: a pixel's colour depends on the rows above it, each as far
  // as one column further right for every row up. So for a picture at its own size, of which
  // the box shows a part, reducing the rows down to the last one shown, each as far as the
  // last column shown plus one column per row below it, gives exactly the colours of the whole.
  // A stretched picture shows all of it.
  QRect area = source.rect();
  if (dest.size() == source.size()) {
    const QRect shown = ShownArea(painter, dest).intersected(dest).translated(-dest.topLeft());
    area =
        shown.isEmpty()
            ? QRect()
            : QRect(0, 0, shown.right() + shown.bottom() + 1, shown.bottom() + 1).intersected(area);
  }
  if (reducedGeneration_ != generation_ || reducedArea_ != area) {
    reduced_ = area.isEmpty() ? QImage() : DitherTo216(source.copy(area));
    reducedGeneration_ = generation_;
    reducedArea_ = area;
    raster_.Invalidate();
  }
  raster_.Draw(painter, dest.size() == source.size() ? QRect(dest.topLeft(), area.size()) : dest,
               reduced_);
}

std::optional<int> TGIFImage::Start(QRgb beneath) {
  beneath_ = beneath;
  canvas_ = QImage(width_, height_, QImage::Format_ARGB32);
  canvas_.fill(beneath);
  started_ = true;
  timeline_.Restart();
  Compose(0);
  return timeline_.DelayBeforeNext();
}

std::optional<int> TGIFImage::Advance() {
  if (!started_ || !timeline_.HasNext()) return std::nullopt;
  Dispose(timeline_.Current());
  Compose(timeline_.Step());
  return timeline_.DelayBeforeNext();
}

void TGIFImage::Compose(int index) {
  const GifFrame& frame = frames_[std::size_t(index)];
  if (frame.disposal == kGifRestorePrevious) saved_ = canvas_.copy(frame.rect);
  DrawFrameOn(canvas_, frame, frame.rect.topLeft());
  Changed();
}

void TGIFImage::Dispose(int index) {
  const GifFrame& frame = frames_[std::size_t(index)];
  if (frame.rect.isEmpty() || canvas_.isNull()) return;
  if (frame.disposal == kGifRestoreBackground) {
    for (int y = frame.rect.top(); y <= frame.rect.bottom(); ++y) {
      auto* out = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
      std::fill(out + frame.rect.left(), out + frame.rect.right() + 1, beneath_);
    }
  } else if (frame.disposal == kGifRestorePrevious && saved_.size() == frame.rect.size()) {
    for (int y = 0; y < frame.rect.height(); ++y)
      std::memcpy(canvas_.scanLine(frame.rect.top() + y) + frame.rect.left() * 4,
                  saved_.constScanLine(y), std::size_t(frame.rect.width()) * 4);
  }
  Changed();
}

void TGIFImage::Changed() {
  ++generation_;
  raster_.Invalidate();
}

ReadResult ReadGif(Bytes bytes) {
  if (bytes.size() < 3) return PrematureEnd();
  char signature[3];
  for (int i = 0; i < 3; ++i) {
    const char c = char(bytes[std::size_t(i)]);
    signature[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  if (std::memcmp(signature, "GIF", 3) != 0) return GifError("Invalid GIF signature");
  if (bytes.size() < 6) return PrematureEnd();
  GifDecoder decoder(bytes);
  return decoder.Run();
}
