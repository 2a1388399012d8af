/*
 * ShowEle fills the field and the title from a node, then shows the viewer. Event_Open detaches
 * the window from its parent and restores the frame saved under kPrefKey. Closing stores that
 * shared frame, and moving passes the window to WindowPlacement.
 */
#include "widgets/RenderViewWindow.h"

#include "services/Disposal.h"
#include "services/ControlSetters.h"
#include "services/WindowFrames.h"
#include "widgets/WindowPlacement.h"
#include "xml/TextNode.h"
#include "platform/gui/Fonts.h"

const char* const RenderViewWindow::kPrefKey = "renderview";

RenderViewWindow::RenderViewWindow() : Window(kFrameDocument, 476, 288) {
  SetEscapeCloses(true);
  SetVisible(false);
  SetResizable(true);
  SetMinSize(125, 125);
  SetMaxSize(2000, 4000);
  SetPlacement(kPlacementStagger);
  EditField1 = Add(New<SourceField>(true), "EditField1", -1, -1, 478, 275, Control::kLockAll);
  EditField1->SetScrollBarVertical(true);
  EditField1->SetBorder(true);
  EditField1->SetTextFont(kSmallUiFont);
  EditField1->SetTextSize(12);
  EditField1->onGetDocumentFile = [this] { return EditField1_GetDocumentFile(); };
  EditField1->onEnterKey = [this] { return EditField1_EnterKey(); };
  EditField1->onKeyDown = [this](const String& key) { return EditField1_KeyDown(key); };
}

void RenderViewWindow::ShowEle(const Ref<Window>& editor, const NodeRef& node) {
  // Text, CDATA and comment nodes show their escaped text, and the title tells the three apart.
  if (Ref<TextNode> text = TryCast<TextNode>(node)) {
    SetText(text->GetEscapedText().ToString());
    SetTitle(text->IsCData() ? "Text Of CData" : text->IsExComment() ? "Text Of Comment" : "Text");
  } else {
    // Every node that is not a text node goes through Cast to a markup element.
    MarkupNodeRef element = Cast<MarkupNode>(node);
    SetTitle(element->Name().ToString());
    // An editor that does not implement WhiteSettingRenderer, or a null editor, gets the loose
    // rendering.
    auto* renderer = dynamic_cast<WhiteSettingRenderer*>(editor.Get());
    SetText(renderer ? renderer->RenderWithWhiteSetting(element) : element->RenderWhiteLoose().ToString());
  }
  Show();
}

void RenderViewWindow::SetTextAndTitle(const String& text, const String& title) {
  SetText(text);
  SetTitle(title);
}

void RenderViewWindow::SetText(const String& text) { ControlSetters::SetControlText(EditField1, text); }

void RenderViewWindow::Event_Open() {
  Ref<Window> self(this);
  ControlSetters::UnParent(self);
  WindowFrames::RestoreWindowFrame(kPrefKey, self, false);
  Show();
}

bool RenderViewWindow::Event_CancelClose(bool) {
  Disposal::DisposeWindow(this);
  // Every viewer stores its frame under the same key, so the last viewer closed sets where the
  // next one opens.
  WindowFrames::StorePrefWinPos(kPrefKey, Ref<Window>(this));
  return false;
}

void RenderViewWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }
