// Colour reduction for displays of 8 bits per pixel or fewer: the fixed palette of 216 colours
// (every combination of the levels 0, 51, 102, 153, 204 and 255) reached by error diffusion.
#pragma once

#include <QImage>

// Returns a copy of `source` (any format) as ARGB32 whose colours all lie on the 216-colour
// palette, spread with Floyd-Steinberg error diffusion. Alpha is kept as it was; pixels with
// alpha 0 take no part in the diffusion, so transparent areas stay undrawn.
QImage DitherTo216(const QImage& source);
