// The scroll bar control with the desktop's keyboard.
#pragma once

#include <QScrollBar>

// Keys: Left and Up move one line towards the minimum, Right and Down one line towards the
// maximum, Page Up and Page Down one page, Home and End to the ends; with Alt held none of
// them moves the bar. Qt's own bar swaps Left and Right, since it is made with inverted
// controls for the sake of the wheel; the wheel keeps Qt's direction (down towards the
// maximum). Every move is a slider action, so a bound state hears it as any other move.
class TScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit TScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
