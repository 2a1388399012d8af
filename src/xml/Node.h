// Node: the node of every document tree, and the program's plain list of nodes.
// A node holds one text value and a link to its parent, and (a ParentNode: an element, the
// document node, a list) its children; both links are counted references, so a tree lives
// until it is torn down with Dispose.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/runtime/SmallBlocks.h"
#include "platform/bytes/Tessel.h"

class Node;
class ParentNode;
class MarkupNode;
class TextNode;
using NodeRef = Ref<Node>;

// A node is disposed of like a Disposable object but is not one: millions of nodes do
// not each carry a second table pointer for it.
class Node : public RefObject {
 public:
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // A document holds a node per construct, millions of them: nodes come from SmallBlocks.
  static void* operator new(std::size_t size) { return SmallBlocks::Allocate(size); }
  static void operator delete(void* node, std::size_t size) noexcept { SmallBlocks::Free(node, size); }

  // Where a parsed node came from: byte offsets into the text it was read from, its first
  // byte and its end (an element's tags: MarkupNode::SpanTagEnd and SpanCloseStart); -1 when
  // it has none. Once the tree is bound to that text (MarkupNode::BindSource) a node holds the
  // text's number, and an element a digest of its own content, so that an unchanged node can
  // be written back as the bytes it was read from (a text node is compared with those bytes:
  // MarkupNode::TextAsRead).
  class SourceSpan {
   public:
    Integer Start() const noexcept { return start_; }
    Integer End() const noexcept { return end_; }
    // Offsets with 0 <= start <= end; any others leave no span.
    void Set(Integer start, Integer end) noexcept {
      if (start < 0 || end < start) {
        Clear();
        return;
      }
      start_ = start;
      end_ = end;
    }
    void Clear() noexcept {
      start_ = -1;
      end_ = -1;
    }

   private:
    Integer start_ = -1;
    Integer end_ = -1;
  };
  // The number of the text the node is bound to (MarkupNode::BindSource), 0 while it is bound
  // to none. Numbers below 2^29: the word's last bits are three flags.
  static constexpr std::uint32_t kSourceNumbers = 0x1FFFFFFF;
  std::uint32_t SourceNumber() const noexcept { return sourceNumber_; }
  void SetSourceNumber(std::uint32_t number) noexcept { sourceNumber_ = number & kSourceNumbers; }
  // A text node's text was read with the white space around it trimmed (see
  // MarkupNode::TextAsRead).
  Boolean ReadTrimmed() const noexcept { return readTrimmed_; }
  void SetReadTrimmed(Boolean trimmed) noexcept { readTrimmed_ = trimmed; }

 private:
  // First, so that the word and the span fill the room the reference count leaves before the
  // pointers.
  std::uint32_t sourceNumber_ : 29 = 0;
  Boolean readTrimmed_ : 1 = false;
  // A ParentNode, which holds Child.
  Boolean holdsChildren_ : 1 = false;
  friend class ParentNode;

 public:
  // An element written as an empty-element tag (see MarkupNode); false in other nodes. It
  // shares the source number's word, so that an element takes no more room for it.
  Boolean IsEmpty : 1 = false;
  SourceSpan Span;

  // The children in document order (ParentNode::Child), none in a text node. Never holds nil.
  const Array<NodeRef>& Children() const noexcept;
  // The children to change; a text node, which holds none, refuses with TypeMismatchException.
  Array<NodeRef>& ChildrenToChange();
  // The node holds children (a ParentNode), as an element, the document node and a list do.
  Boolean HoldsChildren() const noexcept { return holdsChildren_; }
  // The stored name of an element or the stored text of a text node; nil in a list.
  Tessel Text;
  // The node whose Child array holds this one; nil at the top or when detached.
  NodeRef Parent;

  // The node as the element or text it is, else null: a cast that walks over millions of
  // nodes (a render, a digest) without the cost of dynamic_cast.
  virtual MarkupNode* AsMarkupNode() noexcept { return nullptr; }
  virtual const MarkupNode* AsMarkupNode() const noexcept { return nullptr; }
  virtual const TextNode* AsTextNode() const noexcept { return nullptr; }

  // Tears down every descendant and empties Child; Parent and Text stay.
  virtual void DeleteProgeny();
  virtual Integer UboundChild() const;
  // Appends the subtree in post-order (self last) to list's Child; answers list.
  virtual NodeRef ListAllProgeny(const NodeRef& list);
  // List operation: appends node without touching its Parent.
  virtual void AppendToChildren(const NodeRef& node);
  // True when self has at least one child.
  virtual Boolean IsParent() const;
  // Index of node by identity, scanning from the last child; -1 when absent.
  virtual Integer FindChildPos(const Node* node) const;
  Integer FindChildPos(const NodeRef& node) const { return FindChildPos(node.Get()); }
  // List operation: removes entry index; the removed node keeps its Parent.
  virtual void RemoveChild(Integer index);
  virtual void LeaveParent();
  virtual NodeRef Root();
  // Moves children first..last into wrapper and puts wrapper in their place. The range is
  // checked before anything moves: a range outside the children raises OutOfBounds and
  // leaves every child where it was.
  virtual void WrapChildrenWith(Integer first, Integer last, const NodeRef& wrapper);
  virtual void WrapAllChildrenWith(const NodeRef& wrapper);
  // DeleteProgeny, LeaveParent, then Text := nil.
  virtual void Dispose();
  // The ancestors, nearest first, as a new list.
  virtual NodeRef ListAllParents();
  virtual void MoveChild(Integer from, Integer to, Boolean scattered);
  virtual Integer DepthFromRoot() const;
  // Child(i) := old Child(order(i)).
  virtual void ReOrderChildren(const Array<Integer>& order);
  // Permutes the listed nodes among their places in their trees, and the list with them.
  virtual void ReOrderScatteredChildren(const Array<Integer>& order);
  virtual NodeRef ListAllProgeny();
  // Puts the children in self's place in the parent and drops self.
  virtual void ReplaceWithMyChildren();
  // True when self has grandchildren.
  virtual Boolean HasEmbeddedChildren() const;
  // Inserts node at index (appends past the end) and makes self its Parent. The node
  // is not taken out of an old parent.
  virtual void InsertAsMyChild(Integer index, const NodeRef& node);
  virtual void AppendAsMyChild(const NodeRef& node);
  // Empties Child (the former children keep Parent) and clears Parent.
  virtual void UnReference();
  // 0 when node is self, k when self is node's k-th ancestor, -1 otherwise.
  virtual Integer DepthFromMe(const NodeRef& node) const;
  virtual void ReplaceChild(Integer index, const NodeRef& node);
  // Appends the subtree in document order (self first) to list's Child; answers list.
  virtual NodeRef ListAllProgenyFlat(const NodeRef& list);
  virtual NodeRef ListAllProgenyFlat();
  // Appends list's entries in reverse order, without touching their Parent.
  virtual void AppendScatteredList(const NodeRef& list);
  virtual void InsertToChildren(Integer index, const NodeRef& node);
  virtual NodeRef NextSibling();
  virtual NodeRef PrevSibling();
  // Pre-order number of node in self's subtree (self = 0); -1 when not in it.
  virtual Integer FindInProgeny(const Node* node) const;
  Integer FindInProgeny(const NodeRef& node) const { return FindInProgeny(node.Get()); }
  // Child := a copy of nodes; no Parent changes.
  virtual void CopyArray(const Array<NodeRef>& nodes);

 protected:
  // A node is a text node or a ParentNode.
  Node() = default;
  // Called after a child has been attached to self (its Parent is self).
  virtual void ChildAttached() {}

 private:
  // The depth-first walk shared by the subtree operations: enter runs when the walk
  // steps down into a node, leave when a node below the receiver is finished.
  template <class Enter, class Leave>
  void WalkProgeny(Enter enter, Leave leave);
  // The number of nodes below self; a list is sized with it before it is filled.
  Integer CountProgeny();
};

// A node that holds children: the document node, an element, and the program's plain list
// of nodes (a ParentNode made as it is). A text node holds none, and so takes no room for them.
class ParentNode : public Node {
 public:
  ParentNode() noexcept { holdsChildren_ = true; }
  ~ParentNode() override;

  // The children in document order. Never holds nil.
  Array<NodeRef> Child;
};

// The children of a node that holds none, set before any code runs (no guard on each use).
inline constinit const Array<NodeRef> kNoChildren;

inline const Array<NodeRef>& Node::Children() const noexcept {
  return holdsChildren_ ? static_cast<const ParentNode*>(this)->Child : kNoChildren;
}

inline Array<NodeRef>& Node::ChildrenToChange() {
  if (!holdsChildren_) throw TypeMismatchException("a text node holds no children");
  return static_cast<ParentNode*>(this)->Child;
}
