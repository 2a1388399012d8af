// The results list of a Tree Find window: a flat list of the nodes of one document that
// passed a search by kind, name, text and attributes. The rows hold the document's own
// nodes, so a row stays bound to its live node while the document is edited; selecting a
// row shows the node in the document's tree view, and rows whose nodes were deleted in the
// document meanwhile are dropped, with a message, when one of them is selected.
#pragma once

#include "find/XMLObjFindManager.h"
#include "widgets/DocumentTreeView.h"

class TreeFindList : public DocumentTreeView {
 public:
  static const char* const kGoneMessage;
  // The pattern that matches any name or value.
  static const char* const kWildPattern;
  // Shown when the list fails to set itself up.
  static const char* const kOpenFailedMessage;

  // Lists the matching nodes under the manager's root (or among the listed nodes, with
  // SearchInResults). pi, exclam and normal are the element kinds wanted ("<?", "<!",
  // ordinary elements); text, comment and cdata the text kinds.
  virtual void Find(const String& value, Boolean pi, Boolean exclam, Boolean normal, Boolean text,
                    Boolean comment, Boolean cdata, const String& attName, const String& attValue);
  virtual Boolean SelectedFoundExist();
  virtual void RemoveFoundNonExists();
  virtual void MakeSureSelOK();
  virtual Boolean HasAttribNameOrValue(const MarkupNodeRef& element);
  virtual Boolean MyMatch(const String& text, const String& pattern);
  virtual Boolean MyMatch(const String& text);
  // Whether the pattern matches any text: the pattern "****".
  virtual Boolean IsWild(const String& pattern);
  virtual Boolean MatchAttrib(const MarkupNodeRef& element, const String& namePattern,
                              const String& valuePattern);
  // Whether node is still held by its parent.
  static Boolean NodeExists(const NodeRef& node);

  void evOpen() override;
  void evChange() override;
  String AssertTreeStructureSub() override;

  Ref<XMLObjFindManager> MyFindManager;
  Boolean SearchInResults = false;
  Boolean CaseSensitive = false;
  Boolean IgnoreFindChange = false;
  Boolean AddToResults = false;
  Boolean ContainsIsOK = false;
  Boolean SearchAttsSeparately = false;

  void Dispose() override;

 private:
  String CurrMatch;
};
