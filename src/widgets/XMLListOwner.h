// What the XML tree view asks of the window that owns it. The view tells its owner of
// selection changes, contextual clicks and changes to the document through these calls;
// the document window answers Altered with its after-change step (modified mark, undo
// snapshot, validation), ElementExternallyChanged by reloading the property viewer, and
// ParsingErrOccurred by showing the text. Every call has an empty default, so an owner
// implements only what it listens to, and tests fake the rest.
#pragma once

#include "platform/runtime/Types.h"
#include "xml/Node.h"

class XMLListOwner {
 public:
  virtual ~XMLListOwner() = default;

  // After every accepted selection change: the rows selected now (selCount), whether a
  // text and an element row are among them, the click type of a single selected row
  // (0 name, 1 attributes, 2 text, -1 none) and the rows the user had selected before
  // the rows of other parents were refused (count). ownerOnly: the selection is the owner's
  // business alone (made for it while the person works elsewhere), which it shows nowhere
  // outside itself.
  virtual void SelectData(Integer selCount, Boolean textSelected, Boolean elementSelected, Integer clickType,
                          Integer count, Boolean ownerOnly) {
    (void)selCount, (void)textSelected, (void)elementSelected, (void)clickType, (void)count, (void)ownerOnly;
  }
  // A row's disclosure triangle and icon were renewed after its children changed.
  virtual void RowsDataChanged(Integer row, const NodeRef& node) { (void)row, (void)node; }
  // A contextual click in the list.
  virtual void CMMTagDown() {}
  // The document tree changed: the owner's after-change step.
  virtual void Altered() {}
  // A plain click on the selected row with the highest row number.
  virtual void ClickedOnSameRow(Integer clickType) { (void)clickType; }
  // The mouse moved onto another row (only while the view's SendMouseMoveEvent is on);
  // node is nil below the last row.
  virtual void MouseOverRow(Integer row, const NodeRef& node) { (void)row, (void)node; }
  // ElementChanged was called on the view for node.
  virtual void ElementExternallyChanged(const NodeRef& node) { (void)node; }
  // Markup pasted or dropped into the view did not parse; text is the message to show.
  virtual void ParsingErrOccurred(const String& text) { (void)text; }
};
