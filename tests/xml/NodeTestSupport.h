// Helpers shared by the node-model tests: the escape tables in place, short node makers
// and printable texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace nodetest {

// The tables exist from start-up on; tests that need them call this first.
inline void UseGlobals() { XML_Constants::CreateTheXmlTables(); }

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { UseGlobals(); }
};

// A fixture that tears down the trees it was asked to keep.
class TreeTest : public NodeTest {
 protected:
  void TearDown() override {
    for (const NodeRef& n : trees_) n->Dispose();
  }
  template <class T>
  Ref<T> Keep(const Ref<T>& top) {
    trees_.Append(top);
    return top;
  }

 private:
  Array<NodeRef> trees_;
};

// A printable form of a text: its bytes, or "<nil>".
inline std::string S(const Tessel& t) { return t.IsNil() ? std::string("<nil>") : t.ToString(); }

inline MarkupNodeRef El(const char* name, bool isEmpty = false) {
  MarkupNodeRef e = New<MarkupNode>();
  e->Initialise(Tessel(name), isEmpty);
  return e;
}

inline TextNodeRef Txt(const char* stored) {
  TextNodeRef t = New<TextNode>();
  t->Constructor(Tessel(stored), nullptr);
  return t;
}

// Attaches child under parent and answers child.
template <class T>
Ref<T> Add(const NodeRef& parent, const Ref<T>& child) {
  parent->AppendAsMyChild(child);
  return child;
}

// The stored texts of a node's children (or of a list's entries), joined by ",".
inline std::string Names(const NodeRef& node) {
  std::string out;
  for (const NodeRef& c : node->Children()) {
    if (!out.empty()) out += ",";
    out += S(c->Text);
  }
  return out;
}

}  // namespace nodetest
