// The text viewer: a plain resizable window with one large field showing a piece of text (the
// source of one element as its document window would write it, the text of a text, comment or
// CDATA node, or a batch-validation report). Every request opens a new viewer; what is typed
// into it goes nowhere.
#pragma once

#include "platform/gui/Window.h"
#include "widgets/SourceField.h"
#include "xml/Node.h"
#include "xml/MarkupNode.h"

// A document window that renders an element as its source with the window's white-space,
// indentation and line-end settings. A window without it gets the plain loose rendering.
class WhiteSettingRenderer {
 public:
  virtual ~WhiteSettingRenderer() = default;
  virtual String RenderWithWhiteSetting(const MarkupNodeRef& element) = 0;
};

class RenderViewWindow : public Window {
 public:
  // The key of the viewers' shared frame in the preferences.
  static const char* const kPrefKey;

  RenderViewWindow();

  // Shows the node (an element or a text node) of the document window and brings the viewer
  // to the front.
  void ShowEle(const Ref<Window>& editor, const NodeRef& node);
  void SetTextAndTitle(const String& text, const String& title);
  void SetText(const String& text);

  // The batch-validation window that opened the viewer; held, not used.
  Ref<Window> MyOwner;
  Ref<SourceField> EditField1;

  Ref<FileRef> EditField1_GetDocumentFile() { return nullptr; }
  bool EditField1_EnterKey() { return true; }
  bool EditField1_KeyDown(const String&) { return false; }

  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Moved() override;
};
