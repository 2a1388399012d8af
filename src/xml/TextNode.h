// TextNode: a text, comment or CDATA node. The stored text (Node::Text) is the source
// form, delimiters included, and its bytes alone tell the kind: "<![CDATA[...]]>" is CDATA,
// "<!--...-->" a comment, anything not starting with "<" plain (escaped) character data.
// A node whose text was never set counts as empty plain text.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Node.h"

class MarkupNode;
class TextNode;
using TextNodeRef = Ref<TextNode>;

class TextNode final : public Node {
 public:
  TextNode() noexcept : Node(Class::kText) {}
  static bool IsClassOf(const Node& node) noexcept { return node.ClassOf() == Class::kText; }

  // The content between the delimiters; for plain text the stored text itself.
  Tessel GetText() const;
  void SetTextAsCData(const Tessel& content);
  void SetTextAsExComment(const Tessel& content);
  Boolean IsExComment() const;
  Boolean IsCData() const;
  // Replaces the stored content, keeping the kind.
  void SetText(const Tessel& content);
  void Copy(const TextNodeRef& source);
  void Constructor();
  // Text := text, Parent := parent; the node is not added to the parent's children.
  void Constructor(const Tessel& text, const Ref<MarkupNode>& parent);
  // No byte outside white space (comments and CDATA never are).
  Boolean IsWhiteSpace() const;
  // Escapes user text for the node's kind and stores it.
  void SetEscapedText(const Tessel& userText);
  // The content with its escaping removed.
  Tessel GetEscapedText() const;
  // The stored text does not begin with "<".
  Boolean IsPlainText() const;
  // White space only, or a comment.
  Boolean IsDTDIgnorable() const;

 private:
  // The stored text, or an empty value when it was never set.
  Tessel Stored() const;
};

inline const TextNode* Node::AsTextNode() const noexcept {
  return TextNode::IsClassOf(*this) ? static_cast<const TextNode*>(this) : nullptr;
}
