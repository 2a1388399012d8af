// DTDToHolderWindow: the small window in which the user turns a DTD file into a new holder
// file in the Holders folder: pick the DTD (button or drop), choose which content-model
// particles become children and whether only required attributes are added, and Convert.
// One window at most, reached through DTDToHolderWindow::Get.
#pragma once

#include <memory>

#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/ValidationJob.h"

class DTDToHolderWindow : public Window {
 public:
  static const char* const kInitialHint;
  static const char* const kAskName;
  static const char* const kExists;
  static const char* const kSuccess;
  static const char* const kNoFolder;

  DTDToHolderWindow();

  // The open window, or a new one.
  static Ref<DTDToHolderWindow> Get();
  // Where new holders go (the Holders folder); tests may set another.
  static Ref<FileRef> (*HoldersFolder)();

  // The chosen DTD file; nil until one is chosen.
  Ref<FileRef> DTDFile;

  Ref<GroupBox> GroupBox1;
  Ref<StaticText> stDTDFile;
  Ref<GroupBox> GroupBox2;
  Ref<CheckBox> ckOneOrMore;
  Ref<CheckBox> ckOne;
  Ref<CheckBox> ckZeroOrMore;
  Ref<CheckBox> ckZeroOrOne;
  Ref<CheckBox> ckAttribs;
  Ref<PushButton> pbChooseDTDFile;
  Ref<PushButton> pbConvert;

  void pbConvert_Action();
  void pbChooseDTDFile_Action();
  void Event_Moved() override;
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;
  void Event_Open() override;
  // The menus come up to date without the document windows' items; a conversion under way stops.
  void Event_Close() override;
  bool Event_KeyDown(const String& key) override;
  // A conversion runs (its DTD parse, on a job of its own).
  Boolean Converting() const;
  // Stops the conversion under way and waits for its work to end; nothing is written.
  void StopConverting();
  void UpdateText();
  // An existing file (not a folder) becomes the chosen DTD; anything else is ignored.
  void UseInputFile(const Ref<FileRef>& file);

 private:
  std::shared_ptr<ValidationJob> converting_;
};
