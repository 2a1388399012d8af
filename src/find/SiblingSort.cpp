/*
 * Sorts sibling nodes of a document tree by a text key computed once per node. Sort reads the
 * view's selection under a TreeListLock and picks either the selected block of siblings or the
 * children of each selected element row. It passes each range to SortChildren. SortChildren builds
 * the key array through KeyWith, sharing one FastString for rendered markup, then has
 * QuickStringSort reorder the keys and the element's Child array together. Afterwards the view
 * lists the affected children again, the lock is released with a change call, and the XML
 * structure is refreshed.
 */
#include "find/SiblingSort.h"

#include "find/FastNthField.h"
#include "find/QuickStringSort.h"
#include "platform/bytes/FastString.h"
#include "text/Files.h"
#include "xml/ByteRoutines.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

namespace SiblingSort {

const char* const kNotContiguous =
    "Can't sort XML when the selection is not contiguous, unless we are only sorting children of the "
    "selection.";

String MissingKey() { return ByteRoutines::FullString(5, 255); }

// FastNthField numbers its fields from 1, so field i goes to slot i - 1. For example, "id, name"
// gives count 2 and the trimmed names ["id", "name"].
Array<String> AttributeNames(const String& attribs) {
  FastNthField fields(Tessel(attribs), Tessel(","));
  const Integer count = fields.CountFields();
  Array<String> names = Array<String>::WithUbound(count - 1);
  for (Integer i = count; i >= 1; --i)
    names[i - 1] = XmlText::XMLTrimWhiteSpace(fields.NthField(i)).ToString();
  return names;
}

namespace {

// Any key kind outside the four known ones gets MissingKey, like a node that has no key.
String ElementKey(const MarkupNodeRef& e, Integer keyKind, const Array<String>& attribNames,
                  Boolean ignoreRoot, FastString& buffer) {
  switch (keyKind) {
    case kContainedText:
      return e->RenderTextOnly().ToString();
    case kElementName:
      return e->IsNormal() ? e->Name().ToString() : MissingKey();
    case kXMLSource: {
      // One buffer serves the whole range: taking the result leaves it empty.
      buffer.SetLength(0);
      // Renders the element's markup into the shared buffer, with ignoreRoot passed through to
      // Render.
      e->Render(0, 0, 32, Tessel("\r"), ignoreRoot, 0, nullptr, nullptr, buffer);
      const Tessel markup = buffer.GetResult();
      // An empty render result gives an empty key.
      return markup ? markup.ToString() : String();
    }
    case kAttributeValues:
      // Scans from the last listed name down, so the last listed attribute the element carries
      // decides. With the list "a,b" and an element holding both, b's value is the key.
      for (Integer k = attribNames.Ubound(); k >= 0; --k) {
        const Integer at = e->AttribNameToNum(attribNames[k]);
        // An attribute that is present but has a null value gives an empty key, which is distinct
        // from MissingKey.
        if (at >= 0) return e->AttribVals()[at] ? e->AttribVals()[at].ToString() : String();
      }
      return MissingKey();
    default:
      return MissingKey();
  }
}

// Elements go to ElementKey. Other nodes use their own Text for the kinds contained text and XML
// source, and MissingKey for element name and attribute values.
String KeyWith(const NodeRef& node, Integer keyKind, const Array<String>& attribNames, Boolean ignoreRoot,
               FastString& buffer) {
  if (auto e = TryCast<MarkupNode>(node)) return ElementKey(e, keyKind, attribNames, ignoreRoot, buffer);
  if (keyKind == kContainedText || keyKind == kXMLSource)
    return node->Text ? node->Text.ToString() : String();
  return MissingKey();
}

}  // namespace

// Uses a buffer of its own, so a single key computation depends on no other call.
String KeyOf(const NodeRef& node, Integer keyKind, const Array<String>& attribNames, Boolean ignoreRoot) {
  FastString buffer;
  return KeyWith(node, keyKind, attribNames, ignoreRoot, buffer);
}

// n is the span of indexes. For first 2 and last 5, n is 3, and keys[0..3] belong to Child[2..5].
void SortChildren(const MarkupNodeRef& element, Integer first, Integer last, Integer keyKind,
                  const String& attribs, Boolean caseSensitive, Boolean backwards, Boolean ignoreWhite,
                  Boolean ignoreRoot) {
  const Integer n = last - first;
  // Also returns without sorting when element is null.
  if (n < 0 || !element) return;
  QuickStringSort sorter;
  // CompType 0 compares case-sensitively and 1 ignores case.
  sorter.CompType = caseSensitive ? 0 : 1;
  Array<String> keys = Array<String>::WithUbound(n);
  const Array<String> names = AttributeNames(attribs);
  FastString buffer;
  for (Integer k = 0; k <= n; ++k) {
    String key = KeyWith(element->Child[first + k], keyKind, names, ignoreRoot, buffer);
    keys[k] = ignoreWhite ? XmlText::XMLTrimWhiteSpace(Tessel(key)).ToString() : std::move(key);
  }
  // The sorter gets both the child bounds and the 0..n key range, because keys[k] stands for
  // Child[first + k].
  sorter.FirstChild = first;
  sorter.LastChild = last;
  sorter.SortDir(!backwards);
  sorter.Sort(keys, element->Child, 0, n);
}

// The inner block ends the lock before ForceUpdateXMLStructure runs.
void Sort(DocumentTreeView& view, Boolean sortChildren, Integer keyKind, const String& attribs,
          Boolean caseSensitive, Boolean backwards, Boolean ignoreWhite, Boolean ignoreRoot) {
  {
    TreeListLock lock(view);
    Integer first = -1, last = -1;
    // Fills first and last with the rows of the selection's ends.
    const Boolean contiguous = view.SelectionIsContiguous(first, last);
    if (!sortChildren) {
      if (!contiguous) {
        Files::BeepBox(kNotContiguous);
      } else if (first >= 0) {
        const NodeRef node = view.NodeOfRow(first);
        // A node whose parent is not an element is left unsorted.
        const MarkupNodeRef parent = node ? TryCast<MarkupNode>(node->Parent) : MarkupNodeRef();
        if (parent) {
          // Row numbers are converted to positions in the parent's child list, since SortChildren
          // works on child indexes. If lastPos < firstPos, SortChildren does nothing.
          const Integer firstPos = parent->FindChildPos(node);
          const Integer lastPos = parent->FindChildPos(view.NodeOfRow(last));
          SortChildren(parent, firstPos, lastPos, keyKind, attribs, caseSensitive, backwards, ignoreWhite,
                       ignoreRoot);
          view.UpdateChildrenOfElement(parent, true);
        }
      }
    } else {
      // Bottom up: listing a row's children again moves only the rows below it.
      for (Integer row = last; row >= 0; --row) {
        if (!view.RowSelected(row)) continue;
        if (auto e = TryCast<MarkupNode>(view.NodeOfRow(row))) {
          SortChildren(e, 0, e->UboundChild(), keyKind, attribs, caseSensitive, backwards, ignoreWhite,
                       ignoreRoot);
          view.UpdateChildrenOfElement(e, true);
        }
      }
    }
    // Releases the redraw lock and calls the view's change step in the same call.
    lock.UnlockAndCallChange();
  }
  view.ForceUpdateXMLStructure();
}

}  // namespace SiblingSort
