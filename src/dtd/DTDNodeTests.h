// The node tests that the rule checks run once per child or per element: the kind of a node
// and the next child that counts for validation. Nodes of exactly MarkupNode or TextNode
// (all that the parser makes) are told by the address of their type's type_info, which is
// one object per class within the program; anything else (another class, or a type_info
// that is not the one this program holds) goes through dynamic_cast, and an element of a
// derived class is asked through its own virtual DTDNotIgnored, so that the answers are
// those of the node model in every case.
#pragma once

#include <string_view>
#include <typeinfo>

#include "platform/runtime/Ref.h"
#include "platform/bytes/ByteFlags.h"
#include "xml/Node.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace DTDNodeTests {

// Whether object's class is exactly T, as far as the address of its type_info tells (a
// false answer only sends the caller down its general path).
template <class T, class U>
inline bool IsExactly(const U& object) {
  return &typeid(object) == &typeid(T);
}

inline MarkupNode* AsElement(Node* node) {
  if (IsExactly<MarkupNode>(*node)) return static_cast<MarkupNode*>(node);
  if (IsExactly<TextNode>(*node)) return nullptr;
  return dynamic_cast<MarkupNode*>(node);
}

inline bool IsText(Node* node) {
  if (IsExactly<TextNode>(*node)) return true;
  if (IsExactly<MarkupNode>(*node)) return false;
  return dynamic_cast<TextNode*>(node) != nullptr;
}

// Cast<MarkupNode>(node): nil for nil, IllegalCastException for a node of another kind.
inline Ref<MarkupNode> CastElement(const Ref<Node>& node) {
  if (node && IsExactly<MarkupNode>(*node)) return Ref<MarkupNode>(static_cast<MarkupNode*>(node.Get()));
  return Cast<MarkupNode>(node);
}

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
  if (!IsExactly<MarkupNode>(el)) return el.DTDNotIgnored(start);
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
