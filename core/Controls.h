// Control state with the toolkit's notification rules written once: every setter clamps,
// compares, stores, tells its views and then runs its event handler, nested inside the
// assignment. Equal values change nothing, so a view that echoes a value back ends the loop.
// Qt widgets are views of these types; the handlers of the main window run against them.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Colors.h"
#include "core/Event.h"

// A value with watchers. Watchers are views and test recorders; they run in the order added.
template <typename T>
class TProperty {
 public:
  using Watcher = typename TEvent<const T&>::Observer;

  explicit TProperty(T initial = T{}) : value_(std::move(initial)) {}

  const T& Get() const { return value_; }
  // Stores a value that differs from the current one and tells every watcher.
  void Set(const T& value) {
    if (value == value_) return;
    value_ = value;
    changed_(value_);
  }
  TWatch Watch(Watcher watcher) { return changed_.Watch(std::move(watcher)); }

 private:
  T value_;
  TEvent<const T&> changed_;
};

struct TFontState {
  TProperty<TColor> Color{clBlack};
};

// A scroll bar's position: clamped into Min..Max; a new value runs OnChange inside the setter.
// The user's line steps, page steps and thumb drags go through SetPosition too.
class TScrollBarState {
 public:
  int Min = 0;
  int Max = 255;
  int SmallChange = 1;
  int LargeChange = 10;
  TNotifyEvent OnChange;

  int Position() const { return position_.Get(); }
  void SetPosition(int value) {
    value = std::clamp(value, Min, Max);
    if (value == position_.Get()) return;
    position_.Set(value);
    OnChange();
  }
  TWatch Watch(TProperty<int>::Watcher watcher) { return position_.Watch(std::move(watcher)); }

 private:
  TProperty<int> position_{0};
};

// A radio group's checked item: -1 (none) to the last item. Assigning a new index, from code
// or by a click on an unchecked item, runs OnClick inside the assignment; the stored layout's
// index is taken by LoadItemIndex without it.
class TRadioGroupState {
 public:
  std::vector<std::string> Items;
  TNotifyEvent OnClick;

  int ItemIndex() const { return index_.Get(); }
  void SetItemIndex(int value) {
    value = std::clamp(value, -1, int(Items.size()) - 1);
    if (value == index_.Get()) return;
    index_.Set(value);
    if (value >= 0) OnClick();
  }
  void LoadItemIndex(int value) { index_.Set(value); }
  TWatch Watch(TProperty<int>::Watcher watcher) { return index_.Watch(std::move(watcher)); }

 private:
  TProperty<int> index_{-1};
};

struct TEditState {
  TProperty<std::string> Text;
};

struct TButtonState {
  TFontState Font;
  TNotifyEvent OnClick;
  void Click() { OnClick(); }
};

// A check box: the user's toggle changes Checked, then runs OnClick.
struct TCheckBoxState {
  TProperty<bool> Checked{false};
  TNotifyEvent OnClick;
  void Toggle() {
    Checked.Set(!Checked.Get());
    OnClick();
  }
};

// A panel: its own colour, its font, its caption. Child labels with ParentFont follow its font.
struct TPanelState {
  TProperty<TColor> Color{clBtnFace};
  TFontState Font;
  TProperty<std::string> Caption;
};

// A label's place and font. With ParentFont on, the font follows the parent's at once.
class TLabelState {
 public:
  TProperty<int> Left;
  TProperty<int> Top;
  TProperty<std::string> Caption;
  TFontState Font;
  bool ParentFont = true;

  void InheritFont(TFontState& parent) {
    parent.Color.Watch([this](TColor color) {
      if (ParentFont) Font.Color.Set(color);
    });
    if (ParentFont) Font.Color.Set(parent.Color.Get());
  }
};

// The colour dialog: opens preset to its resolved Color; an accepted colour is stored and is
// the preset of the next opening. Run is the modal dialog itself (the window or a test).
class TColorDialogState {
 public:
  TColor Color = clBlack;
  std::function<std::optional<TColor>(TColor preset)> Run;

  bool Execute(const TSystemColors& system) {
    if (!Run) return false;
    std::optional<TColor> chosen = Run(system.Resolve(Color));
    if (!chosen) return false;
    Color = *chosen & 0xFFFFFF;
    return true;
  }
};

// The file-open dialog: every opening after the first starts from the last accepted name.
class TOpenDialogState {
 public:
  std::string FileName;
  std::function<std::optional<std::string>(const std::string& startName)> Run;

  bool Execute() {
    if (!Run) return false;
    std::optional<std::string> chosen = Run(FileName);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
  }
};

// What the picture box needs of the picture holder. LoadFromFile throws the holder's errors and
// leaves the previous picture in place when it does.
class TPictureLoader {
 public:
  virtual ~TPictureLoader() = default;
  virtual void LoadFromFile(const std::string& fileName) = 0;
};

struct TImageState {
  TProperty<bool> Visible{true};
  TProperty<bool> Stretch{false};
  TPictureLoader* Picture = nullptr;
};
