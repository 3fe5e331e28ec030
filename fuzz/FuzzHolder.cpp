// The picture holder's load by name: the first byte picks the extension, the rest is the file.
// This covers the registry, the file reading and the hand-over to each reader. With the first
// byte's top bit set no file is written, so the name is one that does not exist. A load that
// succeeds holds a picture; one that fails leaves the holder as it was, empty.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Errors.h"
#include "graphics/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kExtensions[] = {"jpg", "JPEG", "gif", "bmp", "ico",
                                            "wmf", "Emf",  "png", ""};
  if (size == 0) return 0;
  const std::size_t choice = data[0] & 0x7F;
  const std::string extension = kExtensions[choice % (sizeof kExtensions / sizeof *kExtensions)];
  const std::string name = "/tmp/fuzz-holder-" + std::to_string(::getpid()) + "." + extension;
  if (!(data[0] & 0x80)) {
    if (FILE* file = std::fopen(name.c_str(), "wb")) {
      std::fwrite(data + 1, 1, size - 1, file);
      std::fclose(file);
    }
  }
  TPicture picture;
  bool loaded = false;
  try {
    picture.LoadFromFile(name);
    loaded = true;
  } catch (const Exception&) {
  }
  std::remove(name.c_str());
  if (loaded != (picture.Graphic() != nullptr)) __builtin_trap();
  return 0;
}
