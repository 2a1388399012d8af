// The clipboard viewer: shows the text on the clipboard in a read-only field and says
// whether that text is XML. While it is open the application object holds it in OpenClip
// and every copy made through the application's SetClipBoard refreshes it at once; a
// change made by another program shows the next time the viewer opens.
#pragma once

#include "services/AppWindowRoles.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "widgets/SourceField.h"
#include "widgets/HelpLabel.h"

class ClipBoardWindow : public Window, public ClipboardViewerRole {
 public:
  // The key of the viewer's frame in the preferences.
  static const char* const kPrefKey;
  // The labels of the content type.
  static const char* const kTypeXML;
  static const char* const kTypePlain;

  ClipBoardWindow();

  // The open viewer, or a new one (which opens and shows at once).
  static Ref<ClipBoardWindow> Get();
  // The open viewer; nil when none.
  static Ref<ClipBoardWindow> Existing();

  // Shows the clipboard's text and its content type.
  void ShowClip() override;
  // Whether the text counts as XML: it holds a "<" and parses without error.
  static bool IsTextNode(const String& text);

  Ref<SourceField> ClipMain;
  Ref<HelpLabel> lblContentType;
  Ref<StaticText> stType;

  void ClipMain_Open();
  bool ClipMain_KeyDown(const String& key);

  void Event_Open() override;
  void Event_Close() override;
  void Event_Moved() override;
  bool Event_CancelClose(bool quitting) override;
};
