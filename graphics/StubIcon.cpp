// Placeholder until the Icon reader lands: refuses every file.
#include "graphics/Readers.h"

ReadResult ReadIcon(Bytes) { return LoadError{ErrorKind::InvalidGraphic, "Icon image is not valid"}; }
