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

class TextNode : public Node {
 public:
  TextNode() = default;
  const TextNode* AsTextNode() const noexcept override { return this; }

  // The content between the delimiters; for plain text the stored text itself.
  virtual Tessel GetText() const;
  virtual void SetTextAsCData(const Tessel& content);
  virtual void SetTextAsExComment(const Tessel& content);
  virtual Boolean IsExComment() const;
  virtual Boolean IsCData() const;
  // Replaces the stored content, keeping the kind.
  virtual void SetText(const Tessel& content);
  virtual void Copy(const TextNodeRef& source);
  virtual void Constructor();
  // Text := text, Parent := parent; the node is not added to the parent's children.
  virtual void Constructor(const Tessel& text, const Ref<MarkupNode>& parent);
  // No byte outside white space (comments and CDATA never are).
  virtual Boolean IsWhiteSpace() const;
  // Escapes user text for the node's kind and stores it.
  virtual void SetEscapedText(const Tessel& userText);
  // The content with its escaping removed.
  virtual Tessel GetEscapedText() const;
  // The stored text does not begin with "<".
  virtual Boolean IsPlainText() const;
  // White space only, or a comment.
  virtual Boolean IsDTDIgnorable() const;

 private:
  // The stored text, or an empty value when it was never set.
  Tessel Stored() const;
};
