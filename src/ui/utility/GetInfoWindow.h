// The file information window: a read-only snapshot of the facts about a document's file:
// its name, path, size, whether it is locked (cannot be written), its type and creator
// codes (kept in extended attributes, else derived from the extension), and its creation
// and modification dates. Each UseFile fills it anew and shows it; nothing refreshes it
// afterwards.
#pragma once

#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "widgets/TextField.h"

class GetInfoWindow : public Window {
 public:
  // The rows, by array index.
  enum Row : Integer { kName, kPath, kSize, kLocked, kType, kCreator, kCreated, kModified, kRowCount };
  static const char* const kCaptions[kRowCount];
  static const char* const kTitleReadable;
  static const char* const kTitleUnreadable;

  // One label of the control array st.
  class st : public StaticText {
   public:
    explicit st(Integer index) : StaticText(kCaptions[index]) {}
  };
  // One value field of the control array ef.
  class ef : public TextField {
   public:
    explicit ef(Integer index) : TextField(index == kPath) {}
  };

  GetInfoWindow();

  // The open window, or a new one (opened, still hidden).
  static Ref<GetInfoWindow> Get();
  static Ref<GetInfoWindow> Existing();

  // Fills the rows for file, sets the title and shows the window; nil is ignored.
  void UseFile(const Ref<FileRef>& file);
  // The text of a row's value field.
  String Value(Integer row) const;

  Array<Ref<st>> stRows;
  Array<Ref<ef>> efRows;

  void Event_Open() override;
  void Event_Moved() override;
};
