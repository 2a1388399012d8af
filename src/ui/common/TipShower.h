// What a control asks of its window's tip manager: show the control's help text in the shared
// status line when the pointer enters it, and take it away when the pointer leaves. The tip
// manager implements it; a control holds its manager as a counted reference.
#pragma once

class Control;

class TipShower {
 public:
  virtual ~TipShower() = default;
  virtual void ShowTip(Control* control) = 0;
  virtual void ClearMyTip(Control* control) = 0;
};
