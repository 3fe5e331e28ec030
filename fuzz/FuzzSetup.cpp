// What every fuzz target shares: the Qt application the readers need (offscreen, fonts for
// metafile text), set up once before the first input and kept warm across all of them.
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define FUZZ_HAS_LSAN 1
#endif
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
#ifdef FUZZ_HAS_LSAN
  // What Qt sets up here (the application, its font database and caches, FreeType's and
  // HarfBuzz's state for the faces loaded) lives to the end of the process, and some Qt
  // releases (6.11) free part of it at exit and lose the rest. None of it is an input's doing:
  // the leak check takes what is allocated here, and what that holds, as reachable. Whatever a
  // reader leaks is still found, per input as at exit, unless Qt's own state holds it.
  __lsan::ScopedDisabler setupIsNoLeak;
#endif
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The continuous-fuzzing engine runs the targets on a machine with no fonts installed; its
  // build puts the fonts beside the targets (a Qt built without fontconfig reads this folder).
  const QString fonts = QFileInfo(QString::fromLocal8Bit((*argv)[0])).absolutePath() + "/fonts";
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") && QDir(fonts).exists())
    qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
  static QGuiApplication app(*argc, *argv);
  // The first text drawn in a face makes Qt populate its font database, ask fontconfig for the
  // face and its fallbacks and load the font files: tens of milliseconds that would otherwise
  // be charged to whichever input came first. The faces and hints metafiles name most.
  QImage scratch(64, 16, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&scratch);
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "Symbol"}) {
    for (QFont::StyleHint hint :
         {QFont::AnyStyle, QFont::Serif, QFont::SansSerif, QFont::Monospace}) {
      QFont font(QString::fromLatin1(face));
      font.setStyleHint(hint);
      font.setPixelSize(12);
      painter.setFont(font);
      painter.drawText(0, 12, QStringLiteral("Warm up \u00e9\u4e2d"));
    }
  }
  return 0;
}

// Fontconfig's pattern cache lives as long as Qt's font database, which outlives the fuzz run.
// Compiled into the targets so every runner (make fuzz, the engine) suppresses the same leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
