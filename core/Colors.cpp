#include "core/Colors.h"

TSystemColors::TSystemColors() {
  table_.fill(clBlack);
  // A light grey desktop until the window reads the real one.
  table_[COLOR_BTNFACE] = RGB(240, 240, 240);
  table_[COLOR_WINDOW] = clWhite;
  table_[COLOR_INFOBK] = RGB(255, 255, 225);
}

void TSystemColors::Set(int index, TColor plainColor) {
  if (index >= 0 && index < SystemColorCount) table_[index] = plainColor & 0xFFFFFF;
}

TColor TSystemColors::Resolve(TColor color) const {
  if (color >= 0) return color;
  int index = color & 0xFF;
  // An index the desktop does not know reads as black, as the system's own lookup answers.
  return index < SystemColorCount ? table_[index] : clBlack;
}
