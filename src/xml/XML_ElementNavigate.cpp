// XML_Element: child lookup, navigation, search and the content tests of validation.
#include <vector>

#include "xml/BusyCursorOff.h"
#include "xml/XMLText.h"
#include "xml/XML_Element.h"

namespace {
// Wildcard that SearchChildrenAttribs accepts for the attribute name, the value or both.
constexpr const char* kAnyMatch = "****";

XML_Element* AsElement(const TreeVarRef& node) { return dynamic_cast<XML_Element*>(node.Get()); }
XMLText* AsText(const TreeVarRef& node) { return dynamic_cast<XMLText*>(node.Get()); }

// Compares the raw stored text, so a '?' or '!' marker is part of the name; a nil name never
// matches.
Boolean NameMatches(const XML_Element& element, const TesselArg& name) {
  return !element.Text.IsNil() && element.Text.Equals(name);
}
}  // namespace

// n counts same-named element children from zero, and the answer is a child index: children [a,
// text, b, a] with n = 1 give 3. The answer is -1 when there are fewer matches.
Integer XML_Element::ElementNameToNum(const Tessel& name, Integer n) const {
  Integer count = 0;
  for (Integer i = 0; i <= UboundChild(); ++i) {
    const XML_Element* e = AsElement(Child[i]);
    if (e && NameMatches(*e, name) && ++count > n) return i;
  }
  return -1;
}

Integer XML_Element::ElementNameToNum(const Tessel& name) const { return ElementNameToNum(name, 0); }

XML_ElementRef XML_Element::ElementGet(const Tessel& name, Integer n) const {
  const Integer i = ElementNameToNum(name, n);
  return i < 0 ? nullptr : XML_ElementRef(AsElement(Child[i]));
}

// Unlike the counted form, this scans from the end and answers the last match. ElementExists uses
// the counted form.
XML_ElementRef XML_Element::ElementGet(const Tessel& name) const {
  for (Integer i = UboundChild(); i >= 0; --i) {
    XML_Element* e = AsElement(Child[i]);
    if (e && NameMatches(*e, name)) return XML_ElementRef(e);
  }
  return nullptr;
}

XML_ElementRef XML_Element::ElementGet(const String& name) const { return ElementGet(Tessel(name)); }

Boolean XML_Element::ElementExists(const Tessel& name) const { return !ElementGet(name, 0).IsNil(); }

void XML_Element::ElementDelete(const Tessel& name) {
  const Integer i = ElementNameToNum(name, 0);
  if (i >= 0) ElementDelete(i);
}

// Negative indices are ignored, and the child is removed through its own Dispose.
void XML_Element::ElementDelete(Integer index) {
  if (index < 0) return;
  TreeVarRef victim = Child[index];
  victim->Dispose();
}

Integer XML_Element::FirstElementPos(Integer start) const {
  for (Integer i = start; i <= UboundChild(); ++i)
    if (AsElement(Child[i])) return i;
  return -1;
}

Integer XML_Element::FirstElementPos() const { return FirstElementPos(0); }

Integer XML_Element::FirstTextPos(Integer start) const {
  for (Integer i = start; i <= UboundChild(); ++i)
    if (AsText(Child[i])) return i;
  return -1;
}

Integer XML_Element::FirstTextPos() const { return FirstTextPos(0); }

XML_ElementRef XML_Element::LastXMLChild() const {
  for (Integer i = UboundChild(); i >= 0; --i)
    if (XML_Element* e = AsElement(Child[i])) return XML_ElementRef(e);
  return nullptr;
}

XMLTextRef XML_Element::LastTextChild() const {
  for (Integer i = UboundChild(); i >= 0; --i)
    if (XMLText* t = AsText(Child[i])) return XMLTextRef(t);
  return nullptr;
}

XML_ElementRef XML_Element::XMLChild(Integer index) const {
  if (index < 0 || index > UboundChild()) return nullptr;
  return XML_ElementRef(AsElement(Child[index]));
}

XML_ElementRef XML_Element::NextSiblingElement() {
  if (!Parent) return nullptr;
  const Integer pos = Parent->FindChildPos(this);
  if (pos < 0) return nullptr;
  const TreeVar& parent = *Parent;
  for (Integer i = pos + 1; i <= parent.UboundChild(); ++i)
    if (XML_Element* e = AsElement(parent.Child[i])) return XML_ElementRef(e);
  return nullptr;
}

XML_ElementRef XML_Element::PrevSiblingElement() {
  if (!Parent) return nullptr;
  const TreeVar& parent = *Parent;
  // A negative position from FindChildPos makes the loop start below zero, so the answer is
  // nullptr.
  for (Integer i = parent.FindChildPos(this) - 1; i >= 0; --i)
    if (XML_Element* e = AsElement(parent.Child[i])) return XML_ElementRef(e);
  return nullptr;
}

XMLTextRef XML_Element::FirstTextInProgeny() {
  // Takes a fast path when the first child is text; otherwise answers the first text node in flat
  // progeny order.
  if (IsParent())
    if (XMLText* t = AsText(Child[0])) return XMLTextRef(t);
  const TreeVarRef list = ListAllProgeny();
  for (const TreeVarRef& node : list->Child)
    if (XMLText* t = AsText(node)) return XMLTextRef(t);
  return nullptr;
}

Tessel XML_Element::FirstText() {
  const XMLTextRef text = FirstTextInProgeny();
  // A missing node and a nil text both give an empty Tessel.
  if (!text || text->Text.IsNil()) return Tessel::New();
  return text->Text;
}

XML_ElementRef XML_Element::DocRoot() {
  XML_Element* node = this;
  while (XML_Element* up = AsElement(node->Parent)) node = up;
  for (const TreeVarRef& c : node->Child) {
    XML_Element* e = AsElement(c);
    if (e && !e->IsExclam() && !e->IsPI()) return XML_ElementRef(e);
  }
  return nullptr;
}

XML_ElementRef XML_Element::DocType() const {
  for (Integer i = 0; i <= UboundChild(); ++i) {
    XML_ElementRef e = XMLChild(i);
    if (!e) continue;
    // Only declarations and processing instructions may come before the DOCTYPE. The first normal
    // element ends the search, and text children are passed over.
    if (e->IsDTD()) return e;
    if (!e->IsPI() && !e->IsExclam()) return nullptr;
  }
  return nullptr;
}

XML_ElementRef XML_Element::PI() {
  if (IsPI()) return XML_ElementRef(this);
  BusyCursorOff busyOff;
  for (const TreeVarRef& c : Child) {
    XML_Element* e = AsElement(c);
    if (e && e->IsPI()) return XML_ElementRef(e);
  }
  return nullptr;
}

// Scans children from the end, so matches are listed in reverse order. A named attribute is
// checked through its last entry, and with only the value given, any attribute holding it matches.
// Two wildcards take every element child.
TreeVarRef XML_Element::SearchChildrenAttribs(const Tessel& attribName, const Tessel& attribValue) const {
  const bool anyName = attribName.Equals(kAnyMatch);
  const bool anyValue = attribValue.Equals(kAnyMatch);
  TreeVarRef list = New<TreeVar>();
  for (Integer i = UboundChild(); i >= 0; --i) {
    XML_Element* e = AsElement(Child[i]);
    if (!e) continue;
    bool take;
    if (!anyName) {
      const Integer k = e->AttribNameToNum(attribName);
      take = k >= 0 && (anyValue || e->AttribVals[k].Equals(attribValue));
    } else {
      take = anyValue || e->AttribValToNum(attribValue) >= 0;
    }
    if (take) list->AppendToChildren(Child[i]);
  }
  return list;
}

XML_ElementRef XML_Element::SearchChildrenElementNames(const Array<Tessel>& names) const {
  XML_ElementRef list = New<XML_Element>();
  if (names.Empty()) return list;
  // Matches are listed in reverse child order again. The break keeps a child matching several
  // names from being listed twice.
  for (Integer i = UboundChild(); i >= 0; --i) {
    XML_Element* e = AsElement(Child[i]);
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

XML_ElementRef XML_Element::SearchProgenyElementNames(const Array<Tessel>& names) {
  return ListOnlyXMLProgeny()->SearchChildrenElementNames(names);
}

XML_ElementRef XML_Element::ListAllProgenyInXML() {
  XML_ElementRef list = New<XML_Element>();
  ListAllProgenyFlat(list);
  return list;
}

XML_ElementRef XML_Element::ListOnlyXMLProgeny() {
  XML_ElementRef list = ListAllProgenyInXML();
  // EraseIf keeps elements only, while ListOnlyTextProgeny keeps the rest.
  list->Child.EraseIf([](const TreeVarRef& n) { return !AsElement(n); });
  return list;
}

XML_ElementRef XML_Element::ListOnlyTextProgeny() {
  XML_ElementRef list = ListAllProgenyInXML();
  list->Child.EraseIf([](const TreeVarRef& n) { return AsElement(n) != nullptr; });
  return list;
}

// Answers true on the first element child or non-white text child, so a node holding only white
// space text does not count as a parent here.
Boolean XML_Element::IsNonWhiteSpaceParent() const {
  for (Integer i = UboundChild(); i >= 0; --i) {
    if (AsElement(Child[i])) return true;
    const XMLText* t = AsText(Child[i]);
    if (t && !t->IsWhiteSpace()) return true;
  }
  return false;
}

// Answers true when this element or any ancestor has xml:space="preserve".
Boolean XML_Element::PreserveWhiteSpace() {
  const TreeVarRef ancestors = ListAllParents();
  for (Integer i = ancestors->UboundChild(); i >= 0; --i) {
    const XML_Element* e = AsElement(ancestors->Child[i]);
    if (e && e->AttribGet("xml:space").Equals("preserve")) return true;
  }
  return AttribGet("xml:space").Equals("preserve");
}

// Answers true when every child is a processing instruction, or text that is white space or a
// comment. A childless element also answers true.
Boolean XML_Element::IsParentInDTD() const {
  BusyCursorOff busyOff;
  for (Integer i = UboundChild(); i >= 0; --i) {
    if (const XML_Element* e = AsElement(Child[i])) {
      if (!e->IsPI()) return false;
    } else if (const XMLText* t = AsText(Child[i])) {
      if (!t->IsDTDIgnorable()) return false;
    }
  }
  return true;
}

// Answers the first child from start that counts: an element that is not a processing instruction
// (a nil name included), or text with non-white content not starting with "<!". Children [white
// space, "?pi" element, "<!-- c -->" text, "!ELEMENT" element] from 0 give 3; when none counts,
// the answer is UboundChild() + 1.
Integer XML_Element::DTDNotIgnored(Integer start) const {
  BusyCursorOff busyOff;
  const Integer u = UboundChild();
  for (Integer i = start; i <= u; ++i) {
    const TreeVar& c = *Child[i];
    const Tessel& t = c.Text;
    if (AsElement(Child[i])) {
      if (t.IsNil() || t.ByteValue(1) != '?') return i;
    } else if (!t.IsNil() && t.OutWhite(1, kToEnd) != 0 && !t.MidEquals(1, kToEnd, "<!")) {
      return i;
    }
  }
  return u + 1;
}
