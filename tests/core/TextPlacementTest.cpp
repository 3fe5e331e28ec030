// The preview word's moves and its reset, run on the main window's plain state. Moves are
// written as letters: U D L R for the four directions, H for the reset to the home position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Hexcolor.h"

using namespace Hexcolor;

namespace {

void Play(const std::string& moves) {
  for (char move : moves) {
    switch (move) {
      case 'U':
        MoveTextUp();
        break;
      case 'D':
        MoveTextDown();
        break;
      case 'L':
        MoveTextLeft();
        break;
      case 'R':
        MoveTextRight();
        break;
      case 'H':
        ResetTextPosition();
        break;
      default:
        FAIL() << "unknown move " << move;
    }
  }
}

class TextPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    form.FormCreate();
    form.lbText.Left.Watch([this](int v) { writes.push_back("Left=" + std::to_string(v)); });
    form.lbText.Top.Watch([this](int v) { writes.push_back("Top=" + std::to_string(v)); });
  }

  TForm1State form;
  std::vector<std::string> writes;
};

struct Sequence {
  const char* name;
  std::string moves;
  int left, top;
};

TEST_F(TextPlacement, SequencesEndWhereTheyShould) {
  const std::string sixtyUps(60, 'U');
  const Sequence cases[] = {
      {"sixty ups leave the panel at the top", sixtyUps, 47, -8},
      {"reset after sixty ups", sixtyUps + "H", 47, 52},
      {"one each way, clockwise", "URDL", 47, 52},
      {"one each way, other order", "DLUR", 47, 52},
      {"left and right only, then reset", "LLLRH", 47, 52},
      {"moves after a reset count from home", "UUHDR", 48, 53},
      {"down past the panel", std::string(200, 'D'), 47, 252},
      {"left past the panel", std::string(50, 'L'), -3, 52},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTextPosition();
    Play(c.moves);
    EXPECT_EQ(form.lbText.Left.Get(), c.left);
    EXPECT_EQ(form.lbText.Top.Get(), c.top);
  }
}

TEST_F(TextPlacement, HomeIsWhereTheWindowWasCreated) {
  EXPECT_EQ(HomeLeft, 47);
  EXPECT_EQ(HomeTop, 52);
}

struct ResetCase {
  const char* name;
  std::string before;
  std::vector<std::string> resetWrites;
};

// The reset writes Top, then Left, and a coordinate already at home is not written at all.
TEST_F(TextPlacement, ResetWritesOnlyWhatMoved) {
  const ResetCase cases[] = {
      {"at home", "", {}},
      {"back at home after a round trip", "UD", {}},
      {"moved sideways only", "LL", {"Left=47"}},
      {"moved up only", "U", {"Top=52"}},
      {"moved both ways", "RD", {"Top=52", "Left=47"}},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    Play(c.before);
    writes.clear();
    ResetTextPosition();
    EXPECT_EQ(writes, c.resetWrites);
  }
}

TEST_F(TextPlacement, EachMoveWritesOneCoordinateOnce) {
  Play("ULDR");
  EXPECT_EQ(writes, (std::vector<std::string>{"Top=51", "Left=46", "Top=52", "Left=47"}));
}

}  // namespace
