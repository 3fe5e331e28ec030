#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>

#include "core/Contrast.h"
#include "ui/AccessibleExtents.h"
#include "ui/Hexcolor.h"
#include "ui/MoveText0.h"
#include "ui/PictureBox.h"
#include "ui/Watch.h"

namespace Accessibility {

using Hexcolor::ContrastHundredths;
using Hexcolor::FormatRatio;
using Hexcolor::LuminanceOf;
using Hexcolor::NormalTextVerdict;
using Hexcolor::RatioHundredths;
using Hexcolor::RelativeLuminance;

namespace {

std::string Code(TColor plainColor) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(plainColor), GetGValue(plainColor),
                GetBValue(plainColor));
  return text;
}

}  // namespace

std::string PreviewDescription(TColor text, TColor background, const TPictureContrast& picture) {
  const int plain = ContrastHundredths(text, background);
  std::string description = "Text colour " + Code(text) + " on background colour " +
                            Code(background) + ". Contrast " + FormatRatio(plain) + " to 1, " +
                            NormalTextVerdict(plain) + " for normal text.";
  if (!picture.shown) return description;
  if (!picture.lowestHundredths) return description + " The picture does not reach the word.";
  const int lowest = *picture.lowestHundredths;
  return description + " Over the picture under the word, lowest contrast " + FormatRatio(lowest) +
         " to 1, " + NormalTextVerdict(lowest) + " for normal text.";
}

std::optional<int> LowestContrastHundredths(TColor text, const QImage& picture, const QRect& box,
                                            TColor background) {
  const QRect area = box.intersected(picture.rect());
  if (area.isEmpty()) return std::nullopt;
  const QImage pixels = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  const int backRed = GetRValue(background), backGreen = GetGValue(background),
            backBlue = GetBValue(background);
  const double textLuminance = RelativeLuminance(text);
  // The lowest contrast is at the pixel whose luminance is nearest the text's.
  double nearest = -1, gap = 2;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = line[x];
      const int alpha = qAlpha(pixel);
      // Where the picture lets the panel through, the panel's colour is what lies under it.
      auto over = [alpha](int front, int back) {
        return (front * alpha + back * (255 - alpha) + 127) / 255;
      };
      const double luminance = LuminanceOf(
          over(qRed(pixel), backRed), over(qGreen(pixel), backGreen), over(qBlue(pixel), backBlue));
      if (std::abs(luminance - textLuminance) < gap) {
        gap = std::abs(luminance - textLuminance);
        nearest = luminance;
      }
    }
  }
  return RatioHundredths(textLuminance, nearest);
}

}  // namespace Accessibility

namespace {

using Accessibility::TPictureContrast;

void Name(QWidget* widget, const char* name, const char* description = nullptr) {
  widget->setAccessibleName(QString::fromUtf8(name));
  if (description) widget->setAccessibleDescription(QString::fromUtf8(description));
}

// A radio group's item. The group checks its items itself, so they are not auto-exclusive,
// and Qt would announce them as check boxes; a person hears a radio button that can be
// pressed and knows whether it is checked.
class RadioItemAccessible : public QAccessibleWidget {
 public:
  explicit RadioItemAccessible(QAbstractButton* item)
      : QAccessibleWidget(item, QAccessible::RadioButton) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return Item()->text();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Item()->isChecked();
    return state;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != pressAction()) return QAccessibleWidget::doAction(action);
    // Later, as Qt's own buttons do: the click may open a modal dialog, and the screen
    // reader's request must be answered first.
    if (Item()->isEnabled()) Item()->animateClick();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QAbstractButton* Item() const { return static_cast<QAbstractButton*>(object()); }
};

// Roles for our own widget classes, which Qt would otherwise announce as mere fillers (or, for
// the radio items, as check boxes); none for any other class.
std::optional<QAccessible::Role> OwnRole(const QString& className) {
  if (className == QLatin1String("TRadioItem")) return QAccessible::RadioButton;
  if (className == QLatin1String("TPanel")) return QAccessible::Pane;
  if (className == QLatin1String("TImage")) return QAccessible::Graphic;
  return std::nullopt;
}

QAccessibleInterface* OwnWidgetInterface(const QString& className, QObject* object) {
  QWidget* widget = qobject_cast<QWidget*>(object);
  const std::optional<QAccessible::Role> role = OwnRole(className);
  if (!widget || !role) return nullptr;
  if (*role == QAccessible::RadioButton) {
    auto* item = qobject_cast<QAbstractButton*>(widget);
    return item ? new RadioItemAccessible(item) : nullptr;
  }
  return new QAccessibleWidget(widget, *role);
}

// Keeps Panel1's description in step with the colours, the word's place and the picture.
// Colour changes and moves of the word are answered at once from the last rendering of the
// picture; the picture itself is rendered again shortly after the holder has a new one, the box
// shows or stretches it or its animation steps, at most a few times a second, so a running
// animation does not flood the screen reader.
class PreviewDescriber : public QObject {
 public:
  explicit PreviewDescriber(TForm1& form) : QObject(form.Ui.Panel1), form_(form) {
    rerender_.setSingleShot(true);
    rerender_.setInterval(200);
    connect(&rerender_, &QTimer::timeout, this, [this] { Rerender(); });
    auto refresh = [this](const auto&...) { Refresh(); };
    auto rerender = [this](const auto&...) { RerenderSoon(); };
    Watch(this, form.Panel1.Color, refresh);
    Watch(this, form.lbText.Font.Color, refresh);
    Watch(this, form.lbText.Left, refresh);
    Watch(this, form.lbText.Top, refresh);
    Watch(this, form.Image1.Visible, rerender);
    Watch(this, form.Image1.Stretch, rerender);
    Watch(this, form.Picture().OnChange, rerender);
    Watch(this, form.Ui.Image1->OnFrameChange, rerender);
    Rerender();
  }

 private:
  void Refresh() {
    const TColor text = form_.SystemColors.Resolve(form_.lbText.Font.Color.Get());
    const TColor background = form_.SystemColors.Resolve(form_.Panel1.Color.Get());
    TPictureContrast picture;
    if (!rendering_.isNull()) {
      picture.shown = true;
      picture.lowestHundredths =
          Accessibility::LowestContrastHundredths(text, rendering_, WordBox(), background);
    }
    const QString description =
        QString::fromStdString(Accessibility::PreviewDescription(text, background, picture));
    QWidget* panel = form_.Ui.Panel1;
    if (panel->accessibleDescription() != description) panel->setAccessibleDescription(description);
  }

  void RerenderSoon() {
    if (!rerender_.isActive()) rerender_.start();
  }

  // The picture as Image1 draws it, cut to where it is drawn; null with no picture shown.
  void Rerender() {
    rendering_ = QImage();
    TImage* image = form_.Ui.Image1;
    if (form_.Image1.Visible.Get() && PictureShown()) {
      scale_ = image->devicePixelRatioF();
      rendering_ = image->Rendering().convertToFormat(QImage::Format_ARGB32);
      picture_ = ToDevice(image->DestRect().intersected(image->rect()));
    }
    Refresh();
  }

  bool PictureShown() const {
    const TImage* image = form_.Ui.Image1;
    return form_.Picture().Graphic() && !image->DestRect().intersected(image->rect()).isEmpty();
  }

  QRect ToDevice(const QRect& logical) const {
    return QRectF(logical.x() * scale_, logical.y() * scale_, logical.width() * scale_,
                  logical.height() * scale_)
        .toAlignedRect();
  }

  // The word's box in the rendering's pixels, limited to the part the picture covers.
  QRect WordBox() const {
    const QRect box = form_.Ui.lbText->geometry().translated(-form_.Ui.Image1->pos());
    return ToDevice(box).intersected(picture_);
  }

  TForm1& form_;
  QTimer rerender_;
  QImage rendering_;
  QRect picture_;
  qreal scale_ = 1;
};

// Interfaces Qt made for our widgets before the roles above were known (a focus change while
// the window was built makes one) are dropped, so the next question gets the right role.
void RenewOwnInterfaces(QWidget& window) {
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const std::optional<QAccessible::Role> role =
        OwnRole(QString::fromLatin1(widget->metaObject()->className()));
    if (!role) continue;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != *role)
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

}  // namespace

void SetUpAccessibility(TForm1& form) {
  // Qt keeps one copy of a factory, however often it is installed.
  QAccessible::installFactory(OwnWidgetInterface);
  InstallDeviceExtents();
  RenewOwnInterfaces(form);
  const TForm1Widgets& w = form.Ui;
  Name(w.Panel1, "Preview");
  Name(w.Image1, "Background picture");
  Name(w.lbText, "TEXT", "The preview word");
  Name(w.rgp1, "調色選項", "What the scroll bars edit");
  Name(w.sbr, "Red");
  Name(w.sbg, "Green");
  Name(w.sbb, "Blue");
  Name(w.edText, "Text colour code");
  Name(w.edBkground, "Background colour code");
  Name(w.edSetColor, "Colour code to apply", "請輸入6 位16進位數");
  Name(w.BitBtn1, "Exit");
  Name(w.bbtnColor, "選顏色", "Choose a colour in the colour dialog");
  Name(w.bbtnSel, "設定顏色>>", "Apply the typed colour code");
  Name(w.ckBoxStretched, "Picture stretched");
  Name(w.BitBtn2, "Move Text");
  Name(w.BitBtn3, "Reset Text");
  new PreviewDescriber(form);  // the panel owns it, whose description it keeps
}

void SetUpMoveTextAccessibility(TForm2& form) {
  Name(form.BitBtn1, "Move text up");
  Name(form.BitBtn2, "Move text left");
  Name(form.BitBtn3, "Move text right");
  Name(form.BitBtn4, "Move text down");
}
