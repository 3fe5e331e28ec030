// Colour values as the program stores them: red in bits 0-7, green in 8-15, blue in 16-23.
// A value with the top bit set names a system colour by its index in the low byte; it is
// resolved against the desktop's current table before its channels are used.
#pragma once

#include <array>
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor RGB(int red, int green, int blue) {
  return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(TColor color) { return color & 0xFF; }
constexpr int GetGValue(TColor color) { return (color >> 8) & 0xFF; }
constexpr int GetBValue(TColor color) { return (color >> 16) & 0xFF; }

// System colour indices the program uses.
enum TSystemColorIndex : int {
  COLOR_WINDOW = 5,
  COLOR_WINDOWTEXT = 8,
  COLOR_BTNFACE = 15,
  COLOR_INFOBK = 24,
  SystemColorCount = 31,
};

constexpr TColor SystemColor(int index) { return TColor(0xFF000000u | unsigned(index)); }

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clMaroon = RGB(128, 0, 0);
inline constexpr TColor clGreen = RGB(0, 128, 0);
inline constexpr TColor clPurple = RGB(128, 0, 128);
inline constexpr TColor clRed = RGB(255, 0, 0);
inline constexpr TColor clBlue = RGB(0, 0, 255);
inline constexpr TColor clFuchsia = RGB(255, 0, 255);
inline constexpr TColor clAqua = RGB(0, 255, 255);
inline constexpr TColor clSilver = RGB(192, 192, 192);
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);

// The desktop's current system colours. The window fills it from the toolkit's palette; tests
// set the entries they need.
class TSystemColors {
 public:
  TSystemColors();

  void Set(int index, TColor plainColor);
  // Returns a plain colour: a system colour's current value, any other value unchanged.
  TColor Resolve(TColor color) const;

 private:
  std::array<TColor, SystemColorCount> table_;
};
