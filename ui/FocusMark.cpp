#include "ui/FocusMark.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include "core/Colors.h"
#include "core/Contrast.h"

namespace FocusMark {

// Qt's own flag for a window whose focus the keyboard has moved; Qt sets it too when Tab moves
// the focus, and nothing in the program clears it.
bool CuesShown(const QWidget* control) {
  const QWidget* window = control ? control->window() : nullptr;
  return window && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

void ShowCues(QWidget* window) {
  if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  window->setAttribute(Qt::WA_KeyboardFocusChange);
  if (QWidget* focused = window->focusWidget()) focused->update();
}

bool ShowsRect(const QWidget* control) { return control->hasFocus() && CuesShown(control); }

void DrawRect(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty()) return;
  // The dots go by the parity of x + y, so they alternate along every edge and round the
  // corners alike.
  auto dot = [&](int x, int y) {
    const bool black = ((x - rect.left()) + (y - rect.top())) % 2 == 0;
    painter.fillRect(QRect(x, y, 1, 1), black ? Qt::black : Qt::white);
  };
  for (int x = rect.left(); x <= rect.right(); ++x) {
    dot(x, rect.top());
    if (rect.bottom() != rect.top()) dot(x, rect.bottom());
  }
  for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
    dot(rect.left(), y);
    if (rect.right() != rect.left()) dot(rect.right(), y);
  }
}

void DrawFor(QPainter& painter, const QWidget* control, const QRect& rect) {
  if (ShowsRect(control)) DrawRect(painter, rect);
}

void LeaveFocusOut(QStyleOption& option) { option.state &= ~QStyle::State_HasFocus; }

QColor Ink(const QColor& background) {
  const TColor back = RGB(background.red(), background.green(), background.blue());
  return Hexcolor::ContrastHundredths(back, RGB(0, 0, 0)) >=
                 Hexcolor::ContrastHundredths(back, RGB(255, 255, 255))
             ? QColor(Qt::black)
             : QColor(Qt::white);
}

}  // namespace FocusMark
