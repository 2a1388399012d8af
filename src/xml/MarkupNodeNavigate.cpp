// MarkupNode: child lookup, navigation, search and the content tests of validation.
#include <vector>

#include "xml/BusyCursorOff.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace {
// An attribute name or value equal to this text matches any name or any value.
constexpr const char* kAnyMatch = "****";

MarkupNode* AsElement(const NodeRef& node) { return DownCast<MarkupNode>(node.Get()); }
TextNode* AsText(const NodeRef& node) { return DownCast<TextNode>(node.Get()); }

// An element whose name text was never set matches no name.
Boolean NameMatches(const MarkupNode& element, const TesselArg& name) {
  return !element.Text.IsNil() && element.Text.Equals(name);
}
}  // namespace

// n counts from zero: with matching elements at 0, 3 and 5, n = 1 returns 3; fewer than n + 1
// matches gives -1.
Integer MarkupNode::ElementNameToNum(const Tessel& name, Integer n) const {
  Integer count = 0;
  for (Integer i = 0; i <= UboundChild(); ++i) {
    const MarkupNode* e = AsElement(Child[i]);
    if (e && NameMatches(*e, name) && ++count > n) return i;
  }
  return -1;
}

Integer MarkupNode::ElementNameToNum(const Tessel& name) const { return ElementNameToNum(name, 0); }

MarkupNodeRef MarkupNode::ElementGet(const Tessel& name, Integer n) const {
  const Integer i = ElementNameToNum(name, n);
  return i < 0 ? nullptr : MarkupNodeRef(AsElement(Child[i]));
}

// Scans from the end, so this returns the last element of that name, whereas ElementGet(name, 0)
// returns the first.
MarkupNodeRef MarkupNode::ElementGet(const Tessel& name) const {
  for (Integer i = UboundChild(); i >= 0; --i) {
    MarkupNode* e = AsElement(Child[i]);
    if (e && NameMatches(*e, name)) return MarkupNodeRef(e);
  }
  return nullptr;
}

MarkupNodeRef MarkupNode::ElementGet(const String& name) const { return ElementGet(Tessel(name)); }

Boolean MarkupNode::ElementExists(const Tessel& name) const { return !ElementGet(name, 0).IsNil(); }

// Only the first element of that name is removed.
void MarkupNode::ElementDelete(const Tessel& name) {
  const Integer i = ElementNameToNum(name, 0);
  if (i >= 0) ElementDelete(i);
}

void MarkupNode::ElementDelete(Integer index) {
  // The -1 of a failed lookup lands here and does nothing.
  if (index < 0) return;
  NodeRef victim = Child[index];
  victim->Dispose();
}

Integer MarkupNode::FirstElementPos(Integer start) const {
  for (Integer i = start; i <= UboundChild(); ++i)
    if (AsElement(Child[i])) return i;
  return -1;
}

Integer MarkupNode::FirstElementPos() const { return FirstElementPos(0); }

Integer MarkupNode::FirstTextPos(Integer start) const {
  for (Integer i = start; i <= UboundChild(); ++i)
    if (AsText(Child[i])) return i;
  return -1;
}

Integer MarkupNode::FirstTextPos() const { return FirstTextPos(0); }

MarkupNodeRef MarkupNode::LastXMLChild() const {
  for (Integer i = UboundChild(); i >= 0; --i)
    if (MarkupNode* e = AsElement(Child[i])) return MarkupNodeRef(e);
  return nullptr;
}

TextNodeRef MarkupNode::LastTextChild() const {
  for (Integer i = UboundChild(); i >= 0; --i)
    if (TextNode* t = AsText(Child[i])) return TextNodeRef(t);
  return nullptr;
}

// Null both for an index out of range and for a child that is not an element.
MarkupNodeRef MarkupNode::XMLChild(Integer index) const {
  if (index < 0 || index > UboundChild()) return nullptr;
  return MarkupNodeRef(AsElement(Child[index]));
}

MarkupNodeRef MarkupNode::NextSiblingElement() {
  if (!Parent) return nullptr;
  // Null when this node is not found among its parent's children.
  const Integer pos = Parent->FindChildPos(this);
  if (pos < 0) return nullptr;
  const Node& parent = *Parent;
  for (Integer i = pos + 1; i <= parent.UboundChild(); ++i)
    if (MarkupNode* e = AsElement(parent.Children()[i])) return MarkupNodeRef(e);
  return nullptr;
}

MarkupNodeRef MarkupNode::PrevSiblingElement() {
  if (!Parent) return nullptr;
  const Node& parent = *Parent;
  // When this node is not found, FindChildPos gives -1, the loop starts at -2 and the result is
  // null.
  for (Integer i = parent.FindChildPos(this) - 1; i >= 0; --i)
    if (MarkupNode* e = AsElement(parent.Children()[i])) return MarkupNodeRef(e);
  return nullptr;
}

TextNodeRef MarkupNode::FirstTextInProgeny() {
  // Child 0 is checked first; otherwise the first text in the progeny list is taken, in that
  // list's order.
  if (IsParent())
    if (TextNode* t = AsText(Child[0])) return TextNodeRef(t);
  const NodeRef list = ListAllProgeny();
  for (const NodeRef& node : list->Children())
    if (TextNode* t = AsText(node)) return TextNodeRef(t);
  return nullptr;
}

Tessel MarkupNode::FirstText() {
  const TextNodeRef text = FirstTextInProgeny();
  // A missing text node or unset text gives an empty Tessel, never nil.
  if (!text || text->Text.IsNil()) return Tessel::New();
  return text->Text;
}

MarkupNodeRef MarkupNode::DocRoot() {
  MarkupNode* node = this;
  while (MarkupNode* up = AsElement(node->Parent)) node = up;
  for (const NodeRef& c : node->Child) {
    MarkupNode* e = AsElement(c);
    if (e && !e->IsExclam() && !e->IsPI()) return MarkupNodeRef(e);
  }
  return nullptr;
}

// Only the leading PI and Exclam elements are passed over; IsDTD is tested first, so a DTD element
// is found even among them, and any other element ends the search with null.
MarkupNodeRef MarkupNode::DocType() const {
  for (Integer i = 0; i <= UboundChild(); ++i) {
    MarkupNodeRef e = XMLChild(i);
    if (!e) continue;
    if (e->IsDTD()) return e;
    if (!e->IsPI() && !e->IsExclam()) return nullptr;
  }
  return nullptr;
}

// Returns this node when it is a PI itself, else its first PI child.
MarkupNodeRef MarkupNode::PI() {
  if (IsPI()) return MarkupNodeRef(this);
  BusyCursorOff busyOff;
  for (const NodeRef& c : Child) {
    MarkupNode* e = AsElement(c);
    if (e && e->IsPI()) return MarkupNodeRef(e);
  }
  return nullptr;
}

MarkupNodeRef MarkupNode::XMLDeclaration() const {
  for (const NodeRef& c : Child) {
    MarkupNode* e = AsElement(c);
    // An empty text writes nothing: it does not stand before the declaration.
    if (!e && !Exists(c->Text)) continue;
    // The first element or non-empty text decides: the declaration only counts when it comes
    // first.
    return e && e->Text.Equals("?xml") ? MarkupNodeRef(e) : nullptr;
  }
  return nullptr;
}

// Both set to the wildcard takes every element child; a given name needs that attribute with the
// value, or any value; a wildcard name needs some attribute holding the value. Children are walked
// from the end, so the list comes out in reverse order.
NodeRef MarkupNode::SearchChildrenAttribs(const Tessel& attribName, const Tessel& attribValue) const {
  const bool anyName = attribName.Equals(kAnyMatch);
  const bool anyValue = attribValue.Equals(kAnyMatch);
  NodeRef list = New<ParentNode>();
  for (Integer i = UboundChild(); i >= 0; --i) {
    MarkupNode* e = AsElement(Child[i]);
    if (!e) continue;
    bool take;
    if (!anyName) {
      const Integer k = e->AttribNameToNum(attribName);
      take = k >= 0 && (anyValue || e->AttribVals()[k].Equals(attribValue));
    } else {
      take = anyValue || e->AttribValToNum(attribValue) >= 0;
    }
    if (take) list->AppendToChildren(Child[i]);
  }
  return list;
}

MarkupNodeRef MarkupNode::SearchChildrenElementNames(const Array<Tessel>& names) const {
  MarkupNodeRef list = New<MarkupNode>();
  // An empty name list gives an empty list; each child is added once even when it matches several
  // names, in reverse child order.
  if (names.Empty()) return list;
  for (Integer i = UboundChild(); i >= 0; --i) {
    MarkupNode* e = AsElement(Child[i]);
    if (!e) continue;
    for (const Tessel& name : names) {
      if (NameMatches(*e, name)) {
        list->AppendToChildren(Child[i]);
        break;
      }
    }
  }
  return list;
}

MarkupNodeRef MarkupNode::SearchProgenyElementNames(const Array<Tessel>& names) {
  return ListOnlyXMLProgeny()->SearchChildrenElementNames(names);
}

MarkupNodeRef MarkupNode::ListAllProgenyInXML() {
  MarkupNodeRef list = New<MarkupNode>();
  ListAllProgenyFlat(list);
  return list;
}

MarkupNodeRef MarkupNode::ListOnlyXMLProgeny() {
  MarkupNodeRef list = ListAllProgenyInXML();
  list->Child.EraseIf([](const NodeRef& n) { return !AsElement(n); });
  return list;
}

MarkupNodeRef MarkupNode::ListOnlyTextProgeny() {
  MarkupNodeRef list = ListAllProgenyInXML();
  list->Child.EraseIf([](const NodeRef& n) { return AsElement(n) != nullptr; });
  return list;
}

// Any element child, or any text that is not whitespace, makes it true; other kinds of nodes are
// ignored.
Boolean MarkupNode::IsNonWhiteSpaceParent() const {
  for (Integer i = UboundChild(); i >= 0; --i) {
    if (AsElement(Child[i])) return true;
    const TextNode* t = AsText(Child[i]);
    if (t && !t->IsWhiteSpace()) return true;
  }
  return false;
}

Boolean MarkupNode::PreserveWhiteSpace() {
  // Any ancestor or this element with xml:space="preserve" gives true; a nearer "default" does not
  // override it.
  const NodeRef ancestors = ListAllParents();
  for (Integer i = ancestors->UboundChild(); i >= 0; --i) {
    const MarkupNode* e = AsElement(ancestors->Children()[i]);
    if (e && e->AttribGet("xml:space").Equals("preserve")) return true;
  }
  return AttribGet("xml:space").Equals("preserve");
}

// True when every child is a PI element or DTD-ignorable text; other node kinds pass, and no
// children gives true.
Boolean MarkupNode::IsParentInDTD() const {
  BusyCursorOff busyOff;
  for (Integer i = UboundChild(); i >= 0; --i) {
    if (const MarkupNode* e = AsElement(Child[i])) {
      if (!e->IsPI()) return false;
    } else if (const TextNode* t = AsText(Child[i])) {
      if (!t->IsDTDIgnorable()) return false;
    }
  }
  return true;
}

// Returns the first child from start that counts: an element whose name is unset or whose first
// byte is not '?', or other text that has non-white content and does not begin with "<!". None
// gives UboundChild() + 1.
Integer MarkupNode::DTDNotIgnored(Integer start) const {
  BusyCursorOff busyOff;
  const Integer u = UboundChild();
  for (Integer i = start; i <= u; ++i) {
    const Node& c = *Child[i];
    const Tessel& t = c.Text;
    if (AsElement(Child[i])) {
      if (t.IsNil() || t.ByteValue(1) != '?') return i;
    } else if (!t.IsNil() && t.OutWhite(1, kToEnd) != 0 && !t.MidEquals(1, kToEnd, "<!")) {
      return i;
    }
  }
  return u + 1;
}
