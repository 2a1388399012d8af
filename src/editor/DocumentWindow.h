// DocumentWindow: the document window, one per open XML document, new or read from a
// file. It holds one Document (its file, tree or text, and history) and shows it either in
// the tree view treeView or as text in the source view sourceField. This part of the
// window: building and set-up, titles, the shared frame, the modified mark, the close
// question; loading, Revert and Reload; the questions of a save; the view state kept with
// the saved file.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "services/AppWindowRoles.h"
#include "find/FindTargetWindow.h"
#include "find/XMLObjFindManager.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "text/Encoding.h"
#include "widgets/SourceField.h"
#include "widgets/TextRope.h"
#include "widgets/MenuTreeItem.h"
#include "widgets/WindowRelay.h"
#include "widgets/MenuButton.h"
#include "widgets/DocumentMenuLink.h"
#include "document/Document.h"
#include "editor/DocumentValidator.h"
#include "editor/DocumentWindowFacets.h"
#include "widgets/DocumentTreeView.h"
#include "widgets/XMLListOwner.h"
#include "widgets/TreeListScrollBar.h"
#include "xml/OffsetTable.h"
#include "xml/Verdict.h"
#include "xml/MarkupNode.h"

class ToolBarWindow;

class DocumentWindow : public Window,
                       public DocumentWindowRole,
                       public XMLListOwner,
                       public FindTargetWindow,
                       public DocumentWindowFacets,
                       private DocumentValidator::Owner {
 public:
  // asNew: a new untitled document (InitAsNew runs once the window has opened, see New).
  DocumentWindow();
  ~DocumentWindow() override;

  // A new untitled document window, shown.
  static Ref<DocumentWindow> NewDocument();
  // A window for file: hidden until its load completes; nil when the first load ended
  // early (the window is then closed, never shown).
  static Ref<DocumentWindow> OpenDocument(const Ref<FileRef>& file);

  // New documents made while no application object counts them (tests, tools).
  static Integer NewDocCount;

  // The document the window shows: its file, its tree or text, its history.
  Document& Doc() { return document_; }
  const Document& Doc() const { return document_; }

  // ---- Properties ----
  Boolean ModeIsSource = false;
  Boolean Closed = false;
  Boolean ModeIsXML = false;
  Boolean Opened = false;
  Boolean MapTyping = false;
  String LastChangedEleName;
  Boolean pLoadedOnceBefore = false;
  Boolean OpenedAsHolder = false;
  Boolean firstUntitled = false;

  // ---- Controls ----
  Ref<DocumentTreeView> treeView;
  Ref<StaticText> lblLines;
  Ref<StaticText> lblBytes;
  Ref<TreeListScrollBar> ScrollBar1;
  Ref<SourceField> sourceField;
  Ref<MenuButton> pbPath;
  Ref<MenuButton> pbUTF;

  // ---- Menu commands ----
  void AddMenuHandlers();
  // File > Get Info: the file information window for the document's file.
  Boolean _FileGetInfo_Action();
  // Tools > Complexity...: the complexity window, which counts the front document.
  Boolean _MenuComplexity_Action();
  void AddDocumentCommandHandlers();
  void EnableMenuItems() override;

  // ---- Source text tools (source view) ----
  void mClean();
  void mMapToNumeric();
  void mMapToEntity();
  void mMapToNative();
  void mGoToLine();
  void mGotoByte();
  void UpdateLblTextSize();
  void SetTextEditLblVis(Boolean visible);

  // ---- Document commands and their enabling ----
  // What the enabling of the document's items depends on.
  struct MenuState {
    Boolean source = false;              // ModeIsSource
    Boolean tree = false;                // ModeIsXML
    Integer selCount = 0;                // selected rows of the tree
    Integer rowCount = 0;                // rows of the tree
    Boolean elementSelected = false;     // one selected element
    Boolean elementHasChildren = false;  // ... which has children
    Boolean rootHasChildren = false;
    Boolean sourceHasText = false;
    Boolean hasDocType = false;
    Boolean hasFile = false;
    Boolean fileExists = false;
    Boolean fileNewer = false;  // the file on disk is newer than the window's copy
    Boolean altered = false;    // the document is modified
    Boolean validateChange = false;
    Boolean validateMouseOver = false;
    Boolean findWindowOpen = false;                       // a text find window answers Find Again
    Integer nextUndo = -1, nextRedo = -1, lastUndo = -1;  // undo indices and last snapshot
  };
  struct ItemState {
    Boolean enabled = false;
    Boolean checked = false;
  };
  // The enabling pass as one table: every item the window decides, with its state.
  static std::vector<std::pair<String, ItemState>> MenuStates(const MenuState& state);
  MenuState CurrentMenuState();
  // Every item name the window binds a handler to.
  static const std::vector<String>& CommandNames();
  // Runs the handler bound to the item name; false when none is bound or it did nothing.
  Boolean DoCommand(const String& itemName);
  void mViewRender();
  void mShowInBrowser();
  void mTouch();
  void mSort();
  void TogglePropertyEditor();
  // Moves a window this one opened (viewer, find, verdict) beside it when it lies over it.
  void KeepBeside(const Ref<Window>& w);
  void ToggleViewSetting(Boolean& setting);
  void mFind();
  Ref<Window> FindSource();
  Boolean FindModeIsXML() const override { return ModeIsXML; }
  void FindCommand() override { mFind(); }
  Ref<XMLObjFindManager> FindXMLObject;

  // ---- Tree selection and the property viewer ----
  Boolean IsTextSelected = false;
  Boolean IsXMLSelected = false;
  Boolean IsMixedSelected = false;
  Boolean IsSingleSelected = false;
  Boolean IsMultiSelected = false;
  Boolean IsAnySelected = false;
  MarkupNodeRef SelectedElement;
  NodeRef SelectedText;
  Integer pSelCount = 0;
  // The relay through which the property viewer answers this window.
  Ref<WindowRelay> WindowRelay1;
  // What the property viewer is given for a selection and click type.
  enum class ViewerLoad { kNone, kNode, kFirstText, kMulti };
  enum class ViewerThen { kNothing, kSelectAttributes, kFocusViewer, kFocusTree };
  struct ViewerChoice {
    ViewerLoad load = ViewerLoad::kNone;
    ViewerThen then = ViewerThen::kNothing;
  };
  // selCount rows; textSelected / elementSelected: kinds among them; singleIsElement: the
  // one row is an element; alreadyShown: that element is what the viewer shows.
  static ViewerChoice PropertyEditorChoice(Integer selCount, Boolean textSelected, Boolean elementSelected,
                                           Boolean singleIsElement, Integer clickType, Boolean alreadyShown);
  void SelectData(Integer selCount, Boolean textSelected, Boolean elementSelected, Integer clickType,
                  Integer count, Boolean ownerOnly) override;
  // touchesViewer: the property viewer follows the selection (false for a verdict's selection
  // in a window the person has left, which changes nothing outside it).
  void SetPropertyEditor(Integer clickType, Boolean touchesViewer = true);
  void EditPropertiesOf(const NodeRef& node);
  Boolean HandleKey(const String& key);
  Boolean CloseMessagesOnEscape(const String& key);
  Boolean StopValidationOnCancelKey(const String& key);
  // Shows the property viewer exactly while the tree view is shown (emptied otherwise).
  void SetPropVis();
  // Writes the selection count into the tool bar.
  void UpdateSelCount();
  // Opens the viewer for the selection when it is closed and moves the keyboard into it.
  void treeView_DoubleClick();
  void RowsDataChanged(Integer row, const NodeRef& node) override;
  void ClickedOnSameRow(Integer clickType) override;
  void ElementExternallyChanged(const NodeRef& node) override;
  // The source field's selection, passed on to the tool bar's selection labels.
  void UpdateLblSel(Integer selStart, Integer selLength, Integer firstLine, Integer lineSpan);
  // "SelCount: " n " / " rows, or empty with no rows and nothing selected.
  static String SelCountText(Integer selected, Integer rows);
  String SelCountText();
  void RelayString(const String& text);
  void RelayObject(const NodeRef& node);
  void RelayAltered();
  Ref<RefObject> RelayGetObj(const String& name);

  // ---- The contextual menu and the path popup ----
  Ref<DocumentMenuLink> ContextMenu;
  Boolean ContextMenu_DontShowMenu(const Ref<MenuItem>& item);
  void ContextMenu_MenuSelected(const Ref<MenuItem>& item);
  // A tag chosen in a holder's submenu goes into the front document window.
  void ContextMenu_MenuTreeSelected(const Ref<MenuTree>& menu);
  void CMMTagDown() override;
  // The path menu: the file first, then each enclosing folder outward.
  void pbPath_BeforeMenuChoose();
  void pbPath_MenuChosen(const Ref<MenuTree>& menu);
  // The tree view's self-check, shown only in debug mode.
  Ref<CheckBox> cbDebug;
  Ref<PushButton> pbDebug;
  void SetUpDebugControls();
  // The tree view's consistency report, or the all-clear text.
  String DebugReport();

  // ---- Lifecycle ----
  void InitAsNew();
  void SetAlteredFromFile(Boolean altered);
  void SetMyProxyIcon();
  void LoadFileName(const String& name);
  void PrefStoreMyPos();
  void UpdateFonts() override;

  // ---- Loading ----
  // Loads file into the window; false when the load ended early.
  Boolean LoadFile(const Ref<FileRef>& file);
  void mReloadFile();
  Boolean _FileRevert_Action();
  Boolean _FileReload_Action();
  String MsgDTDParseError() const;

  // ---- Saving ----
  Boolean mSaveFile();
  // Tells the user the save stopped, the file as it was, because the tree could not be
  // rendered; answers false.
  Boolean RenderFailedSave();
  void mSaveAs();
  Boolean _FileSave_Action();
  Boolean _FileSaveAs_Action();
  Boolean NiceSave();
  // The save pop-up's check marks show the document's line end and byte-order mark; its
  // items set them.
  void ShowSaveFormat();
  void pbUTF_Open();
  void pbUTF_MenuChosen(const Ref<MenuTree>& menu);

  // ---- View state ----
  void SaveRFData();
  void RestoreRFData();
  // The window frame kept with the view state (left, top, width, height: four 32-bit
  // big-endian numbers); nothing for a shorter or implausible record.
  void RestoreFrame(const String& frame);

  // ---- What the tree view tells the window ----
  void Altered() override;
  void ParsingErrOccurred(const String& text) override;
  void MouseOverRow(Integer row, const NodeRef& node) override;

  // ---- DocumentWindowRole ----
  Ref<FileRef> DocumentFile() const override { return document_.File(); }
  MarkupNodeRef DocumentRoot() const override { return document_.Root(); }
  Boolean DocumentModeIsXML() const override { return ModeIsXML; }
  Boolean FirstUntitled() const override { return firstUntitled; }
  // The save question before the program quits; false when the user cancels. After a
  // true answer the close asks nothing more.
  Boolean ReadyToQuit() override;
  void QuitCancelled() override { quitAnswered_ = false; }
  // How far a new document window stands from the front one.
  static constexpr Integer kCascadeStep = 22;
  void ReshowTree() override;

  // ---- Switching views and the source field's events ----
  // Switches between the tree and the source view, carrying the selection across; false
  // when the edited source text does not parse (the window then stays in the source view).
  Boolean FlipMode();
  // The bytes of text from start that the node there takes: an element's start tag, a
  // comment or CDATA section whole, a text up to the next markup.
  static Integer NodeSourceLength(std::string_view text, Integer start, Boolean isElement);
  void mFlipToText();
  void mFlipToObj();
  Boolean _EditScrollToSelection_Action();
  void sourceField_TextChange();
  Boolean sourceField_EnterKey();
  Boolean sourceField_KeyDown(const String& key);

  // ---- After-change step and snapshot undo ----
  // The snapshot, modified mark follow-up and validation after a change of the tree (not of
  // the change that adds a new node, newNode, whose placeholder name comes next).
  void NowIsAfterChange(Boolean newNode = false);
  // The document's snapshots carry the tree view's expansion with them. known: the
  // document's text as the render would write it, when the caller holds it (the text the
  // tree was just parsed from and is bound to); nil: the tree is rendered.
  void mInitUndoCache(const Tessel& known = Tessel());
  Boolean mAppendXMLUndoCache(const Tessel& known = Tessel());
  // The node whose place a switch to the source view selects: the highest selected row's,
  // when the selection is carried across (nil otherwise).
  NodeRef SelectionToCarry();
  // Shows the document's snapshot index: its tree, and the expansion kept with it.
  void LoadUndoNum(Integer index);
  Boolean _EditUndo_Action();
  Boolean _EditRedo_Action();
  // The current snapshot's expansion follows the tree view's.
  void treeView_ExpansionChanged();
  void EnableUndoMenuItems();

  // ---- Validation and the verdict ----
  // The window's validation: its requests, its run, the hold on the input while it runs.
  DocumentValidator& Validator() { return *validator_; }
  void mValidateSelection();
  void mOpenDocDTD();
  // Selects the stretch of source text the verdict points at; false when it points nowhere.
  Boolean SelectSourceError(const VerdictRef& err);
  // The last verdict of a validation while typing pauses, as the tips line showed it.
  String LastSourceVerdict;

  // ---- Editing commands in both views ----
  // Tree view: inserts node at every selected row (at the top level when none is), as
  // Settings::InsertWhere says; the whole insertion ends in one after-change step.
  void InsertInXML(const NodeRef& node) override;
  // Source view: replaces the selection with text and selects part, which starts as many
  // characters after the old selection start as before has; part "***" selects all of text.
  void SetSelText(const String& text, const String& before, const String& part) override;
  String SelText() override;
  void GetSelected(Array<NodeRef>& nodes);
  void mNewElement();
  void mNewEmpty();
  void mNewPI();
  void mNewDTD();
  void mNewCData();
  void mNewComment();
  void mNewString();
  void mNewDialogElement();
  void mNewDialogPI();
  Boolean EleAskedNameOK(const String& name) const;
  void mDuplicateSelectedXML();
  void mClear();
  void mCut();
  void mCopy();
  void mPaste();
  void mSelectAll();
  void mExpand();
  void mExpandFull();
  // ---- The tool bar ----
  // Sets the bar's buttons for this window (when it is the front document).
  void UpdateToolBar();
  // The tool bar when this window is the front document it serves; nil otherwise.
  Ref<ToolBarWindow> FrontBar();
  void BindFocusToToolBar();
  Boolean SourceTextExists() const override;
  Boolean RootHasChildren() const override;
  void SetMapTyping(Boolean on) override;
  void RunToolCommand(ToolCommand command) override;

 private:
  Boolean AnyRowSelected() const;
  Boolean TopLevelHasPI() const;
  void InsertAtRow(Integer row, Integer where, const NodeRef& item);
  // A new-node command's insertion (InsertInXML), whose change of the tree is the new node's.
  void InsertNewNode(const NodeRef& node);
  // While InsertNewNode inserts: the tree's change is the new node's own.
  Boolean insertingNewNode_ = false;
  // DocumentWindowFacets: the window's answers to the bar and the holders.
  Boolean FacetModeIsSource() const override { return ModeIsSource; }
  Boolean FacetModeIsXML() const override { return ModeIsXML; }
  Boolean FacetIsAnySelected() const override { return AnyRowSelected(); }
  Ref<FileRef> FacetFile() const override { return document_.File(); }
  Boolean FacetMapTyping() const override { return MapTyping; }

 public:
 protected:
  void Event_Open() override;
  void Event_Activate() override;
  void Event_Moved() override;
  void Event_Resized() override;
  bool Event_CancelClose(bool quitting) override;

  String AskConvertOrFix(const String& text, const String& encodingName);
  // The question before a file that names no encoding and is not UTF-8 is read whole in the
  // default encoding, which encodingName names as Preferences show it.
  static String ReadInDefaultQuestion(const String& encodingName);
  // ---- The declared encoding, rewritten in the view that shows it ----
  void MakeUTF8();
  void ReplaceEnc(const String& name);
  void ReplaceEncSource(const String& name);
  void ReplaceEncXML(const String& name);

  // During Save As: the file the document had, whose name and folder the dialog proposes.
  Ref<FileRef> saveAsOf_;
  // While the window opens and takes its place: its moves are not stored.
  Boolean placing_ = false;

 private:
  // The question about characters the chosen encoding cannot hold: answers false to stop;
  // may switch to UTF-8 (request's encoding := nil) or to references.
  Boolean SettleUnencodable(const Document::SaveOutcome& outcome, Document::SaveRequest& request);
  void ShowSourceText(const Tessel& text);
  // The close question: true when the window may close (saved or not to be saved).
  Boolean AskSaveBeforeClosing();
  Boolean quitAnswered_ = false;
  // Switching: the selection carried across the views. text: the source text the tree was
  // written as; start: the selected node's first byte in it (-1: unknown).
  void CarrySelectionToSource(const NodeRef& selNode, Integer start, std::string_view text);
  // The byte where node starts in the text whose render filled table; -1 when not found.
  static Integer TablePosition(const MarkupNodeRef& top, const NodeRef& node, const OffsetTableRef& table);
  void CarrySelectionToTree(Integer caret, std::string_view text, const OffsetTableRef& table);
  // The source text of the saved file, known when the source view opened on an unmodified
  // document or was saved since.
  void NoteSourceSavedText();
  TextRope sourceSavedText_;
  // Whether the source view's text is the saved file's (sourceSavedKnown_ set).
  Boolean SourceIsSavedText();
  Boolean sourceSavedKnown_ = false;
  // The modified mark for a source edit; the saved snapshot of the tree stays as it was.
  void SetSourceAltered(Boolean altered);
  // After the parse of an edited source: the new tree as the next snapshot.
  void AppendSnapshotAfterSourceEdit();
  // The window's modified mark follows the document's, which was was.
  void ShowModified(Boolean was);
  // The text shown in the source view, as the document reads it.
  class SourceFieldText : public DocumentTextSource {
   public:
    explicit SourceFieldText(SourceField& field) : field_(field) {}
    String Text() override { return field_.Text(); }
    Integer Length() override { return field_.Length(); }
    String Mid(Integer start, Integer length) override { return field_.Mid(start, length); }
    // The typing pause's snapshot when no typing came after it, else the text, taken now;
    // its line ends written as a save writes them when the answer is called (nil when the
    // validation it is made for was told to stop).
    std::function<Tessel()> TextWithLineEnds(const String& lineEnd) override;

   private:
    SourceField& field_;
  };
  // Shows the document in the source view (the field's text is the document) or the tree.
  void SetDocumentInSource(Boolean source);
  Document document_;
  std::unique_ptr<SourceFieldText> sourceText_;

  // ---- Showing a verdict ----
  // DocumentValidator::Owner: the validator's look at the window, and what it shows through it.
  Document& OwnerDocument() override { return document_; }
  DocumentValidator::View OwnerView() const override;
  Integer OwnerSourceBytes() const override;
  Boolean OwnerClosed() const override { return Closed; }
  // The one show call of a verdict: sound, message, and the error selected as show allows.
  void ShowVerdict(const DocumentValidator::Show& show) override;
  // The run's own look: the tips line and the wait cursor of a run after a change, the tool
  // bar's buttons while the input is held, the beep when nothing could be judged.
  void ShowRun(DocumentValidator::RunSign sign) override;
  String OwnerTitle() const override { return Title(); }
  // The window with the keyboard is another than this one and the tool bar.
  Boolean OwnerLeft() const override;
  std::unique_ptr<InputHold> OwnerHoldInput(std::function<void()> onCancel, InputHold::KeyTest passes) override;
  // Queued on the window's widget, the window kept until it has run.
  void OwnerPostLater(std::function<void()> call) override;
  Ref<RefObject> OwnerKeep() override { return Ref<RefObject>(this); }
  // show's verdict: the message, the sound, and the error selected as show allows; also in
  // the window of the file the error lies in.
  void mDealWithError(const DocumentValidator::Show& show);
  // Shows the window for a verdict, bringing it forward when activate.
  void ShowForVerdict(Boolean activate);
  // The verdict of a validation while typing pauses: the sound, and the tool bar's tips line.
  // The caret and the selection stay where the typing left them (a word typed next lands
  // there), unless select (the Enter key's run).
  void ShowSourceVerdict(const VerdictRef& err, Boolean select);
  // Selects the tree's node of a verdict; the viewer follows only when touchesViewer.
  void SelectVerdictNode(const NodeRef& node, Boolean scroll, Boolean touchesViewer);
  std::unique_ptr<DocumentValidator> validator_;
};
