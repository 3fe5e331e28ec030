// Placeholder until the Metafile reader lands: refuses every file.
#include "graphics/Readers.h"

ReadResult ReadMetafile(Bytes) { return LoadError{ErrorKind::InvalidGraphic, "Metafile is not valid"}; }
