// A contextual menu control: rows of text and separators, shown at the
// pointer by Open; the chosen row's text comes back as the Action event. A
// menu dismissed without a choice raises nothing. It has no widget; a window
// owns it like its other controls.
#pragma once

#include <QWidget>  // Control.h holds a QPointer<QWidget>
#include <functional>
#include <vector>

#include "platform/gui/Control.h"

class ContextualMenu : public Control {
 public:
  void AddRow(const String& text) { rows_.push_back(text); }
  void AddSeparator() { rows_.push_back("-"); }
  void DeleteAllRows() { rows_.clear(); }
  Integer ListCount() const { return static_cast<Integer>(rows_.size()); }
  // Row i (0-based); "-" for a separator.
  String List(Integer index) const;

  // Shows the rows at the pointer (or at the given screen point) and raises
  // Action with the chosen row's text.
  void Open();
  void Open(Integer screenX, Integer screenY);

  virtual void Event_Action(const String& item);
  std::function<void(const String& item)> onAction;

 private:
  std::vector<String> rows_;
};
