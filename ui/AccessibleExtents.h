// Where assistive technology is told the controls lie: on the screen, in device pixels. Qt
// 6.4's AT-SPI bridge hands on QAccessibleInterface::rect() as it is, in Qt's logical pixels,
// so at any scale factor but 1 a magnifier or a screen reader's "where is the focus" points to
// the wrong place. Every interface Qt or the program makes for a widget, and every part of one
// without an object of its own (a list's items, a table's cells and headers), is wrapped in one
// that forwards everything to it and maps its places (the control's rectangle, the point asked
// about by childAt, a text's character rectangles, an image's place) between the two.
#pragma once

#include <QPoint>
#include <QRect>

class QAccessibleInterface;
class QWidget;

// How a window's logical pixels lie on the screen's device pixels.
struct TScreenMapping {
  QPoint logicalOrigin;  // the client area's top-left corner in Qt's global logical pixels
  QPoint deviceOrigin;   // the same corner on the screen, in device pixels
  qreal ratio = 1;       // device pixels per logical pixel

  // Returns a global logical rectangle in device pixels, each edge rounded to the nearest.
  QRect ToDevice(const QRect& logical) const;
  // Returns the global logical pixel that holds a device pixel.
  QPoint ToLogical(const QPoint& device) const;
};

// Returns the mapping of the window `widget` lies in: the window system's own place for the
// client area where it can be asked (X11), else the logical place times the ratio.
TScreenMapping ScreenMappingOf(const QWidget* widget);

// Installs the wrapping at the head of the interface factories (one copy, however often it is
// called; it is asked before every other) and renews the interfaces made before it, so that
// every widget's interface answers in device pixels.
void InstallDeviceExtents();

// Returns the interface a wrapper stands for, or null for any other interface.
QAccessibleInterface* WrappedInterface(QAccessibleInterface* interface);
