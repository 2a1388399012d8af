// XML_Commands: node factories, single-node copies and the text of named child elements.
#include "platform/bytes/Disposeable.h"
#include "xml/XML_Commands.h"

namespace XML_Commands {

XML_ElementRef NewXML_Element(const Tessel& name, Boolean isEmpty) {
  XML_ElementRef element = New<XML_Element>();
  element->Initialise(name, isEmpty);
  return element;
}

// The short form makes an element flagged as empty.
XML_ElementRef NewXML_Element(const Tessel& name) { return NewXML_Element(name, true); }

XMLTextRef NewXMLText(const Tessel& text) {
  XMLTextRef node = New<XMLText>();
  node->Constructor(text, nullptr);
  return node;
}

XMLTextRef NewXMLExComment(const Tessel& content) {
  XMLTextRef node = New<XMLText>();
  node->Constructor();
  node->SetTextAsExComment(content);
  return node;
}

XMLTextRef NewXMLCData(const Tessel& content) {
  XMLTextRef node = New<XMLText>();
  node->Constructor();
  node->SetTextAsCData(content);
  return node;
}

// Elements are copied with their whole subtree and text nodes by their text only. The copy has no
// parent, and any other node gives nullptr.
TreeVarRef CopyXML(const TreeVarRef& node) {
  if (XML_ElementRef element = TryCast<XML_Element>(node)) {
    XML_ElementRef copy = New<XML_Element>();
    copy->CopyProgeny(element);
    return copy;
  }
  if (XMLTextRef text = TryCast<XMLText>(node)) {
    XMLTextRef copy = New<XMLText>();
    copy->Constructor();
    copy->Copy(text);
    return copy;
  }
  return nullptr;
}

// TreeVar is tested first, so an object of both kinds is disposed as a tree node. Any other object
// is left alone.
void XMLDispose(const Ref<RefObject>& object) {
  if (auto* node = dynamic_cast<TreeVar*>(object.Get()))
    node->Dispose();
  else if (auto* disposeable = dynamic_cast<Disposeable*>(object.Get()))
    disposeable->Dispose();
}

// ElementGet scans from the last child, so with repeated names the last matching child is read. A
// missing element or child gives an empty text.
Tessel ChildTextGet(const XML_ElementRef& element, const Tessel& name) {
  if (!element) return Tessel::New();
  const XML_ElementRef child = element->ElementGet(name);
  if (!child) return Tessel::New();
  return UnEscapeXMLString(child->FirstText());
}

void ChildTextSet(const XML_ElementRef& element, const Tessel& name, const Tessel& text) {
  if (!element) return;
  XML_ElementRef child = element->ElementGet(name);
  if (!child) child = element->NewElementChild(name);
  // Old content is removed before the escaped text goes in. Empty text adds no node, and AddText
  // then flags the now childless child as empty.
  child->DeleteProgeny();
  child->AddText(EscapeXMLString(text));
}

}  // namespace XML_Commands
