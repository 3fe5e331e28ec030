// Little-endian reading of metafile records. A view never reads outside its bytes: a read past
// the end yields zero and marks the cursor failed, so a record decoder checks Ok() once before
// it acts on what it read, and a short record can never be played with garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class MetaBytes {
 public:
  MetaBytes() = default;
  MetaBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Size() const { return size_; }
  const std::uint8_t* Data() const { return data_; }
  // True when [offset, offset + count) lies inside the view; overflow-safe.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  // The part [offset, offset + count), or an empty view when it does not lie inside.
  MetaBytes Sub(std::uint64_t offset, std::uint64_t count) const {
    if (!Has(offset, count)) return {};
    return MetaBytes(data_ + offset, static_cast<std::size_t>(count));
  }

  std::uint8_t U8(std::uint64_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  std::uint16_t U16(std::uint64_t offset) const {
    if (!Has(offset, 2)) return 0;
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  std::uint32_t U32(std::uint64_t offset) const {
    if (!Has(offset, 4)) return 0;
    return static_cast<std::uint32_t>(data_[offset]) |
           (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
  }
  std::int16_t I16(std::uint64_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::int32_t I32(std::uint64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  float F32(std::uint64_t offset) const {
    const std::uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Sequential reads over a view with a sticky failure flag.
class MetaCursor {
 public:
  explicit MetaCursor(MetaBytes bytes, std::size_t position = 0)
      : bytes_(bytes), position_(position) {
    if (position > bytes.Size()) ok_ = false;
  }

  bool Ok() const { return ok_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return ok_ ? bytes_.Size() - position_ : 0; }

  std::uint8_t U8() { return Take(1) ? bytes_.U8(position_ - 1) : 0; }
  std::uint16_t U16() { return Take(2) ? bytes_.U16(position_ - 2) : 0; }
  std::int16_t I16() { return Take(2) ? bytes_.I16(position_ - 2) : 0; }
  std::uint32_t U32() { return Take(4) ? bytes_.U32(position_ - 4) : 0; }
  std::int32_t I32() { return Take(4) ? bytes_.I32(position_ - 4) : 0; }
  float F32() { return Take(4) ? bytes_.F32(position_ - 4) : 0.0f; }
  void Skip(std::uint64_t count) { Take(count); }
  // The next `count` bytes as a view, or an empty view (and failure) when they are not there.
  MetaBytes Bytes(std::uint64_t count) {
    if (!Take(count)) return {};
    return bytes_.Sub(position_ - count, count);
  }

 private:
  bool Take(std::uint64_t count) {
    if (!ok_ || !bytes_.Has(position_, count)) {
      ok_ = false;
      return false;
    }
    position_ += static_cast<std::size_t>(count);
    return true;
  }

  MetaBytes bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};
