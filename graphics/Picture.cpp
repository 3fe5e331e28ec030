#include "graphics/Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/Errors.h"
#include "graphics/Limits.h"
#include "graphics/Readers.h"

const std::vector<PictureKind>& PictureRegistry() {
  static const std::vector<PictureKind> registry{
      {"wmf", "TMetafile", "Metafiles", ReadMetafile},
      {"emf", "TMetafile", "Enhanced Metafiles", ReadMetafile},
      {"ico", "TIcon", "Icons", ReadIcon},
      {"bmp", "TBitmap", "Bitmaps", ReadBitmap},
      {"gif", "TGIFImage", "GIF Image", ReadGif},
      {"jpeg", "TJPEGImage", "JPEG Image File", ReadJpeg},
      {"jpg", "TJPEGImage", "JPEG Image File", ReadJpeg},
  };
  return registry;
}

namespace {
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}
}  // namespace

const PictureKind* FindPictureKind(const std::string& extension) {
  const std::string wanted = Lower(extension);
  const auto& registry = PictureRegistry();
  for (auto kind = registry.rbegin(); kind != registry.rend(); ++kind)
    if (kind->extension == wanted) return &*kind;
  return nullptr;
}

std::string FileExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t separator = fileName.find_last_of('/');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  return fileName.substr(dot + 1);
}

namespace {

// The system's text for an error, without trailing blanks, line breaks and full stops.
std::string SystemErrorText(int error) {
  std::string text = std::strerror(error);
  while (!text.empty() && std::strchr(" \t\r\n.", text.back())) text.pop_back();
  return text;
}

std::string FullPath(const std::string& fileName) {
  std::error_code ignored;
  std::filesystem::path path = std::filesystem::absolute(fileName, ignored);
  return path.empty() ? fileName : path.string();
}

[[noreturn]] void RaiseOpenError(const std::string& fileName, int error) {
  throw EFOpenError("Cannot open file \"" + FullPath(fileName) + "\". " + SystemErrorText(error));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Bytes ReadWholeFile(const std::string& fileName) {
  // Non-blocking, so a FIFO cannot stall the open; it is refused below like any other
  // file that is not a regular one.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) RaiseOpenError(fileName, errno);
  struct stat info = {};
  if (::fstat(file.get(), &info) != 0) RaiseOpenError(fileName, errno);
  if (S_ISDIR(info.st_mode)) RaiseOpenError(fileName, EISDIR);
  if (!S_ISREG(info.st_mode)) RaiseOpenError(fileName, ENODEV);
  if (std::uint64_t(info.st_size) > kMaxFileBytes) RaiseOpenError(fileName, EFBIG);

  Bytes bytes(std::size_t(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseOpenError(fileName, errno);
    if (got == 0) break;  // the file shrank while it was read: take what is there
    done += std::size_t(got);
  }
  bytes.resize(done);
  return bytes;
}

std::unique_ptr<TGraphic> LoadGraphicFromFile(const std::string& fileName) {
  const std::string extension = FileExtension(fileName);
  const PictureKind* kind = FindPictureKind(extension);
  if (!kind) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  ReadResult result = kind->read(ReadWholeFile(fileName));
  if (!result.Ok()) RaiseLoadError(result.Error());
  return std::move(result.Value());
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::unique_ptr<TGraphic> loaded = LoadGraphicFromFile(fileName);
  graphic_ = std::move(loaded);
  OnChange();
}
