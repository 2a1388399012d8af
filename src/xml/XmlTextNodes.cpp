// XmlText: node factories, single-node copies and the text of named child elements.
#include "platform/bytes/Disposable.h"
#include "xml/XmlText.h"

namespace XmlText {

MarkupNodeRef NewMarkupNode(const Tessel& name, Boolean isEmpty) {
  MarkupNodeRef element = New<MarkupNode>();
  element->Initialise(name, isEmpty);
  return element;
}

// A name alone makes an element created as empty (isEmpty true).
MarkupNodeRef NewMarkupNode(const Tessel& name) { return NewMarkupNode(name, true); }

TextNodeRef NewTextNode(const Tessel& text) {
  TextNodeRef node = New<TextNode>();
  node->Constructor(text, nullptr);
  return node;
}

TextNodeRef NewXMLExComment(const Tessel& content) {
  TextNodeRef node = New<TextNode>();
  node->Constructor();
  node->SetTextAsExComment(content);
  return node;
}

TextNodeRef NewXMLCData(const Tessel& content) {
  TextNodeRef node = New<TextNode>();
  node->Constructor();
  node->SetTextAsCData(content);
  return node;
}

NodeRef CopyXML(const NodeRef& node) {
  // Elements are tried before text nodes; an element's copy is built by CopyProgeny on a fresh
  // node, a text node's by Copy after Constructor.
  if (MarkupNodeRef element = TryCast<MarkupNode>(node)) {
    MarkupNodeRef copy = New<MarkupNode>();
    copy->CopyProgeny(element);
    return copy;
  }
  if (TextNodeRef text = TryCast<TextNode>(node)) {
    TextNodeRef copy = New<TextNode>();
    copy->Constructor();
    copy->Copy(text);
    return copy;
  }
  return nullptr;
}

void XMLDispose(const Ref<RefObject>& object) {
  // Only Disposable objects are disposed; for anything else the cast yields null and nothing
  // happens.
  if (auto* disposable = dynamic_cast<Disposable*>(object.Get())) disposable->Dispose();
}

void XMLDispose(const NodeRef& node) {
  if (node) node->Dispose();
}

Tessel ChildTextGet(const MarkupNodeRef& element, const Tessel& name) {
  if (!element) return Tessel::New();
  const MarkupNodeRef child = element->ElementGet(name);
  if (!child) return Tessel::New();
  // The child's first text is unescaped with DString, the reverse of the EString escaping that
  // ChildTextSet applies.
  return UnEscapeXMLString(child->FirstText());
}

void ChildTextSet(const MarkupNodeRef& element, const Tessel& name, const Tessel& text) {
  if (!element) return;
  MarkupNodeRef child = element->ElementGet(name);
  if (!child) child = element->NewElementChild(name);
  // Existing content is removed first, so repeated sets replace the text instead of adding more
  // text nodes.
  child->DeleteProgeny();
  child->AddText(EscapeXMLString(text));
}

}  // namespace XmlText
