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
