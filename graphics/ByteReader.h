// Bounds-checked little-endian reads at fixed offsets of a byte range, for the fixed-layout
// headers of BMP, ICO and metafiles. A read that would leave the range gives 0 rather than
// touching memory outside it; callers check Has() first wherever 0 would be a valid value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/Graphic.h"

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const Bytes& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  std::size_t Size() const { return size_; }
  const std::uint8_t* Data() const { return data_; }

  // True when `count` bytes starting at `offset` lie inside the range (overflow-safe).
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }

  std::uint8_t U8(std::uint64_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  std::uint16_t U16(std::uint64_t offset) const {
    if (!Has(offset, 2)) return 0;
    return std::uint16_t(data_[offset] | (data_[offset + 1] << 8));
  }
  std::uint32_t U32(std::uint64_t offset) const {
    if (!Has(offset, 4)) return 0;
    return std::uint32_t(data_[offset]) | (std::uint32_t(data_[offset + 1]) << 8) |
           (std::uint32_t(data_[offset + 2]) << 16) | (std::uint32_t(data_[offset + 3]) << 24);
  }
  std::int16_t I16(std::uint64_t offset) const { return std::int16_t(U16(offset)); }
  std::int32_t I32(std::uint64_t offset) const { return std::int32_t(U32(offset)); }

  // The sub-range of `count` bytes at `offset`; the caller has checked Has(offset, count).
  ByteReader Slice(std::uint64_t offset, std::uint64_t count) const {
    if (!Has(offset, count)) return ByteReader(data_, 0);
    return ByteReader(data_ + offset, std::size_t(count));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};
