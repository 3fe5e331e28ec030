// The move-text window: four arrow buttons, each moving the main window's preview word one pixel
// through the label moves of Hexcolor. It keeps no state of its own and reaches the main window
// only through Hexcolor::Form1. Created hidden once; every showing is modal and closing hides it.
#pragma once

#include <QDialog>

#include "ui/BitBtn.h"
#include "ui/FocusChain.h"

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  // Shows modally in a nested loop and returns when the window is closed.
  void ShowModal();

  TBitBtn *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;

  // Places the outer frame at the main window's outer frame + (180, 120).
  void FormShow();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  TBitBtn* CreateArrowButton(const char* name, const char* glyph, QPoint at);

  TFocusChain* focusChain_ = nullptr;
  TBitBtn* lastFocused_ = nullptr;
};

// The move-text window, from its creation at start-up to the end of the program.
extern TForm2* Form2;
