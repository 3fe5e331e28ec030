// What the metafile validator and the two record players share: what the header walk found, the
// limits of one rendering and its result, and the players themselves. The players need nothing
// of the picture class, so they include this and not Metafile.h.
#pragma once

#include <QElapsedTimer>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "graphics/ByteReader.h"

class MetaDevice;

// The record layouts both the validator and the players walk.
inline constexpr std::uint32_t kEmrHeader = 1, kEmrEof = 14;
inline constexpr std::uint32_t kEmrHeaderBytes = 8;  // type and size
inline constexpr std::uint32_t kEmfHeaderSize = 88;  // the header record, up to the device size
inline constexpr std::uint16_t kWmfEof = 0, kWmfSetWindowOrg = 0x020B, kWmfSetWindowExt = 0x020C;
inline constexpr std::uint32_t kWmfRecordHeaderWords = 3;  // size in words and function

// Bounds on one rendering: records played and wall-clock time. Playing stops, keeping what was
// drawn, at whichever comes first.
struct MetaLimits {
  std::uint64_t maxRecords = 1'000'000;
  int budgetMs = 3000;
};

struct MetaPlayResult {
  std::uint64_t played = 0;  // records played; an EMF's header record counts as one
  bool capped = false;       // stopped at maxRecords
  bool timedOut = false;     // stopped at budgetMs
};

// Counts a rendering's records and time against its limits.
class MetaBudget {
 public:
  explicit MetaBudget(const MetaLimits& limits) : limits_(limits) { clock_.start(); }
  // True when one more record may be played; counts it.
  bool Next() {
    if (result_.played >= limits_.maxRecords) {
      result_.capped = true;
      return false;
    }
    if (clock_.elapsed() > limits_.budgetMs) {
      result_.timedOut = true;
      return false;
    }
    ++result_.played;
    return true;
  }
  const MetaPlayResult& Result() const { return result_; }

 private:
  MetaLimits limits_;
  QElapsedTimer clock_;
  MetaPlayResult result_;
};

enum class MetaFormat { Wmf, Emf };

// What the header and the validating walk over the records found.
struct MetaInfo {
  MetaFormat format = MetaFormat::Wmf;
  std::size_t firstRecord = 0;  // offset of the first record to play
  QSize natural;                // pixels at 96 per inch
  std::size_t objects = 0;      // object table size the header asks for
  // WMF: the initial window (logical units) mapped onto the natural size.
  QRectF window;
  // EMF: the frame in reference device pixels, and that device's resolution.
  QRectF frame;
  QSizeF pixelsPerMm{96 / 25.4, 96 / 25.4};
};

// Checks the header and the size of every record; nothing when the bytes are not a metafile.
std::optional<MetaInfo> ValidateMetafile(ByteReader bytes);

// The record players: from info.firstRecord to the end-of-file record, within the limits.
MetaPlayResult PlayWmf(ByteReader bytes, const MetaInfo& info, MetaDevice& device,
                       const MetaLimits& limits);
MetaPlayResult PlayEmf(ByteReader bytes, const MetaInfo& info, MetaDevice& device,
                       const MetaLimits& limits);

// A record kind a player knows: its number, its name, the smallest size a record of it may have
// (EMF: bytes; WMF: 16-bit words, the record header included) and the function that plays it,
// null for a kind that only takes its place. The validator checks sizes against the same row
// the player plays from, so a kind is written once. `Record` is the player's view of the record
// being played.
template <typename Record>
struct MetaRecordKind {
  std::uint32_t number;
  const char* name;
  std::uint32_t minSize;
  void (*play)(Record&);
};

struct EmfRecord;
struct WmfRecord;
using EmfRecordKind = MetaRecordKind<EmfRecord>;
using WmfRecordKind = MetaRecordKind<WmfRecord>;

// The row of a record number, or null for a kind the player skips.
const EmfRecordKind* FindEmfRecord(std::uint32_t type);
const WmfRecordKind* FindWmfRecord(std::uint16_t function);

// A table of kinds is sorted by number, each number once; the tables check this as they
// compile, and a lookup halves them.
template <typename Kind, std::size_t N>
constexpr bool RecordKindsAscending(const Kind (&table)[N]) {
  for (std::size_t i = 1; i < N; ++i)
    if (table[i - 1].number >= table[i].number) return false;
  return true;
}

template <typename Kind, std::size_t N>
constexpr const Kind* FindRecordKind(const Kind (&table)[N], std::uint32_t number) {
  std::size_t low = 0, high = N;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (table[middle].number < number)
      low = middle + 1;
    else
      high = middle;
  }
  return low < N && table[low].number == number ? &table[low] : nullptr;
}
