// XML_Element: copies, insertions, merges and the bulk edits by element name.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "xml/BusyCursorOff.h"
#include "xml/XMLText.h"
#include "xml/XML_Element.h"

namespace {
XML_Element* AsElement(const TreeVarRef& node) { return dynamic_cast<XML_Element*>(node.Get()); }

// Covers text nodes whose content does not open with '<', so comments and CDATA sections never
// count.
Boolean IsPlainTextNode(const TreeVarRef& node) {
  const XMLText* t = dynamic_cast<const XMLText*>(node.Get());
  return t && t->IsPlainText();
}

// a followed by b, where a text never set counts as empty.
Tessel Joined(const Tessel& a, const Tessel& b) {
  if (a.IsNil()) return b.IsNil() ? Tessel::New() : b;
  return a.Operator_Add(b);
}

// A new element holding a copy of source: its whole subtree when it had children.
XML_ElementRef CopyOf(const XML_ElementRef& source, bool withChildren) {
  XML_ElementRef copy = New<XML_Element>();
  if (withChildren)
    copy->CopyProgeny(source);
  else
    copy->Copy(source);
  return copy;
}
}  // namespace

// Takes the name, the empty flag and both attribute arrays; Parent and Child stay as they were.
void XML_Element::Copy(const XML_ElementRef& source) {
  const XML_Element& from = *source;
  Text = from.Text;
  IsEmpty = from.IsEmpty;
  AttribNames = from.AttribNames;
  AttribVals = from.AttribVals;
}

void XML_Element::CopyProgeny(const XML_ElementRef& source) {
  // A childless source is copied as a single node.
  if (!source->IsParent()) {
    Copy(source);
    return;
  }
  // Slot 0 of the copies is this element, so the flat list is taken to start with source itself.
  const XML_ElementRef flat = source->ListAllProgenyInXML();
  const Array<TreeVarRef>& from = flat->Child;
  const Integer n = from.Ubound();

  // Where each listed node stands in the list; a node listed twice is found at its last place.
  std::unordered_map<const TreeVar*, Integer> place;
  place.reserve(static_cast<std::size_t>(n + 1));
  for (Integer i = 0; i <= n; ++i) place[from[i].Get()] = i;
  auto indexOf = [&place](const TreeVar* node) {
    auto it = place.find(node);
    return it == place.end() ? -1 : it->second;
  };

  std::vector<TreeVarRef> copies(static_cast<std::size_t>(n + 1));
  copies[0] = TreeVarRef(this);
  Copy(source);
  // The first pass makes an unlinked copy of every other listed node. Elements go through Copy,
  // and every non-element becomes a new XMLText holding the same Text.
  for (Integer i = 1; i <= n; ++i) {
    if (XML_Element* e = AsElement(from[i])) {
      XML_ElementRef copy = New<XML_Element>();
      copy->Copy(XML_ElementRef(e));
      copies[static_cast<std::size_t>(i)] = copy;
    } else {
      auto copy = New<XMLText>();
      copy->Constructor();
      copy->Text = from[i]->Text;
      copies[static_cast<std::size_t>(i)] = copy;
    }
  }
  // The second pass links the copies as the originals are linked. Source's own parent is not in
  // the list, so this element keeps its Parent, and each child array keeps the original order. A
  // child missing from the list throws OutOfBoundsException after the earlier nodes are already
  // rewired.
  for (Integer i = 0; i <= n; ++i) {
    const TreeVar& original = *from[i];
    TreeVar& copy = *copies[static_cast<std::size_t>(i)];
    const Integer j = indexOf(original.Parent.Get());
    if (j >= 0) copy.Parent = copies[static_cast<std::size_t>(j)];
    Array<TreeVarRef> children = Array<TreeVarRef>::WithUbound(original.UboundChild());
    for (Integer k = original.UboundChild(); k >= 0; --k) {
      const Integer c = indexOf(original.Child[k].Get());
      if (c < 0) throw OutOfBoundsException();
      children[k] = copies[static_cast<std::size_t>(c)];
    }
    copy.Child = std::move(children);
  }
}

// The copy shares Parent and Child with this element, is not among the parent's children, and is
// never flagged empty.
XML_ElementRef XML_Element::CopyWithRefs() {
  XML_ElementRef copy = New<XML_Element>();
  copy->Initialise(Text, false);
  copy->Parent = Parent;
  copy->Child = Child;
  copy->AttribNames = AttribNames;
  copy->AttribVals = AttribVals;
  return copy;
}

// Replaces every child with n + 1 fresh unnamed elements at indices 0 to n, so n = 2 gives three.
// The old children are not disposed here, and the new ones get no Parent.
void XML_Element::RedimEraseElements(Integer n) {
  Array<TreeVarRef> blanks = Array<TreeVarRef>::WithUbound(n);
  for (Integer i = n; i >= 0; --i) blanks[i] = New<XML_Element>();
  Child = std::move(blanks);
}

void XML_Element::InsertXML(Integer index, const TreeVarRef& node) {
  InsertAsMyChild(index, node);
  IsEmpty = false;
}

void XML_Element::InsertString(Integer index, const Tessel& text) {
  // An index outside the current children appends through AddText instead.
  if (index < 0 || index > UboundChild()) {
    AddText(text);
    return;
  }
  IsEmpty = false;
  // Text joins a plain-text neighbour; beside an element, a comment or a CDATA section it
  // becomes a node of its own, so that no comment or section takes in character data.
  if (index > 0 && IsPlainTextNode(Child[index - 1])) {
    TreeVar& before = *Child[index - 1];
    // Example: inserting "b" at 1 after plain text "a" leaves one node "ab". The text is not
    // escaped, and IsEmpty was already cleared even for empty text.
    before.Text = Joined(before.Text, text);
    return;
  }
  if (::IsEmpty(text)) return;
  auto node = New<XMLText>();
  node->Constructor(text, XML_ElementRef(this));
  InsertAsMyChild(index, node);
}

// Within each element's child list, walking from the end, held is the later plain-text node of a
// run. Each earlier one is joined in front of it, emptied, unparented and removed. Children "a",
// "b", "c" end as one node "abc", the last of the run.
void XML_Element::MergeStringProgeny() {
  const XML_ElementRef elements = ListOnlyXMLProgeny();
  for (Integer e = elements->UboundChild(); e >= 0; --e) {
    TreeVar& element = *elements->Child[e];
    TreeVar* held = nullptr;
    for (Integer i = element.UboundChild(); i >= 0; --i) {
      const TreeVarRef child = element.Child[i];
      const bool candidate = IsPlainTextNode(child);
      if (candidate && held) {
        held->Text = Joined(child->Text, held->Text);
        child->Text = Tessel::New();
        child->Parent = nullptr;
        element.RemoveChild(i);
      } else {
        held = candidate ? child.Get() : nullptr;
      }
    }
  }
}

void XML_Element::ListProgenySplit(Array<TreeVarRef>& elements, Array<TreeVarRef>& others) {
  elements.Clear();
  others.Clear();
  const TreeVarRef flat = ListAllProgenyFlat();
  for (const TreeVarRef& node : flat->Child) {
    if (AsElement(node))
      elements.Append(node);
    else
      others.Append(node);
  }
}

// Appends element nodes in reverse order straight into Child, without touching their Parent or
// this element's empty flag.
void XML_Element::AppendOnlyXML(const Array<TreeVarRef>& nodes) {
  BusyCursorOff busyOff;
  for (Integer i = nodes.Ubound(); i >= 0; --i)
    if (AsElement(nodes[i])) Child.Append(nodes[i]);
}

XML_ElementRef XML_Element::ReplaceAllProgenyList(const Array<Tessel>& names,
                                                  const XML_ElementRef& replacement, Boolean keepChildren,
                                                  Boolean makeList) {
  // All matches are collected before any edit. A match without a parent, or not found among its
  // parent's children, ends the call with nullptr and leaves earlier edits in place.
  const XML_ElementRef matches = SearchProgenyElementNames(names);
  // The result list receives each new copy only when makeList is set; otherwise nullptr is
  // answered.
  XML_ElementRef made = makeList ? New<XML_Element>() : nullptr;
  const bool replacing = !replacement.IsNil();
  const bool replacementHasChildren = replacing && replacement->IsParent();
  for (const TreeVarRef& match : matches->Child) {
    const TreeVarRef parent = match->Parent;
    if (!parent) return nullptr;
    const Integer pos = parent->FindChildPos(match);
    if (pos < 0) return nullptr;
    XML_ElementRef copy;
    if (replacing) {
      copy = CopyOf(replacement, replacementHasChildren);
      if (made) made->AppendToChildren(copy);
    }
    // With keepChildren and children present, the copy takes the match's place, and the match is
    // moved under it before ReplaceWithMyChildren. Without a replacement, ReplaceWithMyChildren
    // applies to the match in place.
    if (keepChildren && match->IsParent()) {
      if (copy) {
        parent->InsertAsMyChild(pos, copy);
        match->LeaveParent();
        copy->AppendElement(Cast<XML_Element>(match));
      }
      match->ReplaceWithMyChildren();
    } else {
      // Otherwise the match is disposed, and the copy, if any, is put at its old position.
      match->Dispose();
      if (copy) parent->InsertAsMyChild(pos, copy);
    }
  }
  return made;
}

XML_ElementRef XML_Element::InsertAfterProgenyList(const Array<Tessel>& names, const XML_ElementRef& element,
                                                   Integer offset, Boolean makeList) {
  if (!element) return nullptr;
  const bool elementHasChildren = element->IsParent();
  const XML_ElementRef matches = SearchProgenyElementNames(names);
  XML_ElementRef made = makeList ? New<XML_Element>() : nullptr;
  for (const TreeVarRef& match : matches->Child) {
    const TreeVarRef parent = match->Parent;
    if (!parent) return nullptr;
    const Integer pos = parent->FindChildPos(match);
    if (pos < 0) return nullptr;
    // The index is worked in 64 bits and clamped to 0..kToEnd. A match at position 2 with offset 0
    // inserts at 3, right after it; offset -5 gives -2, clamped to 0.
    const Int64 wanted = static_cast<Int64>(pos) + offset + 1;
    const auto index = static_cast<Integer>(std::clamp<Int64>(wanted, 0, kToEnd));
    XML_ElementRef copy = CopyOf(element, elementHasChildren);
    if (made) made->AppendToChildren(copy);
    // Element parents go through InsertXML, so their empty flag is cleared.
    if (XML_Element* host = AsElement(parent))
      host->InsertXML(index, copy);
    else
      parent->InsertAsMyChild(index, copy);
  }
  return made;
}

// The short forms fix keepChildren and makeList to false, while the List forms always build the
// list of copies.
void XML_Element::ReplaceAllProgeny(const Array<Tessel>& names, const XML_ElementRef& replacement) {
  ReplaceAllProgenyList(names, replacement, false, false);
}

void XML_Element::ReplaceAllProgeny(const Array<Tessel>& names, const XML_ElementRef& replacement,
                                    Boolean keepChildren) {
  ReplaceAllProgenyList(names, replacement, keepChildren, false);
}

XML_ElementRef XML_Element::ReplaceAllProgenyList(const Array<Tessel>& names,
                                                  const XML_ElementRef& replacement, Boolean keepChildren) {
  return ReplaceAllProgenyList(names, replacement, keepChildren, true);
}

void XML_Element::InsertAfterProgeny(const Array<Tessel>& names, const XML_ElementRef& element) {
  InsertAfterProgenyList(names, element, 0, false);
}

void XML_Element::InsertAfterProgeny(const Array<Tessel>& names, const XML_ElementRef& element,
                                     Integer offset) {
  InsertAfterProgenyList(names, element, offset, false);
}

XML_ElementRef XML_Element::InsertAfterProgenyList(const Array<Tessel>& names, const XML_ElementRef& element,
                                                   Integer offset) {
  return InsertAfterProgenyList(names, element, offset, true);
}
