#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/Hexcolor.h"
#include "graphics/Picture.h"
#include "ui/AccessibleExtents.h"
#include "ui/PictureBox.h"

namespace Accessibility {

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

double LuminanceOf(int red, int green, int blue) {
  const std::array<double, 256>& linear = LinearTable();
  return 0.2126 * linear[red] + 0.7152 * linear[green] + 0.0722 * linear[blue];
}

int RatioHundredths(double first, double second) {
  const double lighter = std::max(first, second);
  const double darker = std::min(first, second);
  const double ratio = (lighter + 0.05) / (darker + 0.05);
  // The small allowance keeps a ratio that is exact in real numbers, such as 21 for black on
  // white, from falling a hundredth short through the rounding of the division.
  return int(std::floor(ratio * 100.0 + 1e-9));
}

std::string Code(TColor plainColor) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(plainColor), GetGValue(plainColor),
                GetBValue(plainColor));
  return text;
}

}  // namespace

double RelativeLuminance(TColor plainColor) {
  return LuminanceOf(GetRValue(plainColor), GetGValue(plainColor), GetBValue(plainColor));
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

QWidget* Named(QWidget* window, const char* name) {
  return window->findChild<QWidget*>(QString::fromLatin1(name));
}

void Name(QWidget* window, const char* control, const char* name,
          const char* description = nullptr) {
  QWidget* widget = Named(window, control);
  if (!widget) return;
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
// Colour changes are answered at once from the last rendering of Image1; the picture itself is
// rendered again shortly after Image1 repaints, at most a few times a second, so a running
// animation does not flood the screen reader.
class PreviewDescriber : public QObject {
 public:
  PreviewDescriber(Hexcolor::TForm1State& state, QWidget* panel, TImage* image, QWidget* word)
      : QObject(panel), state_(state), panel_(panel), image_(image), word_(word) {
    regrab_.setSingleShot(true);
    regrab_.setInterval(200);
    connect(&regrab_, &QTimer::timeout, this, [this] { Regrab(); });
    if (image_) image_->installEventFilter(this);
    Regrab();
  }

  void Refresh() {
    const TColor text = state_.SystemColors.Resolve(state_.lbText.Font.Color.Get());
    const TColor background = state_.SystemColors.Resolve(state_.Panel1.Color.Get());
    TPictureContrast picture;
    if (!rendering_.isNull()) {
      picture.shown = true;
      picture.lowestHundredths =
          Accessibility::LowestContrastHundredths(text, rendering_, WordBox(), background);
    }
    const QString description =
        QString::fromStdString(Accessibility::PreviewDescription(text, background, picture));
    if (panel_->accessibleDescription() != description)
      panel_->setAccessibleDescription(description);
  }

  void RegrabSoon() {
    if (!regrab_.isActive()) regrab_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == image_ && !grabbing_) {
      const QEvent::Type type = event->type();
      if (type == QEvent::Paint || type == QEvent::Show || type == QEvent::Hide) RegrabSoon();
    }
    return false;
  }

 private:
  // Image1's current rendering, cut to where the picture is drawn; null with no picture shown.
  void Regrab() {
    rendering_ = QImage();
    if (image_ && !image_->isHidden() && PictureShown()) {
      grabbing_ = true;
      const QPixmap shot = image_->grab();
      grabbing_ = false;
      scale_ = shot.devicePixelRatio();
      rendering_ = shot.toImage().convertToFormat(QImage::Format_ARGB32);
      picture_ = ToDevice(image_->DestRect().intersected(image_->rect()));
    }
    Refresh();
  }

  bool PictureShown() const {
    const auto* holder = dynamic_cast<const TPicture*>(state_.Image1.Picture);
    return holder && holder->Graphic() && !image_->DestRect().intersected(image_->rect()).isEmpty();
  }

  QRect ToDevice(const QRect& logical) const {
    return QRectF(logical.x() * scale_, logical.y() * scale_, logical.width() * scale_,
                  logical.height() * scale_)
        .toAlignedRect();
  }

  // The word's box in the rendering's pixels, limited to the part the picture covers.
  QRect WordBox() const {
    if (!word_ || !image_) return {};
    const QRect box = word_->geometry().translated(-image_->pos());
    return ToDevice(box).intersected(picture_);
  }

  Hexcolor::TForm1State& state_;
  QWidget* panel_;
  QPointer<TImage> image_;
  QPointer<QWidget> word_;
  QTimer regrab_;
  QImage rendering_;
  QRect picture_;
  qreal scale_ = 1;
  bool grabbing_ = false;
};

// Interfaces Qt made for our widgets before the roles above were known (a focus change while
// the window was built makes one) are dropped, so the next question gets the right role.
void RenewOwnInterfaces(QWidget* window) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const std::optional<QAccessible::Role> role =
        OwnRole(QString::fromLatin1(widget->metaObject()->className()));
    if (!role) continue;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != *role)
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

void DescribePreview(QWidget* window, Hexcolor::TForm1State& state) {
  QWidget* panel = Named(window, "Panel1");
  if (!panel) return;
  auto* describer = new PreviewDescriber(state, panel, window->findChild<TImage*>("Image1"),
                                         Named(window, "lbText"));
  // The state outlives the panel's widgets only by the window's own destruction; the watchers
  // check that the describer is still there.
  QPointer<PreviewDescriber> alive(describer);
  auto refresh = [alive](const auto&) {
    if (alive) alive->Refresh();
  };
  auto regrab = [alive](const auto&) {
    if (alive) alive->RegrabSoon();
  };
  state.Panel1.Color.Watch(refresh);
  state.lbText.Font.Color.Watch(refresh);
  state.lbText.Left.Watch(refresh);
  state.lbText.Top.Watch(refresh);
  state.Image1.Visible.Watch(regrab);
  state.Image1.Stretch.Watch(regrab);
}

}  // namespace

void SetUpAccessibility(QWidget* mainWindow) {
  if (!mainWindow) return;
  static bool factoryInstalled = false;
  if (!factoryInstalled) {
    QAccessible::installFactory(OwnWidgetInterface);
    factoryInstalled = true;
  }
  InstallDeviceExtents();
  RenewOwnInterfaces(mainWindow);
  Name(mainWindow, "Panel1", "Preview");
  Name(mainWindow, "Image1", "Background picture");
  Name(mainWindow, "lbText", "TEXT", "The preview word");
  Name(mainWindow, "rgp1", "調色選項", "What the scroll bars edit");
  Name(mainWindow, "sbr", "Red");
  Name(mainWindow, "sbg", "Green");
  Name(mainWindow, "sbb", "Blue");
  Name(mainWindow, "edText", "Text colour code");
  Name(mainWindow, "edBkground", "Background colour code");
  Name(mainWindow, "edSetColor", "Colour code to apply", "請輸入6 位16進位數");
  Name(mainWindow, "BitBtn1", "Exit");
  Name(mainWindow, "bbtnColor", "選顏色", "Choose a colour in the colour dialog");
  Name(mainWindow, "bbtnSel", "設定顏色>>", "Apply the typed colour code");
  Name(mainWindow, "ckBoxStretched", "Picture stretched");
  Name(mainWindow, "BitBtn2", "Move Text");
  Name(mainWindow, "BitBtn3", "Reset Text");
  if (auto* state = dynamic_cast<Hexcolor::TForm1State*>(mainWindow))
    DescribePreview(mainWindow, *state);
}

void SetUpMoveTextAccessibility(QWidget* moveTextWindow) {
  if (!moveTextWindow) return;
  Name(moveTextWindow, "BitBtn1", "Move text up");
  Name(moveTextWindow, "BitBtn2", "Move text left");
  Name(moveTextWindow, "BitBtn3", "Move text right");
  Name(moveTextWindow, "BitBtn4", "Move text down");
}
