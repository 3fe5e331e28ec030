// Which namespace a name goes in: see "Namespaces" in docs/ARCHITECTURE.md.
//
// The main window's logic: its controls as plain state and its handlers. The Qt window derives
// from TForm1State and binds its widgets to these members; tests run the same handlers without
// a toolkit. UpdateColorCode and the label moves reach the window through Form1, as the window's
// handlers do, so Form1 is set the moment a TForm1State starts to exist.
#pragma once

#include <cstdint>
#include <string>

#include "core/ColorCodec.h"
#include "core/Controls.h"

namespace Hexcolor {

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

inline constexpr std::uint16_t VK_LEFT = 37;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_RIGHT = 39;
inline constexpr std::uint16_t VK_DOWN = 40;

// Editing targets, the item indices of rgp1.
enum TEditTarget : int { TargetText = 0, TargetBackground = 1, TargetPicture = 2 };

class TForm1State {
 public:
  TForm1State();
  virtual ~TForm1State();
  TForm1State(const TForm1State&) = delete;
  TForm1State& operator=(const TForm1State&) = delete;

  // Controls, with the values of the window's stored layout.
  TPanelState Panel1;
  TRadioGroupState rgp1;
  TScrollBarState sbr, sbg, sbb;
  TEditState edText, edBkground, edSetColor;
  TButtonState bbtnColor, bbtnSel, BitBtn3;
  TImageState Image1;
  TLabelState lbText;
  TCheckBoxState ckBoxStretched;
  TColorDialogState ColorDialog1;
  TOpenDialogState OpenDialog1;

  // The desktop's colours, which resolve clBtnFace and the other system colours.
  TSystemColors SystemColors;
  // Shows a modal message box captioned with the application title (the typed-code warning).
  MessageReport ShowMessage;

  // Handlers.
  void sbrChange();
  void sbgChange();
  void sbbChange();
  void rgp1Click();
  void FormCreate();
  void bbtnColorClick();
  void bbtnSelClick();
  void ckBoxStretchedClick();
  void FormKeyDown(std::uint16_t& key, TShiftState shift);
  void BitBtn3Click();

 private:
  void SelectColourTarget(TColor targetColor);
  void SelectPicture();
  void SetChannels(TColor plainColor);
};

// The main window, from the start of its construction to the end of the program.
extern TForm1State* Form1;

// Unit-level values of the main window.
extern std::uint16_t ChannelR, ChannelG, ChannelB;
extern TColor PickedColor;
extern int HomeTop, HomeLeft;

// Rebuilds the code of the current target from the channels, then its colour.
void UpdateColorCode();

// Moves of the preview word by one pixel, and back to where the window was created with it.
void MoveTextUp();
void MoveTextDown();
void MoveTextLeft();
void MoveTextRight();
void ResetTextPosition();

}  // namespace Hexcolor
