// Node: the node of every document tree, and the program's plain list of nodes.
// A node holds one text value and a link to its parent, and (a ParentNode: an element, the
// document node, a list) its children; both links are counted references, so a tree lives
// until it is torn down with Dispose.
#pragma once

#include <atomic>
#include <cstdint>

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

// A node is disposed of like a Disposable object but is not one, and is counted like a
// RefObject but is not one either: millions of nodes carry no table pointer. What a node is
// made as (its Class) is kept in a few bits of its own, and every question that depends on
// it (its destruction, a cast to one of its classes) asks them.
class Node {
 public:
  // The classes a node is made as: each subclass that makes nodes has its own.
  enum class Class : std::uint32_t { kText, kList, kElement, kSourceDocument, kEntities };
  Class ClassOf() const noexcept { return static_cast<Class>(class_); }
  // Every node is a Node (see DownCast).
  static bool IsClassOf(const Node&) noexcept { return true; }

  void AddRef() const noexcept { refCount_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const noexcept {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy(this);
  }
  long RefCount() const noexcept { return refCount_.load(std::memory_order_relaxed); }

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // A document holds a node per construct, millions of them: nodes come from SmallBlocks.
  static void* operator new(std::size_t size) { return SmallBlocks::Allocate(size); }
  static void operator delete(void* node, std::size_t size) noexcept { SmallBlocks::Free(node, size); }

  // The number of the text the node is bound to (MarkupNode::BindSource), 0 while it is bound
  // to none: a node bound to a text and holding its own content as read is written back as
  // the bytes it was read from (an element's bytes are noted in it, MarkupNode::Span; a text
  // node's are found where it stands among its neighbours, MarkupNode::TextReadAt). Numbers
  // below 2^27: the word's last bits are the node's class and two flags.
  static constexpr std::uint32_t kSourceNumbers = 0x07FFFFFF;
  std::uint32_t SourceNumber() const noexcept { return sourceNumber_; }
  void SetSourceNumber(std::uint32_t number) noexcept { sourceNumber_ = number & kSourceNumbers; }
  // A text node's text was read with the white space around it trimmed (see
  // MarkupNode::TextReadAt).
  Boolean ReadTrimmed() const noexcept { return readTrimmed_; }
  void SetReadTrimmed(Boolean trimmed) noexcept { readTrimmed_ = trimmed; }

 private:
  // Deletes node as the class it was made as.
  static void Destroy(const Node* node) noexcept;
  mutable std::atomic<std::uint32_t> refCount_{0};
  // Next, so that the word fills the room the reference count leaves before the text.
  std::uint32_t sourceNumber_ : 27 = 0;
  std::uint32_t class_ : 3;
  Boolean readTrimmed_ : 1 = false;

 public:
  // An element written as an empty-element tag (see MarkupNode); false in other nodes. It
  // shares the source number's word, so that an element takes no more room for it.
  Boolean IsEmpty : 1 = false;

  // The children in document order (ParentNode::Child), none in a text node. Never holds nil.
  const Array<NodeRef>& Children() const noexcept;
  // The children to change; a text node, which holds none, refuses with TypeMismatchException.
  Array<NodeRef>& ChildrenToChange();
  // The node holds children (a ParentNode), as an element, the document node and a list do.
  Boolean HoldsChildren() const noexcept { return ClassOf() != Class::kText; }
  // The stored name of an element or the stored text of a text node; nil in a list.
  Tessel Text;
  // The node whose Child array holds this one; nil at the top or when detached.
  NodeRef Parent;

  // The node as the element or text it is, else null: a cast that walks over millions of
  // nodes (a render, a digest) without the cost of dynamic_cast.
  inline MarkupNode* AsMarkupNode() noexcept;
  inline const MarkupNode* AsMarkupNode() const noexcept;
  inline const TextNode* AsTextNode() const noexcept;

  // Tears down every descendant and empties Child; Parent and Text stay.
  void DeleteProgeny();
  Integer UboundChild() const;
  // Appends the subtree in post-order (self last) to list's Child; answers list.
  NodeRef ListAllProgeny(const NodeRef& list);
  // List operation: appends node without touching its Parent.
  void AppendToChildren(const NodeRef& node);
  // True when self has at least one child.
  Boolean IsParent() const;
  // Index of node by identity, scanning from the last child; -1 when absent.
  Integer FindChildPos(const Node* node) const;
  Integer FindChildPos(const NodeRef& node) const { return FindChildPos(node.Get()); }
  // List operation: removes entry index; the removed node keeps its Parent.
  void RemoveChild(Integer index);
  void LeaveParent();
  NodeRef Root();
  // Moves children first..last into wrapper and puts wrapper in their place. The range is
  // checked before anything moves: a range outside the children raises OutOfBounds and
  // leaves every child where it was.
  void WrapChildrenWith(Integer first, Integer last, const NodeRef& wrapper);
  void WrapAllChildrenWith(const NodeRef& wrapper);
  // DeleteProgeny, LeaveParent, then Text := nil.
  void Dispose();
  // The ancestors, nearest first, as a new list.
  NodeRef ListAllParents();
  void MoveChild(Integer from, Integer to, Boolean scattered);
  Integer DepthFromRoot() const;
  // Child(i) := old Child(order(i)).
  void ReOrderChildren(const Array<Integer>& order);
  // Permutes the listed nodes among their places in their trees, and the list with them.
  void ReOrderScatteredChildren(const Array<Integer>& order);
  NodeRef ListAllProgeny();
  // Puts the children in self's place in the parent and drops self.
  void ReplaceWithMyChildren();
  // True when self has grandchildren.
  Boolean HasEmbeddedChildren() const;
  // Inserts node at index (appends past the end) and makes self its Parent. The node
  // is not taken out of an old parent.
  void InsertAsMyChild(Integer index, const NodeRef& node);
  void AppendAsMyChild(const NodeRef& node);
  // Empties Child (the former children keep Parent) and clears Parent.
  void UnReference();
  // 0 when node is self, k when self is node's k-th ancestor, -1 otherwise.
  Integer DepthFromMe(const NodeRef& node) const;
  void ReplaceChild(Integer index, const NodeRef& node);
  // Appends the subtree in document order (self first) to list's Child; answers list.
  NodeRef ListAllProgenyFlat(const NodeRef& list);
  NodeRef ListAllProgenyFlat();
  // Appends list's entries in reverse order, without touching their Parent.
  void AppendScatteredList(const NodeRef& list);
  void InsertToChildren(Integer index, const NodeRef& node);
  NodeRef NextSibling();
  NodeRef PrevSibling();
  // Pre-order number of node in self's subtree (self = 0); -1 when not in it.
  Integer FindInProgeny(const Node* node) const;
  Integer FindInProgeny(const NodeRef& node) const { return FindInProgeny(node.Get()); }
  // Child := a copy of nodes; no Parent changes.
  void CopyArray(const Array<NodeRef>& nodes);

 protected:
  // A node is a text node or a ParentNode.
  explicit Node(Class made) noexcept : class_(static_cast<std::uint32_t>(made)) {}
  // Not virtual: Destroy deletes a node as its class. A ParentNode lets go of its links in
  // its own destructor.
  ~Node();
  // Called after a child has been attached to self (its Parent is self).
  void ChildAttached();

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
  ParentNode() noexcept : Node(Class::kList) {}
  static bool IsClassOf(const Node& node) noexcept { return node.HoldsChildren(); }
  ~ParentNode();

  // The children in document order. Never holds nil.
  Array<NodeRef> Child;

 protected:
  explicit ParentNode(Class made) noexcept : Node(made) {}
};

static_assert(sizeof(Node) == 24 && sizeof(ParentNode) == 32, "a node is three words, a ParentNode four");

// The children of a node that holds none, set before any code runs (no guard on each use).
inline constinit const Array<NodeRef> kNoChildren;

inline const Array<NodeRef>& Node::Children() const noexcept {
  return HoldsChildren() ? static_cast<const ParentNode*>(this)->Child : kNoChildren;
}

inline Array<NodeRef>& Node::ChildrenToChange() {
  if (!HoldsChildren()) throw TypeMismatchException("a text node holds no children");
  return static_cast<ParentNode*>(this)->Child;
}
