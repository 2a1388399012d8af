// The browser list window ("Open In Browser Setting"): the entries of the tool bar's
// browser button, to which the user adds a program chosen in the open dialog, removes
// one (Remove, Backspace or Delete, after a question) or moves one to the front (Make
// Default). Every change reaches the button's list and menu at once; the list is written
// to the preferences when the program quits. One window at a time.
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Window.h"

class BrowserOpener;

class BrowserOpenerWindow : public Window {
 public:
  BrowserOpenerWindow();

  static constexpr const char* kAskRemove = "Are you sure you want to remove this item?";

  // The open window, or a new one, editing the list of browsers (the tool bar's button
  // when nil).
  static Ref<BrowserOpenerWindow> Get(const Ref<BrowserOpener>& browsers = nullptr);
  // The tool bar's browser button; nil when the program has no tool bar.
  static Ref<BrowserOpener> ToolBarBO();
  // The button whose list this window edits.
  Ref<BrowserOpener> GetBO() const;

  Ref<ListBox> ListBox1;
  Ref<PushButton> pbAddBrowser, pbRemove, pbDefault;

  void ReDisplay();
  // Asks, then removes the selected entry.
  void RemoveLine();
  // The button's menu anew, enabled for the front document.
  void RebuildBOMenu();
  // Asks for a program (any file: programs here carry no name extension) and appends it;
  // one listed already gives a beep.
  void AddBrowser();
  void SetCell(Integer row, Integer column, const String& text);

  bool ListBox1_KeyDown(const String& key);
  void ListBox1_Change();
  void pbAddBrowser_Action() { AddBrowser(); }
  void pbRemove_Action() { RemoveLine(); }
  void pbDefault_Action();

 protected:
  void Event_Open() override;
  void Event_Moved() override;

 private:
  Ref<BrowserOpener> browsers_;
};
