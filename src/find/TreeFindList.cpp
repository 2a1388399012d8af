/*
 * Keeps the results list of the tree find. Find gathers candidates: with SearchInResults, a
 * temporary ParentNode holding the current rows' nodes; otherwise a flat list of everything under
 * the manager's root. Under a TreeListLock, it then appends each matching element or text node as
 * a row. Matching goes through MyMatch, using CurrMatch from Find and the CaseSensitive and
 * ContainsIsOK flags the window sets. On a selection change, evChange calls MakeSureSelOK, which
 * drops rows whose nodes left their parents and refreshes renamed nodes, then asks the manager to
 * show the selected node. IgnoreFindChange mutes evChange while rows are deleted.
 */
#include "find/TreeFindList.h"

#include <exception>

#include "services/TextRoutines.h"
#include "platform/runtime/StrComp.h"
#include "text/Files.h"
#include "xml/TextNode.h"

const char* const TreeFindList::kGoneMessage =
    "Some of the found items no longer exist because they were deleted in the main editor. They will be "
    "removed from the found list.";
const char* const TreeFindList::kWildPattern = "****";
const char* const TreeFindList::kOpenFailedMessage = "exception in xmllist: open";

void TreeFindList::Find(const String& value, Boolean pi, Boolean exclam, Boolean normal, Boolean text,
                       Boolean comment, Boolean cdata, const String& attName, const String& attValue) {
  // Without a manager or root, nothing is searched.
  MarkupNodeRef root = MyFindManager ? MyFindManager->Root() : MarkupNodeRef();
  if (!root) return;
  // With both SearchInResults and AddToResults set, Find does nothing at all.
  if (SearchInResults && AddToResults) return;
  NodeRef candidates;
  if (SearchInResults) {
    candidates = New<ParentNode>();
    Array<NodeRef> nodes;
    // Collects the node of every current row as a candidate.
    for (Integer r = 0; r <= uBoundRows; ++r) nodes.Append(NodeOfRow(r));
    candidates->CopyArray(nodes);
  } else {
    candidates = root->ListAllProgenyFlat();
  }
  TreeListLock lock(*this);
  // Without AddToResults, XMLInit runs before any row is appended.
  if (!AddToResults) XMLInit();
  const Boolean elementKinds = pi || exclam || normal;
  const Boolean textKinds = text || comment || cdata;
  // An empty attribute name or "****" means no attribute filter.
  const Boolean noAttribFilter = IsWild(attName) || attName.empty();
  // The one-argument MyMatch compares against CurrMatch.
  CurrMatch = value;
  for (Integer i = 0; i <= candidates->UboundChild(); ++i) {
    const NodeRef& n = candidates->Children()[i];
    if (!n) continue;
    // Only elements with non-empty Text are tested, and only when an element kind is wanted.
    if (auto e = TryCast<MarkupNode>(n); e && elementKinds && e->Text && e->Text.Length() > 0) {
      // Without separate attribute search, any attribute name or value matching the search value
      // lists the element, whatever its name or kind.
      if (!SearchAttsSeparately && HasAttribNameOrValue(e)) {
        AppendElement(e);
        continue;
      }
      // An empty search value skips the name test.
      if (!value.empty() && !MyMatch(e->Name().ToString())) continue;
      if (!((pi && e->IsPI()) || (exclam && e->IsExclam()) || (normal && e->IsNormal()))) continue;
      // With an attribute filter but SearchAttsSeparately off, the element is not listed here.
      if (noAttribFilter)
        AppendElement(e);
      else if (SearchAttsSeparately && MatchAttrib(e, attName, attValue))
        AppendElement(e);
    } else if (auto t = TryCast<TextNode>(n); t && textKinds) {
      // Text nodes are matched on their escaped text, and must also be of a ticked text kind.
      const Tessel escaped = t->GetEscapedText();
      if (MyMatch(escaped ? escaped.ToString() : String()) &&
          ((comment && t->IsExComment()) || (cdata && t->IsCData()) || (text && t->IsPlainText())))
        AppendElement(t);
    }
  }
  // The candidate list holds the nodes without being their parent: it is emptied, not
  // disposed.
  candidates->ChildrenToChange().Clear();
  lock.Unlock();
}

Boolean TreeFindList::IsWild(const String& pattern) { return pattern == kWildPattern; }

Boolean TreeFindList::MyMatch(const String& text, const String& pattern) {
  if (IsWild(pattern)) return true;
  // ContainsIsOK tests for a substring; otherwise the whole string must compare equal, and StrComp
  // mode 1 ignores case.
  if (ContainsIsOK) return TextRoutines::FixedInStrOrBothNil(text, pattern, CaseSensitive);
  return StrComp(text, pattern, CaseSensitive ? 0 : 1) == 0;
}

Boolean TreeFindList::MyMatch(const String& text) { return MyMatch(text, CurrMatch); }

Boolean TreeFindList::HasAttribNameOrValue(const MarkupNodeRef& element) {
  // Stops at the first attribute whose name or value matches.
  for (Integer k = element->AttribCount() - 1; k >= 0; --k) {
    const String name = element->AttribNames()[k] ? element->AttribNames()[k].ToString() : String();
    const String val = element->AttribVals()[k] ? element->AttribVals()[k].ToString() : String();
    if (MyMatch(name) || MyMatch(val)) return true;
  }
  return false;
}

Boolean TreeFindList::MatchAttrib(const MarkupNodeRef& element, const String& namePattern,
                                 const String& valuePattern) {
  for (Integer k = element->AttribCount() - 1; k >= 0; --k) {
    const String name = element->AttribNames()[k] ? element->AttribNames()[k].ToString() : String();
    const String val = element->AttribVals()[k] ? element->AttribVals()[k].ToString() : String();
    // The name and the value must match within the same attribute.
    if (MyMatch(name, namePattern) && MyMatch(val, valuePattern)) return true;
  }
  return false;
}

Boolean TreeFindList::NodeExists(const NodeRef& node) {
  // A node without a parent counts as gone.
  if (!node || !node->Parent) return false;
  return node->Parent->FindChildPos(node) >= 0;
}

// Answers false as soon as any selected row's node is gone.
Boolean TreeFindList::SelectedFoundExist() {
  for (Integer r = uBoundRows; r >= 0; --r)
    if (RowSelected(r) && !NodeExists(NodeOfRow(r))) return false;
  return true;
}

void TreeFindList::RemoveFoundNonExists() {
  // Deleting rows would otherwise fire evChange, which calls MakeSureSelOK again.
  IgnoreFindChange = true;
  // Works bottom up, so deleting row r does not shift the rows still to be visited.
  for (Integer r = uBoundRows; r >= 0; --r)
    if (!NodeExists(NodeOfRow(r))) DeleteXMLRow(r);
  IgnoreFindChange = false;
}

void TreeFindList::MakeSureSelOK() {
  const Integer r = ListIndex();
  TreeListLock lock(*this);
  // When a selected node is gone, every row with a gone node is removed, not only the selected
  // ones.
  if (r >= 0 && !SelectedFoundExist()) {
    Files::BeepBox(kGoneMessage);
    RemoveFoundNonExists();
  } else if (r >= 0) {
    const NodeRef node = NodeOfRow(r);
    String now;
    if (auto e = TryCast<MarkupNode>(node))
      now = e->Name().ToString();
    else if (auto t = TryCast<TextNode>(node))
      now = t->GetEscapedText().ToString();
    // When the row's cell differs from the node's current name or text, ignoring case, the whole
    // list is updated.
    if (StrComp(Cell[r], now, 1) != 0) UpdateAllXML();
  }
  lock.Unlock();
}

void TreeFindList::evOpen() {
  // A failure here is named by the place alone; the window opens all the same.
  try {
    // Sets the list to locked and to single selection before XMLInit.
    IsLocked = true;
    IsSelMulti = false;
    XMLInit();
  } catch (const std::exception&) {
    Files::BetterMsg_Box(kOpenFailedMessage);
  }
  // The base open handler runs whether or not setup failed.
  TreeListView::Event_ListOpen();
}

void TreeFindList::evChange() {
  // Selection changes caused by RemoveFoundNonExists are ignored.
  if (IgnoreFindChange) return;
  MakeSureSelOK();
  const Integer r = ListIndex();
  if (r >= 0 && MyFindManager) MyFindManager->ShowItem(NodeOfRow(r));
}

// This list answers an empty string for the structure check.
String TreeFindList::AssertTreeStructureSub() { return String(); }

// MyFindManager is cleared before manager->Dispose runs, so the list no longer refers to the
// manager during that call.
void TreeFindList::Dispose() {
  DocumentTreeView::Dispose();
  if (MyFindManager) {
    Ref<XMLObjFindManager> manager = MyFindManager;
    MyFindManager = nullptr;
    manager->Dispose();
  }
}
