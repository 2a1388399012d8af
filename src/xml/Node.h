// Node: the node of every document tree, and the program's plain list of nodes.
// A node holds its children, one text value and a link to its parent; both links are
// counted references, so a tree lives until it is torn down with Dispose.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/runtime/SmallBlocks.h"
#include "platform/bytes/Tessel.h"

class Node;
class MarkupNode;
class TextNode;
using NodeRef = Ref<Node>;

// A node is disposed of like a Disposable object but is not one: millions of nodes do
// not each carry a second table pointer for it.
class Node : public RefObject {
 public:
  Node() = default;
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // A document holds a node per construct, millions of them: nodes come from SmallBlocks.
  static void* operator new(std::size_t size) { return SmallBlocks::Allocate(size); }
  static void operator delete(void* node, std::size_t size) noexcept { SmallBlocks::Free(node, size); }

  // Where a parsed node came from: byte offsets into the text it was read from (its first
  // byte, the end of its start tag, the start of its end tag, its end; the last three
  // equal for a node without content), and, once the tree is bound to that text
  // (MarkupNode::BindSource), a digest of the node's own content (the text's number is the
  // node's SourceNumber), so that an unchanged node can be written back as the bytes it was
  // read from. Kept in 16 bytes: the start and the end, and the lengths of the start tag
  // (below 2^24) and of the end tag (below 255). A node whose tags are longer has no span
  // (Start -1), and is written anew.
  class SourceSpan {
   public:
    Integer Start() const noexcept { return start_; }
    Integer End() const noexcept { return end_; }
    Integer TagEnd() const noexcept { return Whole() ? end_ : start_ + static_cast<Integer>(lengths_ >> 8); }
    Integer CloseStart() const noexcept { return Whole() ? end_ : end_ - static_cast<Integer>(lengths_ & 0xFF); }
    // The four offsets, in order; any other set leaves no span.
    void Set(Integer start, Integer tagEnd, Integer closeStart, Integer end) noexcept {
      if (tagEnd == end && closeStart == end && start >= 0 && start <= end) {
        start_ = start;
        end_ = end;
        lengths_ = kWhole;
        return;
      }
      const Int64 tagLength = static_cast<Int64>(tagEnd) - start;
      const Int64 closeLength = static_cast<Int64>(end) - closeStart;
      if (start < 0 || tagLength < 0 || tagLength >= (Int64{1} << 24) || closeStart < tagEnd ||
          closeLength < 0 || closeLength >= static_cast<Int64>(kWhole)) {
        Clear();
        return;
      }
      start_ = start;
      end_ = end;
      lengths_ = static_cast<std::uint32_t>(tagLength << 8) | static_cast<std::uint32_t>(closeLength);
    }
    void Clear() noexcept { *this = SourceSpan(); }

    std::uint32_t digest = 0;

   private:
    // The end-tag length that marks a node read as one piece: tagEnd = closeStart = end.
    static constexpr std::uint32_t kWhole = 0xFF;
    bool Whole() const noexcept { return (lengths_ & 0xFF) == kWhole; }
    Integer start_ = -1;
    Integer end_ = -1;
    std::uint32_t lengths_ = kWhole;
  };
  // The number of the text the node is bound to (MarkupNode::BindSource), 0 while it is bound
  // to none. Numbers below 2^31: the word's last bit is IsEmpty's.
  static constexpr std::uint32_t kSourceNumbers = 0x7FFFFFFF;
  std::uint32_t SourceNumber() const noexcept { return sourceNumber_; }
  void SetSourceNumber(std::uint32_t number) noexcept { sourceNumber_ = number & kSourceNumbers; }

 private:
  // First, so that the word and the span fill the room the reference count leaves before the
  // pointers.
  std::uint32_t sourceNumber_ : 31 = 0;

 public:
  // An element written as an empty-element tag (see MarkupNode); false in other nodes. It
  // shares the source number's word, so that an element takes no more room for it.
  Boolean IsEmpty : 1 = false;
  SourceSpan Span;

  // The children in document order. Never holds nil.
  Array<NodeRef> Child;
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
