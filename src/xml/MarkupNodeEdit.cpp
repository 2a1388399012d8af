// MarkupNode: copies, insertions, merges and the bulk edits by element name.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "xml/BusyCursorOff.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace {
// Yields the node as a MarkupNode, or null when it is some other kind; callers branch on that null
// to tell elements from text and other nodes.
MarkupNode* AsElement(const NodeRef& node) { return DownCast<MarkupNode>(node.Get()); }

// False for a null reference and for any node that is not a TextNode, so elements never count as
// plain text.
Boolean IsPlainTextNode(const NodeRef& node) {
  const TextNode* t = DownCast<const TextNode>(node.Get());
  return t && t->IsPlainText();
}

// a followed by b, where a text never set counts as empty.
Tessel Joined(const Tessel& a, const Tessel& b) {
  // A nil a with a nil b gives a fresh empty Tessel rather than nil, and a nil a with a set b
  // gives b unchanged, so callers can append to a text that was never set.
  if (a.IsNil()) return b.IsNil() ? Tessel::New() : b;
  return a.Operator_Add(b);
}

// A new element holding a copy of source: its whole subtree when it had children.
MarkupNodeRef CopyOf(const MarkupNodeRef& source, bool withChildren) {
  // With withChildren true the whole subtree is rebuilt through CopyProgeny; otherwise only the
  // name text, the IsEmpty flag and the attributes are taken.
  MarkupNodeRef copy = New<MarkupNode>();
  if (withChildren)
    copy->CopyProgeny(source);
  else
    copy->Copy(source);
  return copy;
}
}  // namespace

// Only Text, IsEmpty and attribs_ are taken over; this node keeps its own Parent and Child, so a
// shallow copy onto a node with children leaves those children in place.
void MarkupNode::Copy(const MarkupNodeRef& source) {
  const MarkupNode& from = *source;
  Text = from.Text;
  IsEmpty = from.IsEmpty;
  attribs_ = from.attribs_;
}

void MarkupNode::CopyProgeny(const MarkupNodeRef& source) {
  if (!source->IsParent()) {
    Copy(source);
    return;
  }
  // Entry 0 of this list is mapped to this node below, so the list is taken to start with source
  // itself, followed by its progeny.
  const MarkupNodeRef flat = source->ListAllProgenyInXML();
  const Array<NodeRef>& from = flat->Child;
  const Integer n = from.Ubound();

  // Where each listed node stands in the list; a node listed twice is found at its last place.
  std::unordered_map<const Node*, Integer> place;
  place.reserve(static_cast<std::size_t>(n + 1));
  for (Integer i = 0; i <= n; ++i) place[from[i].Get()] = i;
  // Gives -1 for a node outside the list, such as the parent of source itself.
  auto indexOf = [&place](const Node* node) {
    auto it = place.find(node);
    return it == place.end() ? -1 : it->second;
  };

  // copies[i] is the new counterpart of from[i]; slot 0 is this node, which is filled from source
  // instead of being created.
  std::vector<NodeRef> copies(static_cast<std::size_t>(n + 1));
  copies[0] = NodeRef(this);
  Copy(source);
  // First pass makes unlinked copies: an element gets a shallow Copy, and any other node becomes a
  // TextNode carrying only its Text.
  for (Integer i = 1; i <= n; ++i) {
    if (MarkupNode* e = AsElement(from[i])) {
      MarkupNodeRef copy = New<MarkupNode>();
      copy->Copy(MarkupNodeRef(e));
      copies[static_cast<std::size_t>(i)] = copy;
    } else {
      auto copy = New<TextNode>();
      copy->Constructor();
      copy->Text = from[i]->Text;
      copies[static_cast<std::size_t>(i)] = copy;
    }
  }
  // Second pass rebuilds the links by list position. For entry 0 the parent of source is not in
  // the list, so j is -1 and this node keeps its own Parent.
  for (Integer i = 0; i <= n; ++i) {
    const Node& original = *from[i];
    Node& copy = *copies[static_cast<std::size_t>(i)];
    const Integer j = indexOf(original.Parent.Get());
    if (j >= 0) copy.Parent = copies[static_cast<std::size_t>(j)];
    Array<NodeRef> children = Array<NodeRef>::WithUbound(original.UboundChild());
    // A child that cannot be found in the list throws rather than leaving an empty slot in the new
    // children.
    for (Integer k = original.UboundChild(); k >= 0; --k) {
      const Integer c = indexOf(original.Children()[k].Get());
      if (c < 0) throw OutOfBoundsException();
      children[k] = copies[static_cast<std::size_t>(c)];
    }
    // A copy that cannot hold children gets no array, so its original's children are not carried
    // over.
    if (copy.HoldsChildren()) copy.ChildrenToChange() = std::move(children);
  }
}

// The copy shares the same child nodes, whose Parent still names this node; it is given this
// node's Parent but is not entered among that parent's children.
MarkupNodeRef MarkupNode::CopyWithRefs() {
  MarkupNodeRef copy = New<MarkupNode>();
  copy->Initialise(Text, false);
  copy->Parent = Parent;
  copy->Child = Child;
  copy->attribs_ = attribs_;
  return copy;
}

// Replaces all children with n + 1 new blank elements, for example three blanks for n = 2; the old
// children are dropped without Dispose and the blanks get no Parent here.
void MarkupNode::RedimEraseElements(Integer n) {
  Array<NodeRef> blanks = Array<NodeRef>::WithUbound(n);
  for (Integer i = n; i >= 0; --i) blanks[i] = New<MarkupNode>();
  Child = std::move(blanks);
}

void MarkupNode::InsertXML(Integer index, const NodeRef& node) {
  InsertAsMyChild(index, node);
  IsEmpty = false;
}

void MarkupNode::InsertString(Integer index, const Tessel& text) {
  // A negative index or one past the last child appends through AddText; with children 0 to 2,
  // index 3 goes there.
  if (index < 0 || index > UboundChild()) {
    AddText(text);
    return;
  }
  IsEmpty = false;
  // Text joins a plain-text neighbour; beside an element, a comment or a CDATA section it
  // becomes a node of its own, so that no comment or section takes in character data.
  if (index > 0 && IsPlainTextNode(Child[index - 1])) {
    Node& before = *Child[index - 1];
    before.Text = Joined(before.Text, text);
    return;
  }
  // IsEmpty was already cleared above, so even an empty text that adds no node leaves the element
  // marked as not empty.
  if (::IsEmpty(text)) return;
  auto node = New<TextNode>();
  // The new node is made with this element as its parent and then placed at index, ahead of the
  // child that stood there.
  node->Constructor(text, MarkupNodeRef(this));
  InsertAsMyChild(index, node);
}

// Each element's children are walked from the end; held is the later plain-text node of a run, and
// the text before it is put in front of its text, so order is kept. For plain texts a, b, c: b+c
// goes into c and b is removed, then a+bc, leaving one node. Removing at i while walking down
// leaves the indices still to be visited unchanged.
void MarkupNode::MergeStringProgeny() {
  const MarkupNodeRef elements = ListOnlyXMLProgeny();
  for (Integer e = elements->UboundChild(); e >= 0; --e) {
    Node& element = *elements->Child[e];
    Node* held = nullptr;
    for (Integer i = element.UboundChild(); i >= 0; --i) {
      const NodeRef child = element.Children()[i];
      const bool candidate = IsPlainTextNode(child);
      if (candidate && held) {
        held->Text = Joined(child->Text, held->Text);
        child->Text = Tessel::New();
        // The removed node is emptied and unhooked so it no longer names this element as its
        // parent.
        child->Parent = nullptr;
        element.RemoveChild(i);
      } else {
        held = candidate ? child.Get() : nullptr;
      }
    }
  }
}

// Both arrays are cleared first; the flat progeny is then split into elements and all other nodes,
// keeping list order in each.
void MarkupNode::ListProgenySplit(Array<NodeRef>& elements, Array<NodeRef>& others) {
  elements.Clear();
  others.Clear();
  const NodeRef flat = ListAllProgenyFlat();
  for (const NodeRef& node : flat->Children()) {
    if (AsElement(node))
      elements.Append(node);
    else
      others.Append(node);
  }
}

void MarkupNode::AppendOnlyXML(const Array<NodeRef>& nodes) {
  BusyCursorOff busyOff;
  // Walking from the last entry appends the elements in reverse order; other nodes are skipped,
  // and Parent of the appended nodes is not set here.
  for (Integer i = nodes.Ubound(); i >= 0; --i)
    if (AsElement(nodes[i])) Child.Append(nodes[i]);
}

// A match without a parent, or not found under it, ends the call with null after the earlier
// matches were already changed.
MarkupNodeRef MarkupNode::ReplaceAllProgenyList(const Array<Tessel>& names,
                                                  const MarkupNodeRef& replacement, Boolean keepChildren,
                                                  Boolean makeList) {
  const MarkupNodeRef matches = SearchProgenyElementNames(names);
  MarkupNodeRef made = makeList ? New<MarkupNode>() : nullptr;
  // A nil replacement means matches are only removed, or have ReplaceWithMyChildren applied when
  // keepChildren holds and they have children.
  const bool replacing = !replacement.IsNil();
  const bool replacementHasChildren = replacing && replacement->IsParent();
  for (const NodeRef& match : matches->Child) {
    const NodeRef parent = match->Parent;
    if (!parent) return nullptr;
    const Integer pos = parent->FindChildPos(match);
    if (pos < 0) return nullptr;
    MarkupNodeRef copy;
    if (replacing) {
      // A fresh copy is made for each match so that no node stands in two places; when makeList is
      // set each copy is also recorded in the returned list.
      copy = CopyOf(replacement, replacementHasChildren);
      if (made) made->AppendToChildren(copy);
    }
    // With a copy, it takes the match's position, the match is moved inside it, and then
    // ReplaceWithMyChildren runs on the match under the copy.
    if (keepChildren && match->IsParent()) {
      if (copy) {
        parent->InsertAsMyChild(pos, copy);
        match->LeaveParent();
        copy->AppendElement(Cast<MarkupNode>(match));
      }
      match->ReplaceWithMyChildren();
    } else {
      // The match is disposed and the copy, if any, takes its old position.
      match->Dispose();
      if (copy) parent->InsertAsMyChild(pos, copy);
    }
  }
  return made;
}

MarkupNodeRef MarkupNode::InsertAfterProgenyList(const Array<Tessel>& names, const MarkupNodeRef& element,
                                                   Integer offset, Boolean makeList) {
  if (!element) return nullptr;
  const bool elementHasChildren = element->IsParent();
  const MarkupNodeRef matches = SearchProgenyElementNames(names);
  MarkupNodeRef made = makeList ? New<MarkupNode>() : nullptr;
  for (const NodeRef& match : matches->Child) {
    const NodeRef parent = match->Parent;
    if (!parent) return nullptr;
    const Integer pos = parent->FindChildPos(match);
    if (pos < 0) return nullptr;
    // Computed in Int64 so a large offset cannot overflow, then clamped to zero at the low end. A
    // match at 2 with offset 0 gives 3, right after it; offset -5 gives -2, clamped to 0.
    const Int64 wanted = static_cast<Int64>(pos) + offset + 1;
    const auto index = static_cast<Integer>(std::clamp<Int64>(wanted, 0, kToEnd));
    MarkupNodeRef copy = CopyOf(element, elementHasChildren);
    if (made) made->AppendToChildren(copy);
    // Element parents go through InsertXML so their IsEmpty flag is cleared as well.
    if (MarkupNode* host = AsElement(parent))
      host->InsertXML(index, copy);
    else
      parent->InsertAsMyChild(index, copy);
  }
  return made;
}

void MarkupNode::ReplaceAllProgeny(const Array<Tessel>& names, const MarkupNodeRef& replacement) {
  // Defaults to discarding the matches' children and returning no list.
  ReplaceAllProgenyList(names, replacement, false, false);
}

void MarkupNode::ReplaceAllProgeny(const Array<Tessel>& names, const MarkupNodeRef& replacement,
                                    Boolean keepChildren) {
  ReplaceAllProgenyList(names, replacement, keepChildren, false);
}

MarkupNodeRef MarkupNode::ReplaceAllProgenyList(const Array<Tessel>& names,
                                                  const MarkupNodeRef& replacement, Boolean keepChildren) {
  return ReplaceAllProgenyList(names, replacement, keepChildren, true);
}

void MarkupNode::InsertAfterProgeny(const Array<Tessel>& names, const MarkupNodeRef& element) {
  // An offset of 0 places each copy directly after its match.
  InsertAfterProgenyList(names, element, 0, false);
}

void MarkupNode::InsertAfterProgeny(const Array<Tessel>& names, const MarkupNodeRef& element,
                                     Integer offset) {
  InsertAfterProgenyList(names, element, offset, false);
}

MarkupNodeRef MarkupNode::InsertAfterProgenyList(const Array<Tessel>& names, const MarkupNodeRef& element,
                                                   Integer offset) {
  return InsertAfterProgenyList(names, element, offset, true);
}
