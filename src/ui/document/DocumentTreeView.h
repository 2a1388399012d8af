// DocumentTreeView: what the document window asks of its tree view: show a document
// node's children as rows, give and take the expansion and selection blocks kept with a
// saved document, and refresh one node's row. The XML tree view implements it; until it
// is part of the program this class answers with plain rows: one per node, an element's
// name or a text's first characters, children listed when a row is opened.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "ui/tree/iTunesTreeList.h"
#include "xml/TreeVar.h"
#include "xml/XML_Element.h"

class DocumentTreeView : public iTunesTreeList {
 public:
  // Makes the element the tree's root and lists its children as collapsed top-level rows,
  // nothing selected. A different previous root is torn down.
  virtual void UseRoot(const XML_ElementRef& root);
  XML_ElementRef Root() const { return root_; }
  // The node shown in the row; nil outside the rows.
  virtual TreeVarRef GetXMLInCell(Integer row);

  // One byte per row, 1 for an opened row with a triangle, then one 0 byte.
  virtual String ExpansionData();
  // Opens the rows whose byte is not 0, in row order; empty data changes nothing.
  virtual void ExpansionDataSet(const String& data);
  // The selected rows, highest first, as 32-bit big-endian Integers, then 2 bytes.
  virtual String SelectionData();
  // Selects the rows read at offsets 0, 4, 8 ... while offset + 4 <= size; rows outside
  // the list are ignored; empty data changes nothing.
  virtual void SelectionDataSet(const String& data);
  // Refreshes the row of the node, when it has one.
  virtual void UpdateElement(const TreeVarRef& node);

  void Event_ExpandRow(Integer row) override;

 protected:
  // Appends or inserts rows for parent's children after row (-1: at the top level).
  void ListChildren(const TreeVarRef& parent, Integer row, Integer depth);
  static String RowText(const TreeVarRef& node);
  static Boolean HasRowChildren(const TreeVarRef& node);

  XML_ElementRef root_;
};
