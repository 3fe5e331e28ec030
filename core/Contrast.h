// The contrast of two colours after the WCAG 2 definitions: the relative luminance of a colour
// through the sRGB transfer curve, the ratio of two luminances, and the verdicts for normal
// text. The focus marks pick their ink by it and the screen reader's description reports it.
#pragma once

#include <string>

#include "core/Colors.h"

namespace Hexcolor {

// Returns the relative luminance of the channels 0 to 255, 0 to 1.
double LuminanceOf(int red, int green, int blue);
// Returns the relative luminance of a plain colour, 0 to 1.
double RelativeLuminance(TColor plainColor);
// Returns the contrast ratio of two relative luminances (1 to 21) in hundredths, rounded down,
// so a ratio of 4.499 is 449 and never reads as 4.5.
int RatioHundredths(double firstLuminance, double secondLuminance);
// Returns the contrast ratio of two plain colours in hundredths, rounded down.
int ContrastHundredths(TColor first, TColor second);
// Returns a ratio in hundredths as "4.49".
std::string FormatRatio(int hundredths);
// Returns "passes AA and AAA", "passes AA, fails AAA" or "fails AA and AAA": the WCAG 2
// levels for normal text, 4.5 to 1 and 7 to 1.
std::string NormalTextVerdict(int hundredths);

}  // namespace Hexcolor
