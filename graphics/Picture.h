// The picture holder: holds at most one picture and loads a file into it by the file's
// extension, through the registry of picture kinds. A failed load leaves the held picture alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Controls.h"
#include "graphics/Graphic.h"

struct PictureKind {
  std::string extension;  // lower case, without the dot
  const char* className;
  const char* description;
  ReadResult (*read)(Bytes bytes);
};

// The registered kinds in registration order; searched from the last entry to the first.
const std::vector<PictureKind>& PictureRegistry();
// Returns the kind registered for an extension, compared without regard to case, or null.
const PictureKind* FindPictureKind(const std::string& extension);
// Returns the text after the last "." of the name when that dot follows the last path separator;
// otherwise the empty text. The letter case is kept.
std::string FileExtension(const std::string& fileName);

// Reads a whole regular file, refusing anything else (a FIFO, a device, a folder) or a file over
// kMaxFileBytes without blocking or reading it. Throws EFOpenError "Cannot open file "%s". %s".
Bytes ReadWholeFile(const std::string& fileName);

// Loads a file through the registry into a new picture; throws the load's error.
std::unique_ptr<TGraphic> LoadGraphicFromFile(const std::string& fileName);

class TPicture : public TPictureLoader {
 public:
  // Loads the file; on success the previous picture is discarded and OnChange runs.
  void LoadFromFile(const std::string& fileName) override;
  TGraphic* Graphic() const { return graphic_.get(); }
  // Tells every observer, in the order they were added, that the held picture changed: the
  // picture box repaints and restarts its timer, the accessibility layer describes it again.
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TGraphic> graphic_;
};
