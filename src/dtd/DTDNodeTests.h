// The node tests that the rule checks run once per child or per element: the kind of a node
// and the next child that counts for validation.
#pragma once

#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/runtime/Ref.h"
#include "platform/bytes/ByteFlags.h"
#include "xml/Node.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace DTDNodeTests {

// Whether object's class is exactly T, as far as the address of its type_info tells (a
// false answer only sends the caller down its general path). For the rule objects, which
// have virtual functions; a node is told by its class (Node::ClassOf).
template <class T, class U>
inline bool IsExactly(const U& object) {
  static_assert(std::is_polymorphic_v<U>, "the type_info of an object without virtual functions is its static type's");
  return &typeid(object) == &typeid(T);
}

inline MarkupNode* AsElement(Node* node) { return node->AsMarkupNode(); }

inline bool IsText(Node* node) { return node->ClassOf() == Node::Class::kText; }

// Whether a child that is not an element counts for validation: stored text with a byte
// outside white space that does not begin with "<!" (comments and marked sections do not).
inline bool TextCounts(const Tessel& text) {
  if (text.IsNil()) return false;
  const std::string_view v = text.View();
  if (v.empty()) return false;
  if (v[0] == '<') return v.size() < 2 || v[1] != '!';
  for (const char c : v)
    if (!IsXMLWhite(c)) return true;
  return false;
}

// MarkupNode::DTDNotIgnored: the index of the first child from start that counts for
// validation (not a processing instruction, white space or a comment); UboundChild + 1
// when there is none.
inline Integer NextCounting(const MarkupNode& el, Integer start) {
  const Integer last = el.Child.Ubound();
  if (start < 0 && start <= last) (void)el.Child[start];  // OutOfBoundsException, as the node model
  const NodeRef* children = el.Child.data();
  for (Integer i = start; i <= last; ++i) {
    Node* child = children[i].Get();
    const Tessel& text = child->Text;
    if (AsElement(child)) {
      // Not a processing instruction.
      if (text.IsNil() || text.Length() == 0 || text.View()[0] != '?') return i;
    } else if (TextCounts(text)) {
      return i;
    }
  }
  return last + 1;
}

}  // namespace DTDNodeTests
