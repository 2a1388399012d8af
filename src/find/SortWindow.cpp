/*
 * Runs one reusable Sort XML dialog. Instance keeps the window in a function-local static and
 * builds a new hidden one when none exists or the last one was closed. SortMe binds the document
 * window as Owner and shows the dialog. The key radio buttons call SetEfEnabled, which keeps the
 * attribute field and the Ignore parent box enabled only with their key. Sort reads the owner's
 * "treeView" control and passes every control's value to SiblingSort::Sort. Closing clears Owner
 * and disposes the window, so the next Instance call makes a fresh one.
 */
#include "find/SortWindow.h"

#include "services/Disposal.h"
#include "find/SiblingSort.h"
#include "platform/gui/Application.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/WindowList.h"
#include "widgets/WindowPlacement.h"

const char* const SortWindow::kTitle = "Sort XML";

namespace {

// The static handle outlives each window; Instance reassigns it.
Ref<SortWindow>& Current() {
  static Kept<SortWindow> window;
  return window.handle;
}

}  // namespace

Ref<SortWindow> SortWindow::Instance() {
  Ref<SortWindow>& window = Current();
  // A closed window is replaced rather than reused.
  if (!window || window->IsClosed()) window = NewWindow<SortWindow>();
  return window;
}

SortWindow::SortWindow() : Window(kFrameMovableModal, 322, 266) {
  SetCloseButton(false);
  SetMaximizeButton(false);
  SetMinimizeButton(false);
  SetTitle(kTitle);
  SetResizable(false);
  // The window stays hidden until SortMe calls Show.
  SetVisible(false);
  GroupBox1 = Add(New<GroupBox>("Sort By:"), "GroupBox1", 4, 2, 315, 177);
  auto radio = [this](const char* caption, const char* name, Integer top) {
    auto r = Add(New<RadioButton>(caption), name, 8, top, 240, 16);
    r->SetTextFont(kSmallUiFont);
    r->SetTextSize(9);
    return r;
  };
  auto check = [this](const char* caption, const char* name, Integer left, Integer top, Integer width) {
    auto c = Add(New<CheckBox>(caption), name, left, top, width, 14);
    c->SetTextFont(kSmallUiFont);
    c->SetTextSize(9);
    return c;
  };
  rbContainedText = radio("Contained Text (ignores XML)", "rbContainedText", 24);
  // Contained text is the starting key, which is why efAttribs and ckIgnoreRoot start disabled
  // below.
  rbContainedText->SetValue(true);
  rbEleName = radio("Element Name", "rbEleName", 44);
  rbSource = radio("XML Source", "rbSource", 64);
  ckIgnoreRoot = check("Ignore parent", "ckIgnoreRoot", 124, 65, 150);
  ckIgnoreRoot->SetEnabled(false);
  rbAttrib = radio("Attribute values", "rbAttrib", 84);
  StaticText1 = Add(
      New<StaticText>(" (List attribute names separated by a comma for multiple attributes to be compared)"),
      "StaticText1", 9, 102, 304, 24);
  StaticText1->SetMultiLine(true);
  StaticText1->SetTextFont(kSmallUiFont);
  StaticText1->SetTextSize(9);
  efAttribs = Add(New<TextField>(true), "efAttribs", 9, 130, 304, 43);
  efAttribs->SetBorder(true);
  efAttribs->SetAcceptTabs(false);
  efAttribs->SetEnabled(false);
  // The choice of key keeps the controls that belong to a key enabled with it.
  for (const Ref<RadioButton>& r : {rbContainedText, rbEleName, rbSource, rbAttrib})
    r->onAction = [this] { SetEfEnabled(); };
  ckIgnoreWhite = check("Ignore white space at end and start", "ckIgnoreWhite", 4, 186, 300);
  // Trimming of keys is on by default.
  ckIgnoreWhite->SetValue(true);
  ckSortChildren = check("Sort children of selected", "ckSortChildren", 4, 206, 150);
  ckCaseSensitive = check("Case sensitive", "ckCaseSensitive", 4, 226, 150);
  ckSortBackwards = check("Sort backwards", "ckSortBackwards", 4, 246, 150);
  pbSort = Add(New<PushButton>("Sort"), "pbSort", 165, 240, 69, 20);
  pbSort->SetDefault(true);
  pbSort->onAction = [this] { pbSort_Action(); };
  pbDone = Add(New<PushButton>("Done"), "pbDone", 249, 240, 69, 20);
  // Done is the cancel button, and it closes the window.
  pbDone->SetCancel(true);
  pbDone->onAction = [this] { Close(); };
}

void SortWindow::SortMe(const Ref<Window>& owner) {
  Owner = owner;
  Show();
}

void SortWindow::SetEfEnabled() {
  // The attribute list can be edited only for the attribute-values key, and Ignore parent only for
  // the XML source key.
  efAttribs->SetEnabled(rbAttrib->Value());
  ckIgnoreRoot->SetEnabled(rbSource->Value());
}

// When none of the first three buttons is set, the key falls through to attribute values.
Integer SortWindow::KeyKind() const {
  if (rbContainedText->Value()) return SiblingSort::kContainedText;
  if (rbEleName->Value()) return SiblingSort::kElementName;
  if (rbSource->Value()) return SiblingSort::kXMLSource;
  return SiblingSort::kAttributeValues;
}

void SortWindow::pbSort_Action() {
  // Without an owner, or without a "treeView" tree view in it, the button does nothing and shows
  // no message.
  if (!Owner) return;
  auto view = TryCast<DocumentTreeView>(Owner->ControlNamed("treeView"));
  if (!view) return;
  SiblingSort::Sort(*view, ckSortChildren->Value(), KeyKind(), efAttribs->Text(), ckCaseSensitive->Value(),
                    ckSortBackwards->Value(), ckIgnoreWhite->Value(),
                    ckIgnoreRoot->Value() && ckIgnoreRoot->Enabled());
}

void SortWindow::Event_Open() { WindowPlacement::PlaceWindow(Ref<Window>(this)); }

void SortWindow::Event_Resized() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

// Clears Owner and disposes the window, then answers false so the close goes ahead.
bool SortWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  Owner = nullptr;
  Disposal::DisposeWindow(Ref<Window>(this));
  return false;
}
