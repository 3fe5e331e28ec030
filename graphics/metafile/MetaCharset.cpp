#include "graphics/metafile/MetaCharset.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include "graphics/metafile/MetaCodes.h"

namespace {

// The code page of each LOGFONT character set that names one. SYMBOL_CHARSET's bytes are the
// symbol font's own codes, which its own table maps to its glyphs, and they are kept as they
// are, as are those of a set whose code page is not known here.
const char* CodePage(std::uint8_t charset) {
  switch (charset) {
    case gdi::kAnsiCharset:
    case gdi::kDefaultCharset:  // the system's ANSI code page, the Western one here
      return "windows-1252";
    case gdi::kMacCharset:
      return "macintosh";
    case gdi::kShiftJisCharset:
      return "windows-932";
    case gdi::kHangulCharset:
      return "windows-949";
    case gdi::kGb2312Charset:
      return "windows-936";
    case gdi::kChineseBig5Charset:
      return "windows-950";
    case gdi::kGreekCharset:
      return "windows-1253";
    case gdi::kTurkishCharset:
      return "windows-1254";
    case gdi::kVietnameseCharset:
      return "windows-1258";
    case gdi::kHebrewCharset:
      return "windows-1255";
    case gdi::kArabicCharset:
      return "windows-1256";
    case gdi::kBalticCharset:
      return "windows-1257";
    case gdi::kRussianCharset:
      return "windows-1251";
    case gdi::kThaiCharset:
      return "windows-874";
    case gdi::kEastEuropeCharset:
      return "windows-1250";
    case gdi::kOemCharset:
      return "IBM437";
    default:
      return nullptr;
  }
}

// In the code pages of East Asia a byte in these ranges starts a character of two bytes.
bool LeadByte(std::uint8_t charset, std::uint8_t byte) {
  switch (charset) {
    case gdi::kShiftJisCharset:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case gdi::kHangulCharset:       // Unified Hangul Code
    case gdi::kGb2312Charset:       // GBK
    case gdi::kChineseBig5Charset:  // Big5
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

// The spacing of a byte a character made one a character of `text`: a character of two bytes
// advances by both. Left as it is when the characters do not come out as the bytes say.
void SpacingByCharacter(ByteReader bytes, std::uint8_t charset, const QString& text,
                        std::vector<double>& dx) {
  std::vector<double> advances;
  advances.reserve(std::size_t(text.size()));
  for (std::size_t i = 0; i < bytes.Size(); ++i) {
    const bool pair = LeadByte(charset, bytes.U8(i)) && i + 1 < bytes.Size();
    advances.push_back(dx[i] + (pair ? dx[i + 1] : 0));
    if (pair) ++i;
  }
  if (advances.size() == std::size_t(text.size())) dx = std::move(advances);
}

}  // namespace

QString DecodeFontText(ByteReader bytes, std::uint8_t charset, std::vector<double>* dx) {
  const char* data = reinterpret_cast<const char*>(bytes.Data());
  const qsizetype size = qsizetype(bytes.Size());
  const char* codePage = CodePage(charset);
  QStringDecoder decoder = codePage ? QStringDecoder(codePage) : QStringDecoder();
  if (!decoder.isValid()) return QString::fromLatin1(data, size);
  QString text = decoder.decode(QByteArrayView(data, size));
  if (dx && dx->size() >= bytes.Size() && text.size() < size)
    SpacingByCharacter(bytes, charset, text, *dx);
  return text;
}
