// What the desktop's window manager is told about the main window's frame: a fixed frame that
// dragging cannot resize, while the maximise box still works.
#pragma once

class QWidget;

// Asks the window manager for a frame without the resize function (move, minimise, maximise
// and close stay). Qt's size hints cannot say this: a fixed size also forbids maximising.
// Returns false where the window system has no such hint (anything but X11).
bool ForbidDragResize(QWidget* window);
