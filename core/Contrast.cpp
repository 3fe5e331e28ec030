#include "core/Contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Hexcolor {

namespace {

// The channel's linear light, by the sRGB transfer curve WCAG 2 uses.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

const std::array<double, 256>& LinearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> values{};
    for (int i = 0; i < 256; ++i) values[i] = Linear(i);
    return values;
  }();
  return table;
}

}  // namespace

double LuminanceOf(int red, int green, int blue) {
  const std::array<double, 256>& linear = LinearTable();
  return 0.2126 * linear[red] + 0.7152 * linear[green] + 0.0722 * linear[blue];
}

double RelativeLuminance(TColor plainColor) {
  return LuminanceOf(GetRValue(plainColor), GetGValue(plainColor), GetBValue(plainColor));
}

int RatioHundredths(double firstLuminance, double secondLuminance) {
  const double lighter = std::max(firstLuminance, secondLuminance);
  const double darker = std::min(firstLuminance, secondLuminance);
  const double ratio = (lighter + 0.05) / (darker + 0.05);
  // The small allowance keeps a ratio that is exact in real numbers, such as 21 for black on
  // white, from falling a hundredth short through the rounding of the division.
  return int(std::floor(ratio * 100.0 + 1e-9));
}

int ContrastHundredths(TColor first, TColor second) {
  return RatioHundredths(RelativeLuminance(first), RelativeLuminance(second));
}

std::string FormatRatio(int hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
  return text;
}

std::string NormalTextVerdict(int hundredths) {
  if (hundredths >= 700) return "passes AA and AAA";
  if (hundredths >= 450) return "passes AA, fails AAA";
  return "fails AA and AAA";
}

}  // namespace Hexcolor
