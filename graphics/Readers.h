// One reader per picture kind: the whole file's bytes in, a picture or an error out.
#pragma once

#include "graphics/Graphic.h"

ReadResult ReadMetafile(Bytes bytes);  // WMF (placeable or not) and EMF, told by content
ReadResult ReadIcon(Bytes bytes);
ReadResult ReadBitmap(Bytes bytes);
ReadResult ReadGif(Bytes bytes);
ReadResult ReadJpeg(Bytes bytes);
