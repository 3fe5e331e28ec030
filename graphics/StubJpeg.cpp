// Placeholder until the Jpeg reader lands: refuses every file.
#include "graphics/Readers.h"

ReadResult ReadJpeg(Bytes) { return LoadError{ErrorKind::Jpeg, "JPEG error #53"}; }
