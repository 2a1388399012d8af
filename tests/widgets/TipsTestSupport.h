// A stand-in tool bar whose status line the tool tips write to, installed as the tool
// bar for the life of the object.
#pragma once

#include "services/Settings.h"
#include "services/AppWindowRoles.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"

namespace uitest {

class TipsBar : public Window {
 public:
  TipsBar() : Window(kFrameFloating, 400, 30) {
    stToolTips = Add(New<StaticText>(), "stToolTips", 4, 4, 390, 20);
  }
  Ref<StaticText> stToolTips;
};

class TipsLine {
 public:
  TipsLine() {
    bar_ = NewWindow<TipsBar>();
    previous_ = AppWindowRoles::SetToolBarAccessor([bar = bar_]() -> Ref<Window> { return bar; });
    Settings::ToolTipsEnabled = true;
    Settings::ShowHelpDescs = true;
  }
  ~TipsLine() {
    AppWindowRoles::SetToolBarAccessor(previous_);
    bar_->Close();
  }
  String Text() const { return bar_->stToolTips->Text(); }
  void Set(const String& text) { bar_->stToolTips->SetText(text); }

 private:
  Ref<TipsBar> bar_;
  AppWindowRoles::ToolBarAccessor previous_;
};

}  // namespace uitest
