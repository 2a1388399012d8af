// Tabbed pages. Controls go on a page with SetParent(panel, page) and show
// only while that page is the current one. Change is raised when the page changes.
#pragma once

#include "platform/gui/Control.h"

class QTabWidget;

class TabPanel : public Control {
 public:
  TabPanel();
  Integer PanelCount() const;
  void Append(const String& caption);
  String Caption(Integer page) const;
  void SetCaption(Integer page, const String& caption);
  // The current page, from 0.
  Integer Value() const;
  void SetValue(Integer page);
  bool IsContainer() const override { return true; }
  Integer CurrentPanel() const override { return Value(); }

  virtual void Event_Change();
  std::function<void()> onChange;

 private:
  QTabWidget* tabs_;
};
