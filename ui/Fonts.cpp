#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace {

struct Substitute {
  const char* windowsName;
  const char* family;
};

// Liberation Sans has Arial's metrics, so texts measured for Arial keep their widths. The bold
// Liberation face is also the closest in width to the desktop's "System" face: with it the
// labels' captions fit the boxes the layout gives them.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"System", "Liberation Sans"},
    {"標楷體", "AR PL UKai TW"},
};

// Fallbacks in case a substitute is missing: a bold sans for "System" and the Chinese texts.
constexpr Substitute kFallbacks[] = {
    {"System", "DejaVu Sans"},
    {"Arial", "DejaVu Sans"},
    {"標楷體", "AR PL UKai HK"},
};

}  // namespace

void InstallFontSubstitutes() {
  for (const Substitute& s : kSubstitutes) {
    const QString name = QString::fromUtf8(s.windowsName);
    QStringList families{QString::fromUtf8(s.family)};
    for (const Substitute& f : kFallbacks)
      if (name == QString::fromUtf8(f.windowsName)) families << QString::fromUtf8(f.family);
    // The Chinese captions fall back to the Kai face whatever face the caption asked for.
    families << QStringLiteral("AR PL UKai TW");
    families.removeDuplicates();
    QFont::removeSubstitutions(name);
    QFont::insertSubstitutions(name, families);
  }
}

QFont MakeFont(const QString& name, int pixelHeight, bool bold, bool fixedPitch) {
  QFont font(name);
  font.setPixelSize(std::max(1, pixelHeight));
  font.setBold(bold);
  font.setFixedPitch(fixedPitch);
  // Prefer the substitute's own outline over synthetic styles or hinting that changes widths.
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

int DigitZeroHeight(const QFont& font) {
  // The desktop's text height is the cell of the font (ascent plus descent), whatever glyph is
  // measured; Qt's height() is that cell.
  return QFontMetrics(font).height();
}
