// A titled frame; controls placed in it (SetParent) show and hide with it.
#pragma once

#include "platform/gui/Control.h"

class QGroupBox;

class GroupBox : public Control {
 public:
  explicit GroupBox(const String& caption = String());
  String Caption() const;
  void SetCaption(const String& caption);
  bool IsContainer() const override { return true; }

 private:
  QGroupBox* box_;
};
