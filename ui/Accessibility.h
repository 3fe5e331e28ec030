// What a screen reader is told about the two windows: a name and a role for every control, and
// for the preview panel a description that follows every colour change: the two codes, their
// contrast ratio with the verdicts for normal text, and with a picture shown the lowest
// contrast of the text colour against the picture under the word. Nothing here changes what
// the windows show.
#pragma once

#include <QImage>
#include <QRect>

#include <optional>
#include <string>

#include "core/Colors.h"

class TForm1;
class TForm2;

namespace Accessibility {

// Returns the relative luminance of a plain colour after the WCAG 2 definition, 0 to 1.
double RelativeLuminance(TColor plainColor);
// Returns the contrast ratio of two plain colours (1 to 21) in hundredths, rounded down, so
// a ratio of 4.499 is 449 and never reads as 4.5.
int ContrastHundredths(TColor first, TColor second);
// Returns a ratio in hundredths as "4.49".
std::string FormatRatio(int hundredths);
// Returns "passes AA and AAA", "passes AA, fails AAA" or "fails AA and AAA": the WCAG 2
// levels for normal text, 4.5 to 1 and 7 to 1.
std::string NormalTextVerdict(int hundredths);

// What the picture shows under the word: nothing (no picture shown), a picture that does not
// reach the word's box, or the lowest contrast over the picture's pixels in the box.
struct TPictureContrast {
  bool shown = false;
  std::optional<int> lowestHundredths;
};

// Returns the preview panel's description for the word's colour on the background colour.
std::string PreviewDescription(TColor text, TColor background, const TPictureContrast& picture);

// Returns the lowest contrast, in hundredths rounded down, between the text colour and the
// pixels of `picture` inside `box`, each pixel first laid over the background colour as the
// panel shows it; none when the box holds no pixel of the picture.
std::optional<int> LowestContrastHundredths(TColor text, const QImage& picture, const QRect& box,
                                            TColor background);

}  // namespace Accessibility

// Names and roles for the main window's controls, and the preview panel's live description.
void SetUpAccessibility(TForm1& form);
// Names for the move-text window's four arrow buttons.
void SetUpMoveTextAccessibility(TForm2& form);
