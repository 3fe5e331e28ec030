// Placeholder until the Gif reader lands: refuses every file.
#include "graphics/Readers.h"

ReadResult ReadGif(Bytes) { return LoadError{ErrorKind::Gif, "Invalid GIF signature"}; }
