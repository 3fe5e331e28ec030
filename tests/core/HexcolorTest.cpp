// The main window's handlers run against plain control state; each test records the writes
// they make, in order, because the nesting of notifications is what the user sees.
#include "core/Hexcolor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Errors.h"

using namespace Hexcolor;

namespace {

// A window with a recorder on every value the editor writes.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SystemColors.Set(COLOR_BTNFACE, RGB(240, 240, 240));
    form.ShowMessage = [this](const std::string& m) { messages.push_back(m); };
    form.edText.Text.Watch([this](const std::string& t) { writes.push_back("edText=" + t); });
    form.edBkground.Text.Watch(
        [this](const std::string& t) { writes.push_back("edBkground=" + t); });
    form.Panel1.Font.Color.Watch([this](TColor c) { writes.push_back("font=" + Hex(c)); });
    form.Panel1.Color.Watch([this](TColor c) { writes.push_back("color=" + Hex(c)); });
    form.Image1.Visible.Watch(
        [this](bool v) { writes.push_back(std::string("visible=") + (v ? "1" : "0")); });
  }

  static std::string Hex(TColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(c) & 0xFFFFFFu);
    return text;
  }

  void Created() {
    form.FormCreate();
    writes.clear();
  }

  TForm1State form;
  std::vector<std::string> writes;
  std::vector<std::string> messages;
};

using Writes = std::vector<std::string>;

TEST_F(Editor, StartUpShowsTextTargetAndTheButtonFaceCode) {
  EXPECT_EQ(Form1, &form);
  form.FormCreate();
  EXPECT_EQ(form.rgp1.ItemIndex(), TargetText);
  EXPECT_EQ(form.edText.Text.Get(), "#000000");
  EXPECT_EQ(form.edBkground.Text.Get(), "#F0F0F0");
  EXPECT_EQ(form.Panel1.Color.Get(), RGB(240, 240, 240));
  EXPECT_EQ(form.Panel1.Font.Color.Get(), clBlack);
  EXPECT_EQ(form.lbText.Font.Color.Get(), clBlack);
  EXPECT_EQ(form.bbtnSel.Font.Color.Get(), RGB(255, 0, 128));
  EXPECT_EQ(form.Panel1.Caption.Get(), "");
  EXPECT_FALSE(form.Image1.Visible.Get());
  EXPECT_EQ(HomeLeft, 47);
  EXPECT_EQ(HomeTop, 52);
}

TEST_F(Editor, StartUpWritesInNestedOrder) {
  form.FormCreate();
  // Target 1 first: the background follows each channel as it moves. Then target 0 brings the
  // channels down to black one at a time, rewriting the text code after each.
  EXPECT_EQ(writes, (Writes{"visible=0", "edBkground=#F00000", "color=0000F0", "edBkground=#F0F000",
                            "color=00F0F0", "edBkground=#F0F0F0", "color=F0F0F0", "edText=#00F0F0",
                            "font=F0F000", "edText=#0000F0", "font=F00000", "edText=#000000",
                            "font=000000"}));
}

TEST_F(Editor, StartUpWithABlackButtonFaceChangesNoChannel) {
  form.SystemColors.Set(COLOR_BTNFACE, clBlack);
  form.FormCreate();
  EXPECT_EQ(writes, Writes{"visible=0"});
  EXPECT_EQ(form.edText.Text.Get(), "#FFFFFF");
  EXPECT_EQ(form.edBkground.Text.Get(), "#FFFFFF");
  EXPECT_EQ(form.Panel1.Color.Get(), clBtnFace);
}

TEST_F(Editor, TargetSwitchRewritesTheNewTargetChannelByChannel) {
  Created();
  form.rgp1.SetItemIndex(TargetBackground);
  EXPECT_EQ(writes, (Writes{"edBkground=#F00000", "color=0000F0", "edBkground=#F0F000",
                            "color=00F0F0", "edBkground=#F0F0F0", "color=F0F0F0"}));
}

TEST_F(Editor, ChannelMoveOnTextTarget) {
  Created();
  form.sbb.SetPosition(128);
  form.sbr.SetPosition(255);
  EXPECT_EQ(form.edText.Text.Get(), "#FF0080");
  EXPECT_EQ(form.Panel1.Font.Color.Get(), RGB(255, 0, 128));
  EXPECT_EQ(form.lbText.Font.Color.Get(), RGB(255, 0, 128));
  EXPECT_EQ(form.edBkground.Text.Get(), "#F0F0F0");
  EXPECT_EQ(form.Panel1.Color.Get(), RGB(240, 240, 240));
}

TEST_F(Editor, ScrollBarClampsAndEqualValuesRunNothing) {
  Created();
  form.sbr.SetPosition(300);
  EXPECT_EQ(form.sbr.Position(), 255);
  writes.clear();
  form.sbr.SetPosition(255);
  form.sbg.SetPosition(-5);  // already 0
  EXPECT_TRUE(writes.empty());
}

TEST_F(Editor, SelectingATargetEqualToTheChannelsKeepsTypedCodes) {
  Created();
  form.sbr.SetPosition(240);
  form.sbg.SetPosition(240);
  form.sbb.SetPosition(240);  // text colour now equals the background
  form.edBkground.Text.Set("typed by the user");
  writes.clear();
  form.rgp1.SetItemIndex(TargetBackground);
  EXPECT_TRUE(writes.empty());  // no channel moved, so nothing was rewritten
  EXPECT_EQ(form.edBkground.Text.Get(), "typed by the user");
  writes.clear();
  form.rgp1.SetItemIndex(TargetBackground);  // already selected: nothing at all
  EXPECT_TRUE(writes.empty());
}

TEST_F(Editor, AppliedTypedCodeOnBackground) {
  Created();
  form.rgp1.SetItemIndex(TargetBackground);
  form.edSetColor.Text.Set("ff0080");
  form.bbtnSel.Click();
  EXPECT_EQ(form.sbr.Position(), 255);
  EXPECT_EQ(form.sbg.Position(), 0);
  EXPECT_EQ(form.sbb.Position(), 128);
  EXPECT_EQ(form.edBkground.Text.Get(), "#FF0080");
  EXPECT_EQ(form.Panel1.Color.Get(), RGB(255, 0, 128));
  EXPECT_EQ(form.edSetColor.Text.Get(), "FF0080");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Editor, RejectedTypedCodesOnlyUpperCaseTheText) {
  struct Case {
    const char* typed;
    const char* after;
  };
  for (const Case& c : {Case{"#ff008", "#FF008"}, Case{"FF008", "FF008"},
                        Case{"ff00800", "FF00800"}, Case{"zz0080", "ZZ0080"}}) {
    Created();
    messages.clear();
    form.edSetColor.Text.Set(c.typed);
    writes.clear();
    form.bbtnSel.Click();
    EXPECT_EQ(messages.size(), 1u) << c.typed;
    EXPECT_TRUE(writes.empty()) << c.typed;
    EXPECT_EQ(form.edSetColor.Text.Get(), c.after);
    EXPECT_EQ(form.edText.Text.Get(), "#000000");
  }
}

TEST_F(Editor, ColourDialogPresetAndResult) {
  Created();
  std::vector<TColor> presets;
  std::optional<TColor> answer = RGB(1, 2, 3);
  form.ColorDialog1.Run = [&](TColor preset) {
    presets.push_back(preset);
    return answer;
  };
  form.bbtnColor.Click();
  EXPECT_EQ(form.edText.Text.Get(), "#010203");
  answer.reset();  // cancelled: nothing changes, the preset stays the last accepted colour
  form.bbtnColor.Click();
  EXPECT_EQ(form.edText.Text.Get(), "#010203");
  answer = RGB(1, 2, 3);  // equal to the channels: nothing is rewritten
  writes.clear();
  form.bbtnColor.Click();
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(presets, (std::vector<TColor>{clBlack, RGB(1, 2, 3), RGB(1, 2, 3)}));
}

// A picture holder that records names and can be told to fail.
class FakePicture : public TPictureLoader {
 public:
  void LoadFromFile(const std::string& name) override {
    loaded.push_back(name);
    if (fail) throw EInvalidGraphic("Unknown picture file extension (.PNG)");
  }
  std::vector<std::string> loaded;
  bool fail = false;
};

TEST_F(Editor, PictureTargetLoadsThenReturnsToText) {
  FakePicture picture;
  form.Image1.Picture = &picture;
  std::optional<std::string> chosen = "/tmp/a.jpg";
  std::vector<std::string> startNames;
  form.OpenDialog1.Run = [&](const std::string& start) {
    startNames.push_back(start);
    return chosen;
  };
  Created();
  form.sbr.SetPosition(9);
  writes.clear();
  form.rgp1.SetItemIndex(TargetPicture);
  EXPECT_EQ(picture.loaded, std::vector<std::string>{"/tmp/a.jpg"});
  EXPECT_EQ(form.rgp1.ItemIndex(), TargetText);
  EXPECT_EQ(writes, Writes{"visible=1"});
  EXPECT_EQ(form.sbr.Position(), 9);

  chosen.reset();  // cancelled: the box still shows, the target returns to text
  form.rgp1.SetItemIndex(TargetBackground);
  form.rgp1.SetItemIndex(TargetPicture);
  EXPECT_TRUE(form.Image1.Visible.Get());
  EXPECT_EQ(form.rgp1.ItemIndex(), TargetText);
  EXPECT_EQ(startNames, (std::vector<std::string>{"", "/tmp/a.jpg"}));
}

TEST_F(Editor, FailedLoadLeavesThePictureTargetSelected) {
  FakePicture picture;
  picture.fail = true;
  form.Image1.Picture = &picture;
  form.OpenDialog1.Run = [](const std::string&) { return std::optional<std::string>("x.PNG"); };
  Created();
  EXPECT_THROW(form.rgp1.SetItemIndex(TargetPicture), EInvalidGraphic);
  EXPECT_EQ(form.rgp1.ItemIndex(), TargetPicture);
  EXPECT_TRUE(form.Image1.Visible.Get());
  EXPECT_EQ(form.OpenDialog1.FileName, "x.PNG");

  // While the picture target stays, channel moves build a code and show it nowhere.
  writes.clear();
  form.sbr.SetPosition(77);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(ColorCode, "#4D0000");
  form.rgp1.SetItemIndex(TargetPicture);  // clicking it again runs nothing
  EXPECT_EQ(picture.loaded.size(), 1u);
  form.rgp1.SetItemIndex(TargetText);  // the text target takes the channels back
  EXPECT_EQ(form.sbr.Position(), 0);
  EXPECT_TRUE(form.Image1.Visible.Get());
}

TEST_F(Editor, StretchFollowsTheCheckBox) {
  Created();
  form.ckBoxStretched.Toggle();
  EXPECT_TRUE(form.Image1.Stretch.Get());
  form.ckBoxStretched.Toggle();
  EXPECT_FALSE(form.Image1.Stretch.Get());
}

TEST_F(Editor, UpAndDownKeysMoveTheWordOthersDoNot) {
  Created();
  struct Case {
    std::uint16_t key;
    TShiftState shift;
    int top;
  };
  for (const Case& c :
       {Case{VK_UP, 0, 51}, Case{VK_DOWN, ssShift, 52}, Case{VK_UP, ssCtrl | ssAlt, 51},
        Case{VK_LEFT, 0, 51}, Case{VK_RIGHT, 0, 51}, Case{65, 0, 51}}) {
    std::uint16_t key = c.key;
    form.FormKeyDown(key, c.shift);
    EXPECT_EQ(key, c.key);  // never marked handled
    EXPECT_EQ(form.lbText.Top.Get(), c.top);
    EXPECT_EQ(form.lbText.Left.Get(), 47);
  }
}

}  // namespace
