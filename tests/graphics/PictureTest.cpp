// The picture holder: which reader a name picks, how a file that cannot be read is refused
// (without blocking on a FIFO or reading a huge file), which error class each failure raises,
// and that a failed load leaves the held picture as it was.
#include "graphics/Picture.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "core/Errors.h"
#include "graphics/Limits.h"

namespace {

namespace fs = std::filesystem;
using test_support::Put32;
using test_support::PutInfoHeader;

// A bitmap of width x height at 24 bits, its rows of blue-green-red bytes all `pixel`, or only
// its headers when `withPixels` is false.
Bytes MakeBitmap(std::int32_t width, std::int32_t height, std::uint8_t pixel = 0x40,
                 bool withPixels = true) {
  const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = stride * std::uint32_t(height > 0 ? height : -height);
  Bytes b{'B', 'M'};
  Put32(b, 54 + pixels);
  Put32(b, 0);
  Put32(b, 54);
  PutInfoHeader(b, {.width = width, .height = height});
  if (withPixels) b.insert(b.end(), pixels, pixel);
  return b;
}

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/picture-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Runs the load and returns the class name and message of what it threw ("" when nothing).
std::pair<std::string, std::string> LoadError(const std::string& fileName) {
  try {
    LoadGraphicFromFile(fileName);
  } catch (const Exception& error) {
    return {error.ClassName(), error.Message()};
  }
  return {};
}

TEST(FileExtension, IsTheTextAfterTheLastDotOfTheLastPathPart) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"photo.jpg", "jpg"}, {"PHOTO.JPEG", "JPEG"},      {"a.tar.gif", "gif"},
      {"/x/y.d/photo", ""}, {"/x/y.d/photo.Bmp", "Bmp"}, {"photo.", ""},
      {".wmf", "wmf"},      {"noextension", ""},         {"", ""},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(FileExtension(name), extension) << name;
}

TEST(PictureRegistry, HoldsTheSevenKindsAndIgnoresCase) {
  std::vector<std::string> order;
  for (const PictureKind& kind : PictureRegistry()) order.push_back(kind.extension);
  EXPECT_EQ(order, (std::vector<std::string>{"wmf", "emf", "ico", "bmp", "gif", "jpeg", "jpg"}));

  const std::vector<std::pair<std::string, std::string>> cases{
      {"JPG", "TJPEGImage"}, {"jPeG", "TJPEGImage"}, {"GIF", "TGIFImage"}, {"bmp", "TBitmap"},
      {"Ico", "TIcon"},      {"WMF", "TMetafile"},   {"emf", "TMetafile"},
  };
  for (const auto& [extension, className] : cases) {
    const PictureKind* kind = FindPictureKind(extension);
    ASSERT_NE(kind, nullptr) << extension;
    EXPECT_STREQ(kind->className, className.c_str()) << extension;
  }
  for (const char* unknown : {"png", "jpe", "", "jpg "})
    EXPECT_EQ(FindPictureKind(unknown), nullptr) << unknown;
}

TEST_F(PictureFiles, AnUnknownExtensionIsRefusedBeforeTheFileIsOpened) {
  // The folder does not exist: had the file been opened, the open error would come instead.
  EXPECT_EQ(LoadError("/no/such/folder/picture.PNG"),
            std::make_pair(std::string("EInvalidGraphic"),
                           std::string("Unknown picture file extension (.PNG)")));
  EXPECT_EQ(LoadError("/no/such/folder/picture").second, "Unknown picture file extension (.)");
}

TEST_F(PictureFiles, WhatIsNotARegularFileIsRefusedAtOnceWithTheOpenMessage) {
  fs::create_directory(dir_ / "folder.jpg");
  ASSERT_EQ(::mkfifo(Path("pipe.gif").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "x.jpg");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket.bmp");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Over the size cap by one byte; sparse, so nothing is written to the disk.
  const std::string huge = Write("huge.ico", {});
  fs::resize_file(huge, kMaxFileBytes + 1);
  Write("edge.bmp", {});
  fs::resize_file(Path("edge.bmp"), 60);  // at most the cap: read, then refused by the reader

  const std::vector<std::pair<std::string, std::string>> cases{
      {"missing.jpg", "No such file or directory"},
      {"folder.jpg", "Is a directory"},
      {"pipe.gif", "No such device"},
      {"x.jpg", "No such device"},
      {"socket.bmp", "No such device or address"},
      {"huge.ico", "File too large"},
  };
  for (const auto& [name, reason] : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto [className, message] = LoadError(Path(name));
    EXPECT_EQ(className, "EFOpenError") << name;
    EXPECT_EQ(message, "Cannot open file \"" + Path(name) + "\". " + reason) << name;
    // Nobody writes to the FIFO and /dev/zero never ends: a read would not come back.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
  }
  EXPECT_EQ(LoadError(Path("edge.bmp")).first, "EInvalidGraphic");
  ::close(sock);
}

TEST_F(PictureFiles, AnOpenErrorNamesTheFullPathOfARelativeName) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const auto [className, message] = LoadError("gone.gif");
  fs::current_path(before);
  EXPECT_EQ(className, "EFOpenError");
  EXPECT_EQ(message, "Cannot open file \"" + Path("gone.gif") + "\". No such file or directory");
}

TEST_F(PictureFiles, EachKindOfReaderFailureRaisesItsOwnClass) {
  const Bytes good = MakeBitmap(2, 2);
  Bytes unsigned_ = good;
  unsigned_[0] = 'X';
  const Bytes hello{'h', 'e', 'l', 'l', 'o'};
  const std::vector<std::tuple<std::string, Bytes, std::string>> cases{
      {"unsigned.bmp", unsigned_, "EInvalidGraphic"},
      {"cut.bmp", Bytes(good.begin(), good.begin() + 30), "EReadError"},
      // Only the header: 20,000 x 20,000 pixels would need 1.6 GB.
      {"huge.bmp", MakeBitmap(20000, 20000, 0, false), "EOutOfMemory"},
      {"text.gif", hello, "GIFException"},
      {"text.jpg", hello, "EJPEG"},
      {"text.wmf", hello, "EInvalidGraphic"},
  };
  for (const auto& [name, bytes, className] : cases)
    EXPECT_EQ(LoadError(Write(name, bytes)).first, className) << name;
  EXPECT_EQ(
      LoadError(Path("huge.bmp")).second,
      "Out of memory: a picture of 20000 x 20000 pixels is larger than this program can show");
}

TEST_F(PictureFiles, AFailedLoadKeepsTheHeldPicture) {
  TPicture picture;
  int changes = 0;
  picture.OnChange.Watch([&] { ++changes; });
  picture.LoadFromFile(Write("first.bmp", MakeBitmap(3, 2)));
  ASSERT_NE(picture.Graphic(), nullptr);
  TGraphic* const first = picture.Graphic();
  EXPECT_EQ(changes, 1);

  for (const std::string& bad :
       {Write("bad.bmp", {'B', 'M'}), Path("missing.gif"), Write("other.png", MakeBitmap(1, 1))}) {
    EXPECT_THROW(picture.LoadFromFile(bad), Exception) << bad;
    EXPECT_EQ(picture.Graphic(), first) << bad;
    EXPECT_EQ(changes, 1) << bad;
  }

  // The extension picks the reader, not the contents: a bitmap named .ico is not an icon.
  EXPECT_THROW(picture.LoadFromFile(Write("bitmap.ico", MakeBitmap(1, 1))), Exception);
  picture.LoadFromFile(Write("second.BMP", MakeBitmap(5, 4)));
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->Width(), 5);
  EXPECT_EQ(picture.Graphic()->Height(), 4);
  EXPECT_STREQ(picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(changes, 2);
}

}  // namespace
