#include "ui/ScrollBar.h"

#include <QKeyEvent>

#include <optional>

namespace {

std::optional<QAbstractSlider::SliderAction> ActionForKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
      return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
      return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
      return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
      return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
      return QAbstractSlider::SliderToMaximum;
    default:
      return std::nullopt;
  }
}

}  // namespace

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void TScrollBar::keyPressEvent(QKeyEvent* event) {
  const std::optional<QAbstractSlider::SliderAction> action = ActionForKey(event->key());
  if (!action) return QScrollBar::keyPressEvent(event);
  if (event->modifiers() & Qt::AltModifier) return event->ignore();
  triggerAction(*action);
  event->accept();
}
