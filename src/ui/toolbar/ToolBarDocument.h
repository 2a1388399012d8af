// What the tool bar needs of a document window. The document window derives from this
// interface as well as from Window; the bar finds the front document window through the
// application's window list and reaches it with a dynamic cast, so tests can stand in a
// window of their own.
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

// The commands that the bar's buttons and popup menus run on the front document.
enum class ToolCommand {
  kNewElement,
  kNewDialogElement,
  kNewEmpty,
  kNewPI,
  kNewDialogPI,
  kNewDTD,
  kNewText,
  kNewComment,
  kNewCData,
  kDuplicate,
  kDelete,
  kClean,
  kViewText,  // to the source view
  kViewObj,   // to the tree view
  kValidate,         // with the DTD when the document names one
  kCheckWellFormed,  // well-formedness only
  kRenderView,
  kMapToNative,
  kMapToEntity,
  kMapToNumeric,
  kGotoByte,
  kGotoLine,
};

class ToolBarDocument {
 public:
  virtual ~ToolBarDocument() = default;
  // The source view is showing (ModeIsXML is its opposite while the window is open).
  virtual Boolean ModeIsSource() const = 0;
  virtual Boolean ModeIsXML() const = 0;
  // At least one row is selected in the tree view.
  virtual Boolean IsAnySelected() const = 0;
  // The document's file; nil while untitled.
  virtual Ref<FileRef> File() const = 0;
  // The source field holds at least one byte.
  virtual Boolean SourceTextExists() const = 0;
  // The tree's nameless top node has children.
  virtual Boolean RootHasChildren() const = 0;
  // Typed "<", ">" and "&" become entity references in the source view.
  virtual Boolean MapTyping() const = 0;
  virtual void SetMapTyping(Boolean on) = 0;
  // Saves the document when it has unsaved changes; true when saved or nothing to save.
  virtual Boolean NiceSave() = 0;
  // Runs a command of the bar on the document.
  virtual void RunToolCommand(ToolCommand command) = 0;
};
