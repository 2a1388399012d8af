// The property viewer: the one window, for the whole run of the program, in which the node or
// nodes selected in the front document window are edited in place (an element's name and
// attributes, the content of a text, comment or CDATA node, the raw text of a declaration, or
// one name or one text for several nodes at once). The viewer holds no reference to the
// document window: every change goes back through the document's relay (WindowRelay), which is
// handed over with each load. A close outside a quit only hides the window.
#pragma once

#include "services/AppWindowRoles.h"
#include "services/WindowObjectDisposer.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "widgets/SourceField.h"
#include "widgets/WindowRelay.h"
#include "widgets/EditableList.h"
#include "widgets/PictureButton.h"
#include "widgets/SelfMovingControlList.h"
#include "widgets/HelpLabel.h"
#include "widgets/StretchCanvas.h"
#include "widgets/ToolTipManager.h"
#include "widgets/TextField.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

class PropertyViewerWindow : public Window, public PropertyViewerRole {
 public:
  PropertyViewerWindow();
  // The single viewer, built (hidden, empty) when none exists or the last one closed at quit.
  static Ref<PropertyViewerWindow> Get();
  // The preference key of the window's frame.
  static const char* const kPrefKey;
  // The messages of refused edits.
  static const char* const kQuotesInValue;
  static const char* const kBadAttribName;
  static const char* const kBadElementName;
  static const char* const kBadPaste;

  // What is shown.
  MarkupNodeRef SelectedEle;
  TextNodeRef SelectedText;
  Boolean IsXMLSelected = false;
  Ref<WindowRelay> MyAlteredPasser;
  Array<MarkupNodeRef> SelEleArray;
  Array<TextNodeRef> SelTextArray;
  Boolean ManySelected = false;
  Boolean IsDTDMisc = false;
  Boolean Activated = false;
  Control* HasFocus = nullptr;
  Ref<SelfMovingControlList> Mover;
  Boolean IsCancelling = false;
  Boolean IgnoreLostFocus = false;

  // Controls, in the order they are built.
  Ref<SourceField> efDTDContent, efNodeText;
  Ref<EditableList> lbAttribAlter;
  Ref<ToolTipManager> ToolTipManager1;
  Ref<WindowObjectDisposer> wod;
  Ref<TextField> efAttribName;
  Ref<PictureButton> pbDuplicate, pbDelete;
  Ref<HelpLabel> stAttributes;
  Ref<StretchCanvas> cnPic;
  Ref<StaticText> stRoot;
  Ref<PictureButton> pbattNameMore, pbNameEdit, pbUp, pbDown;
  Ref<TextField> efEleName, efAttribVal;
  Ref<PictureButton> pbSetText, pbCancel, pbSwitchEle;
  Ref<RadioButton> rbDTDSystem, rbDTDPublic;
  Ref<CheckBox> ckDTDIsParam;
  Ref<PopupMenu> pmDTDATTModifier, pmDTDATTType;
  Ref<TextField> efDTDModVal;
  Ref<StaticText> stModVal;
  Ref<PictureButton> pbAttValMore;

  // PropertyViewerRole.
  void ClearLoaded() override;
  void LoadEle(const NodeRef& node, const Ref<Control>& relay) override;
  void LoadTextArray(const Array<NodeRef>& nodes, const Ref<Control>& relay) override;
  void LoadXMLArray(const Array<NodeRef>& nodes, const Ref<Control>& relay) override;
  void SetCustomFocus() override;
  void SelAttributes() override;
  NodeRef EditedPropertyOf() const override;

  // Showing.
  void WriteAttribEditor();
  void ClearData();
  void SetVises();
  void ResetPicture();
  void SetToolTipDocTypeOrText();
  void InitMover();
  void ToolTipManager1_Open();

  // The answer channel and focus.
  void LoadEP(const Ref<Control>& passer);
  void Altered();
  // The document whose nodes are shown is being validated: it takes no edit until its verdict
  // comes. The fields show the nodes as they are again and the person is told; answers whether
  // the edit was refused. Every edit asks this before it touches a node.
  bool RefusedWhileJudged();
  Ref<FileRef> mGetDocumentFile();
  void ClearFocusIfNotLB();

  // Attributes.
  void EditAttrib();
  void NewAttrib();
  void MoveAttr(Integer delta, Integer row);
  void MovelbLine(Integer delta);
  void lbAttribAlter_Change();
  bool lbAttribAlter_KeyDown(const String& key);
  void lbAttribAlter_DeleteRow(Integer row);
  void lbAttribAlter_PasteRow(const String& text);
  bool lbAttribAlter_DragReorderRows(Integer newPosition, Integer parentRow);
  void lbAttribAlter_GotFocus();
  void lbAttribAlter_LostFocus();
  void lbAttribAlter_DoubleClick();
  void pbDelete_Action();

  // The name.
  void SetEleName();
  void SwitchEleToFromEmpty();
  bool efEleName_KeyDown(const String& key);

  // The content.
  void SetXMLText();
  void CancelEFText();
  bool efNodeText_KeyDown(const String& key);
  void EditPropLarge(const String& title, const Ref<TextField>& field);
  static Boolean validateMarkupText(const String& text);

  void PlaceBeside(const Ref<Window>& documentWindow) override;
  // Gap between the document window and the viewer placed beside it.
  static constexpr Integer kBesideGap = 12;

  void Event_Open() override;
  void Event_Activate() override;
  void Event_Deactivate() override;
  void Event_Moved() override;
  bool Event_CancelClose(bool quitting) override;

 protected:
  void SetFocusToOwner();

 private:
  // The frame came from the preferences, or the viewer was placed beside a document.
  Boolean framed_ = false;
  // The keyboard was asked into the viewer while the desktop had not yet made it the active
  // window: the viewer's activation finishes the move.
  Boolean customFocusPending_ = false;
  void BuildControls();
  void WireHandlers();
  // A field the viewer fills from data: text without a change event, a fresh undo history.
  static void Fill(const Ref<TextField>& field, const Tessel& text);
  // Escape is down now (its key code, or the key given being Escape).
  static bool EscapeDown(const String& key);
};
