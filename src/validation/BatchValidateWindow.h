// BatchValidateWindow: the batch validation window. The user picks a folder (with the
// Choose button or by dropping a folder or a document on the window), optionally a report
// file and its form, starts and stops the batch validator, follows its status line and
// progress bar, and views the report it collected. The window keeps nothing of its own:
// every control shows or edits a field of its ValidatorThread. One window at most. The run
// never calls the window: what the window shows of it comes through the main thread.
#pragma once

#include <functional>

#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/ValidatorThread.h"

class DragItem;

class BatchValidateWindow : public Window {
 public:
  BatchValidateWindow();

  // The batch validator: made when the window opens, dropped when it closes.
  Ref<ValidatorThread> Val;

  Ref<GroupBox> grOutPut;
  Ref<StaticText> stOutput;
  Ref<PushButton> pbMake;
  Ref<PushButton> PushButton1;
  Ref<GroupBox> grXML;
  Ref<StaticText> stXML;
  Ref<PushButton> pbChoose;
  Ref<StaticText> stStatus;
  Ref<ProgressBar> ProgressBar1;
  Ref<CheckBox> ckXMLFormat;
  Ref<CheckBox> ckDontAskRe;
  Ref<PushButton> pbViewReport;
  Ref<PushButton> pbStop;
  Ref<PushButton> pbValidate;

  // The single window, made (and opened) when there is none.
  static Ref<BatchValidateWindow> Get();
  // The "Batch Validate..." command of the Tools menu: shows the window in front.
  static bool ToolsBatchValidate_Action();

  // Sets the folder to validate: a document stands for the folder holding it; an item
  // that does not exist leaves the folder as it was. Refreshes the buttons and texts.
  void UseXMLFolder(const Ref<FileRef>& item);
  // Chooses the report file (nil, a cancelled dialog, changes nothing).
  void UseOutPutFile(const Ref<FileRef>& item);
  // Shows the report file and the folder.
  void UpdatePath();
  // Stop while a run goes on; Batch Validate and View Report while none does (the first
  // with a usable folder, the second with a report).
  void SetControlsEnabled();
  // At the start of a run: the bar's scale (two steps per item) and the buttons.
  void FirstUpdate();
  // The status line and the bar, from the progress the run handed over, or from how it
  // ended.
  void BatchStatusUpdate();

  // Control events.
  void grXML_Open();
  void grXML_DropObject(const Ref<DragItem>& item, Integer action);
  void pbValidate_Action();
  void pbStop_Action();
  void pbViewReport_Action();
  void pbMake_Action();
  void pbChoose_Action();
  void PushButton1_Action();
  void ckXMLFormat_Action();
  void ckDontAskRe_Action();

 protected:
  void Event_Open() override;
  void Event_Moved() override;
  void Event_Close() override;
  // Closing, or quitting, while a run goes on stops the run and waits for its end first.
  bool Event_CancelClose(bool quitting) override;
  // The group box cannot take drops itself: the window takes them for it.
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;

 private:
  // Tells of a report file that could not be written, once the run has ended (from the
  // event loop, never from inside the run).
  Ref<Timer> reportFailureNotice_;
};

// What the window needs of windows that are not built here. The program installs them;
// the defaults serve until then.
namespace BatchValidateWindowHooks {
// Opens a new text viewer on text under title; the viewer keeps owner while it is open.
// Default: a plain read-only viewer window.
extern std::function<void(const String& text, const String& title, const Ref<Window>& owner)> ShowText;
}  // namespace BatchValidateWindowHooks
