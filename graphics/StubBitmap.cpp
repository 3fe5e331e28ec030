// Placeholder until the Bitmap reader lands: refuses every file.
#include "graphics/Readers.h"

ReadResult ReadBitmap(Bytes) { return LoadError{ErrorKind::InvalidGraphic, "Bitmap image is not valid"}; }
