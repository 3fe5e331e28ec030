#include "core/Hexcolor.h"

namespace Hexcolor {

TForm1State* Form1 = nullptr;
std::uint16_t ChannelR = 0, ChannelG = 0, ChannelB = 0;
TColor PickedColor = 0;
int HomeTop = 0, HomeLeft = 0;

TForm1State::TForm1State() {
  Form1 = this;
  Panel1.Caption.Set("TEXT");
  rgp1.Items = {"TEXT", "BackGround Color", "BackGround Picture"};
  rgp1.LoadItemIndex(TargetText);
  edText.Text.Set("#FFFFFF");
  edBkground.Text.Set("#FFFFFF");
  edSetColor.Text.Set("FF0080");
  bbtnColor.Font.Color.Set(clRed);
  bbtnSel.Font.Color.Set(clPurple);
  lbText.Caption.Set("TEXT");
  lbText.Left.Set(47);
  lbText.Top.Set(52);
  lbText.InheritFont(Panel1.Font);

  sbr.OnChange.Watch([this] { sbrChange(); });
  sbg.OnChange.Watch([this] { sbgChange(); });
  sbb.OnChange.Watch([this] { sbbChange(); });
  rgp1.OnClick.Watch([this] { rgp1Click(); });
  bbtnColor.OnClick.Watch([this] { bbtnColorClick(); });
  bbtnSel.OnClick.Watch([this] { bbtnSelClick(); });
  BitBtn3.OnClick.Watch([this] { BitBtn3Click(); });
  ckBoxStretched.OnClick.Watch([this] { ckBoxStretchedClick(); });
}

TForm1State::~TForm1State() {
  if (Form1 == this) Form1 = nullptr;
}

void UpdateColorCode() {
  ChannelR = std::uint16_t(Form1->sbr.Position());
  ChannelG = std::uint16_t(Form1->sbg.Position());
  ChannelB = std::uint16_t(Form1->sbb.Position());
  BuildColorCode(ChannelR, ChannelG, ChannelB);
  const TColor plain = RGB(ChannelR, ChannelG, ChannelB);
  switch (Form1->rgp1.ItemIndex()) {
    case TargetText:
      Form1->edText.Text.Set(ColorCode);
      Form1->Panel1.Font.Color.Set(plain);
      break;
    case TargetBackground:
      Form1->edBkground.Text.Set(ColorCode);
      Form1->Panel1.Color.Set(plain);
      break;
    default:
      // The picture target shows no code: the code is built and left unused.
      break;
  }
}

void TForm1State::sbrChange() { UpdateColorCode(); }
void TForm1State::sbgChange() { UpdateColorCode(); }
void TForm1State::sbbChange() { UpdateColorCode(); }

void TForm1State::SetChannels(TColor plainColor) {
  // Each assignment may rewrite the target at once, so the colour is read whole beforehand.
  sbr.SetPosition(GetRValue(plainColor));
  sbg.SetPosition(GetGValue(plainColor));
  sbb.SetPosition(GetBValue(plainColor));
}

void TForm1State::SelectColourTarget(TColor targetColor) {
  PickedColor = SystemColors.Resolve(targetColor);
  if (rgp1.ItemIndex() == TargetBackground) Image1.Visible.Set(false);
  SetChannels(PickedColor);
}

void TForm1State::SelectPicture() {
  Image1.Visible.Set(true);
  if (OpenDialog1.Execute()) {
    // A failed load throws past the rest: the picture target stays selected.
    if (Image1.Picture) Image1.Picture->LoadFromFile(OpenDialog1.FileName);
    Image1.Visible.Set(true);
  }
  rgp1.SetItemIndex(TargetText);
}

void TForm1State::rgp1Click() {
  switch (rgp1.ItemIndex()) {
    case TargetText:
      SelectColourTarget(Panel1.Font.Color.Get());
      break;
    case TargetBackground:
      SelectColourTarget(Panel1.Color.Get());
      break;
    case TargetPicture:
      SelectPicture();
      break;
    default:
      break;
  }
}

void TForm1State::bbtnColorClick() {
  if (ColorDialog1.Execute(SystemColors)) SetChannels(ColorDialog1.Color);
}

void TForm1State::bbtnSelClick() {
  if (std::optional<TColor> color = HexCodeToColor(edSetColor.Text.Get(), ShowMessage))
    SetChannels(*color);
  edSetColor.Text.Set(AnsiUpperCase(edSetColor.Text.Get()));
}

void TForm1State::ckBoxStretchedClick() { Image1.Stretch.Set(ckBoxStretched.Checked.Get()); }

void TForm1State::FormCreate() {
  rgp1.SetItemIndex(TargetBackground);
  rgp1.SetItemIndex(TargetText);
  bbtnSel.Font.Color.Set(RGB(255, 0, 128));
  HomeTop = lbText.Top.Get();
  HomeLeft = lbText.Left.Get();
  Panel1.Caption.Set("");
}

void TForm1State::FormKeyDown(std::uint16_t& key, TShiftState /*shift*/) {
  if (key == VK_UP)
    MoveTextUp();
  else if (key == VK_DOWN)
    MoveTextDown();
}

void TForm1State::BitBtn3Click() { ResetTextPosition(); }

namespace {
// Positions have no bounds; a move past the end of the 32-bit range wraps instead of overflowing.
void Shift(TProperty<int>& coordinate, int by) {
  coordinate.Set(int(unsigned(coordinate.Get()) + unsigned(by)));
}
}  // namespace

void MoveTextUp() { Shift(Form1->lbText.Top, -1); }
void MoveTextDown() { Shift(Form1->lbText.Top, +1); }
void MoveTextLeft() { Shift(Form1->lbText.Left, -1); }
void MoveTextRight() { Shift(Form1->lbText.Left, +1); }

void ResetTextPosition() {
  Form1->lbText.Top.Set(HomeTop);
  Form1->lbText.Left.Set(HomeLeft);
}

}  // namespace Hexcolor
