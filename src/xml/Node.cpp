/*
 * Implements the node tree and list operations: it releases counted links without nesting
 * destructors, deletes a node by its class tag, and walks a subtree depth-first on an explicit
 * stack to count, list, search or tear it down. It also edits a node's children: insert, wrap,
 * move, reorder and replace. Children and Parent are both counted references, so a parent and its
 * child keep each other alive until DeleteProgeny, UnReference or LeaveParent cuts a link.
 * Operations that can drop the last outside reference to the receiver hold it through HoldSelf
 * first, and those that attach a child call ChildAttached afterwards.
 */
#include "xml/Node.h"

#include <iterator>
#include <utility>
#include <vector>

#include "xml/BusyCursorOff.h"
#include "xml/MarkupNode.h"
#include "xml/TextNode.h"
#include "xml/XMLEntities.h"
#include "xml/XMLSourceDocument.h"

namespace {
// References still to release, in arrays that are never empty: a dying node's children
// are taken as its whole array, not one by one.
using PendingLinks = std::vector<Array<NodeRef>>;

// Takes what a dying node still refers to into pending, so that releasing a long chain
// of nodes never nests destructors.
void TakeLinks(Node& node, PendingLinks& pending) {
  // The whole array goes as one pending entry and is then cleared, so the node is left with no
  // children whatever the move left behind.
  if (!node.Children().Empty()) {
    Array<NodeRef>& children = node.ChildrenToChange();
    pending.push_back(std::move(children));
    children.Clear();
  }
  // The parent gets a one-entry array of its own, which keeps every pending entry non-empty.
  if (node.Parent) {
    pending.emplace_back();
    pending.back().Append(std::move(node.Parent));
    node.Parent = nullptr;
  }
}

// Holds self through an operation that may drop the last other reference to it. A node
// that nothing counts (not made by New) is left alone.
NodeRef HoldSelf(Node* self) { return self->RefCount() > 0 ? NodeRef(self) : NodeRef(); }

void RequireNode(const NodeRef& node) {
  if (!node) throw NilObjectException();
}

// Releases what node refers to without nesting destructors.
void ReleaseLinks(Node& node) {
  // With nothing to release, no pending vector is built.
  if (node.Children().Empty() && !node.Parent) return;
  PendingLinks pending;
  TakeLinks(node, pending);
  // Entries are popped from the last array, which is dropped once empty, so back() always has an
  // entry to pop. When r goes at the end of a pass, its links have already been taken. A chain of
  // thousands of nodes is thus freed in this loop rather than one destructor inside another.
  while (!pending.empty()) {
    NodeRef r = pending.back().Pop();
    if (pending.back().Empty()) pending.pop_back();
    // When this is the last reference, empty the node before it goes, so its own
    // destructor has nothing left to release.
    if (r && r->RefCount() == 1) TakeLinks(*r, pending);
  }
}
}  // namespace

Node::~Node() {
  // A ParentNode's destructor has already run ReleaseLinks, and its Child array is destroyed
  // before this body runs, so only a text node is handled here.
  if (!HoldsChildren()) ReleaseLinks(*this);
}

// The children go first, while they are still the node's.
ParentNode::~ParentNode() { ReleaseLinks(*this); }

namespace {
// Casting back to the made class runs that class's destructor and Node's sized operator delete
// with the right size, since ~Node is not virtual.
template <class Made>
void DeleteAs(const Node* node) noexcept {
  delete static_cast<const Made*>(node);
}
// By Node::Class.
constexpr void (*kDeleters[])(const Node*) noexcept = {DeleteAs<TextNode>, DeleteAs<ParentNode>,
                                                       DeleteAs<MarkupNode>, DeleteAs<XMLSourceDocument>,
                                                       DeleteAs<XMLEntities>};
// The table is indexed by the Class value, so its order must follow the enum and it needs exactly
// one entry per class.
static_assert(std::size(kDeleters) == static_cast<std::size_t>(Node::Class::kEntities) + 1);
}  // namespace

void Node::Destroy(const Node* node) noexcept { kDeleters[node->class_](node); }

// An element that gets a child is no longer written as an empty-element tag.
void Node::ChildAttached() {
  // Only a MarkupNode for which IsNormal holds loses its IsEmpty flag; any other node keeps it.
  if (!IsEmpty) return;
  if (const MarkupNode* element = AsMarkupNode(); element && element->IsNormal()) IsEmpty = false;
}

template <class Enter, class Leave>
void Node::WalkProgeny(Enter enter, Leave leave) {
  // Each frame holds a node on the path down and the index of its child being walked. last is the
  // index of cur's child most recently finished, or -1 for none.
  struct Frame {
    Node* node;
    Integer index;
  };
  std::vector<Frame> stack;
  Node* cur = this;
  Integer last = -1;
  for (;;) {
    const Integer u = cur->Children().Ubound();
    // A node with no children, or whose last child is done, is finished: it is left, and its
    // parent resumes after the child just left. The receiver itself is never entered or left; the
    // walk ends when it is finished.
    if (u == -1 || u == last) {
      if (stack.empty()) return;
      Frame top = stack.back();
      stack.pop_back();
      last = top.index;
      leave(cur);
      cur = top.node;
    } else {
      stack.push_back({cur, last + 1});
      // Children() is read afresh at each step, so a leave callback may empty the node it is given
      // without upsetting the walk.
      cur = cur->Children()[last + 1].Get();
      last = -1;
      // If enter returns false, the walk ends at once, with no leave calls for the nodes still on
      // the stack. Example: a receiver with children A (holding C) and B gives enter A, enter C,
      // leave C, leave A, enter B, leave B.
      if (!enter(cur)) return;
    }
  }
}

Integer Node::CountProgeny() {
  Integer count = 0;
  WalkProgeny(
      [&count](Node*) {
        // Counts entered nodes, so the receiver is excluded.
        ++count;
        return true;
      },
      [](Node*) {});
  return count;
}

void Node::DeleteProgeny() {
  WalkProgeny([](Node*) { return true; },
              [](Node* done) {
                if (done->HoldsChildren()) done->ChildrenToChange().Clear();
                done->Parent = nullptr;
              });
  // The receiver is never passed to leave, so its own children are released here, and with them
  // each subtree, now free of cycles.
  if (HoldsChildren()) ChildrenToChange().Clear();
}

Integer Node::UboundChild() const { return Children().Ubound(); }

NodeRef Node::ListAllProgeny(const NodeRef& list) {
  RequireNode(list);
  Node* out = list.Get();
  // A text node given as list raises TypeMismatchException.
  Array<NodeRef>& listed = out->ChildrenToChange();
  // Reserves room for the existing entries, every descendant and self, so the appends never
  // reallocate.
  listed.Reserve(listed.Count() + CountProgeny() + 1);
  WalkProgeny([](Node*) { return true; }, [&listed](Node* done) { listed.Append(NodeRef(done)); });
  // Self comes last, after its descendants in post-order.
  listed.Append(NodeRef(this));
  return list;
}

void Node::AppendToChildren(const NodeRef& node) {
  RequireNode(node);
  ChildrenToChange().Append(node);
}

Boolean Node::IsParent() const { return !Children().Empty(); }

Integer Node::FindChildPos(const Node* node) const {
  if (!node) return -1;
  const NodeRef* v = Children().data();
  // Scanning from the end, a node held twice is found at its higher index.
  for (Integer i = Children().Ubound(); i >= 0; --i)
    if (v[i].Get() == node) return i;
  return -1;
}

void Node::RemoveChild(Integer index) { ChildrenToChange().Remove(index); }

void Node::LeaveParent() {
  if (!Parent) return;
  const NodeRef hold = HoldSelf(this);  // the parent's entry may be the last reference
  const Integer pos = Parent->FindChildPos(this);
  // pos is -1 when the parent's array no longer holds this node (RemoveChild keeps Parent); Parent
  // is cleared all the same.
  if (pos >= 0) Parent->ChildrenToChange().Remove(pos);
  Parent = nullptr;
}

NodeRef Node::Root() {
  Node* node = this;
  while (node->Parent) node = node->Parent.Get();
  return NodeRef(node);
}

void Node::WrapChildrenWith(Integer first, Integer last, const NodeRef& wrapper) {
  RequireNode(wrapper);
  // With first > last nothing moves, and the wrapper is only inserted at first.
  if (first < 0 || (first <= last && last > UboundChild())) throw OutOfBoundsException();
  const NodeRef hold = HoldSelf(this);
  for (Integer i = first; i <= last; ++i) {
    // The child is copied out before removal so that it survives; each removal shifts the next
    // child into index first. Example: children a,b,c,d wrapped 1..2 move b, then c, into w and
    // leave a,w,d.
    NodeRef moved = Children()[first];
    ChildrenToChange().Remove(first);
    wrapper->AppendAsMyChild(moved);
  }
  wrapper->Parent = NodeRef(this);
  // After the tail has been wrapped, first lies past the end, so the wrapper is appended.
  if (first > UboundChild())
    ChildrenToChange().Append(wrapper);
  else
    ChildrenToChange().Insert(first, wrapper);
  ChildAttached();
}

void Node::WrapAllChildrenWith(const NodeRef& wrapper) { WrapChildrenWith(0, UboundChild(), wrapper); }

void Node::Dispose() {
  // The hold keeps self until Text is cleared, since LeaveParent may drop the parent's entry, the
  // last other reference.
  const NodeRef hold = HoldSelf(this);
  DeleteProgeny();
  LeaveParent();
  Text = Tessel();
}

NodeRef Node::ListAllParents() {
  NodeRef list = New<ParentNode>();
  // Ancestors are appended nearest first, up to the root.
  for (Node* p = Parent.Get(); p; p = p->Parent.Get()) list->ChildrenToChange().Append(NodeRef(p));
  return list;
}

void Node::MoveChild(Integer from, Integer to, Boolean scattered) {
  if (from == to) return;
  const Integer u = UboundChild();
  if (from < 0 || from > u || to < 0 || to > u) throw OutOfBoundsException();
  // order(i) names the old index of the child that ends at i. Example: u = 3, from = 3, to = 1
  // gives 0,3,1,2; from = 0, to = 2 gives 1,2,0,3.
  Array<Integer> order = Array<Integer>::WithUbound(u);
  for (Integer i = 0; i <= u; ++i) order[i] = i;
  if (to < from) {
    for (Integer k = to + 1; k <= from; ++k) order[k] = k - 1;
  } else {
    for (Integer k = from; k <= to - 1; ++k) order[k] = k + 1;
  }
  order[to] = from;
  if (scattered)
    ReOrderScatteredChildren(order);
  else
    ReOrderChildren(order);
}

Integer Node::DepthFromRoot() const {
  Integer depth = 0;
  // The count is 0 at the root.
  for (const Node* p = Parent.Get(); p; p = p->Parent.Get()) ++depth;
  return depth;
}

void Node::ReOrderChildren(const Array<Integer>& order) {
  const Integer u = UboundChild();
  for (Integer i = 0; i <= u; ++i) (void)Children()[order[i]];  // fail before anything moves
  // Reading from a copy keeps the writes from overwriting children still to be read.
  Array<NodeRef> copy = Children();
  for (Integer i = 0; i <= u; ++i) ChildrenToChange()[i] = copy[order[i]];
}

void Node::ReOrderScatteredChildren(const Array<Integer>& order) {
  const Integer u = UboundChild();
  // An order of another size changes nothing.
  if (order.Ubound() != u) return;
  const auto count = static_cast<std::size_t>(u + 1);
  std::vector<NodeRef> nodes, parents;
  std::vector<Integer> places;
  nodes.reserve(count);
  parents.reserve(count);
  places.reserve(count);
  // Every place is recorded and checked before anything moves.
  for (Integer i = 0; i <= u; ++i) {
    if (order[i] < 0 || order[i] > u) throw OutOfBoundsException();
    const NodeRef& n = Children()[i];
    nodes.push_back(n);
    parents.push_back(n->Parent);
    // This is the node's place in its own parent's array, found by identity.
    places.push_back(parents.back()->FindChildPos(n));
    if (places.back() < 0) throw OutOfBoundsException();
  }
  // Entry i's recorded parent and place receive node order(i), which also becomes entry i of the
  // list; nodes keeps every node alive while places are overwritten. Example: list x (in P at 2),
  // y (in Q at 0) with order 1,0 puts y at P(2) with Parent P and x at Q(0) with Parent Q, and the
  // list becomes y,x.
  for (Integer i = 0; i <= u; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const NodeRef& n = nodes[static_cast<std::size_t>(order[i])];
    n->Parent = parents[k];
    parents[k]->ChildrenToChange()[places[k]] = n;
    ChildrenToChange()[i] = n;
  }
}

NodeRef Node::ListAllProgeny() { return ListAllProgeny(New<ParentNode>()); }

void Node::ReplaceWithMyChildren() {
  // With no parent, no children, or no entry in the parent, nothing changes.
  if (!Parent) return;
  const Integer u = UboundChild();
  if (u < 0) return;
  NodeRef parent = Parent;
  const Integer pos = parent->FindChildPos(this);
  if (pos < 0) return;
  const NodeRef hold = HoldSelf(this);
  for (Integer i = 0; i <= u; ++i) {
    Children()[i]->Parent = parent;
    // Each insert pushes self one place right, so after u+1 inserts it stands at pos + u + 1.
    // Example: parent a,self,b with children x,y gives a,x,y,self,b, then a,x,y,b.
    parent->InsertToChildren(pos + i, Children()[i]);
  }
  parent->ChildrenToChange().Remove(pos + u + 1);
  Text = Tessel();
  // The hold keeps self alive to the end although the parent's entry is gone.
  UnReference();
  parent->ChildAttached();
}

Boolean Node::HasEmbeddedChildren() const {
  for (const NodeRef& c : Children())
    if (c->IsParent()) return true;
  return false;
}

void Node::InsertAsMyChild(Integer index, const NodeRef& node) {
  // InsertToChildren rejects nil before node->Parent is touched.
  Node::InsertToChildren(index, node);
  node->Parent = NodeRef(this);
  ChildAttached();
}

void Node::AppendAsMyChild(const NodeRef& node) {
  RequireNode(node);
  ChildrenToChange().Append(node);
  node->Parent = NodeRef(this);
  ChildAttached();
}

void Node::UnReference() {
  // Clearing Parent can release the parent's last reference, and the parent's end would release
  // this node with it.
  const NodeRef hold = HoldSelf(this);
  if (HoldsChildren()) ChildrenToChange().Clear();
  Parent = nullptr;
}

Integer Node::DepthFromMe(const NodeRef& node) const {
  RequireNode(node);
  Integer depth = 0;
  // Walks up from node, counting steps. Example: self is node's grandparent, so node is at 0, its
  // parent at 1 and self at 2.
  for (const Node* n = node.Get(); n; n = n->Parent.Get(), ++depth)
    if (n == this) return depth;
  return -1;
}

void Node::ReplaceChild(Integer index, const NodeRef& node) {
  RequireNode(node);
  // An index past the end appends instead.
  if (index > UboundChild()) {
    AppendAsMyChild(node);
    return;
  }
  NodeRef old = Children()[index];
  // The old child's subtree is torn down; old itself lives on in the local until return, then dies
  // unless it is held elsewhere.
  old->DeleteProgeny();
  old->Parent = nullptr;
  ChildrenToChange()[index] = node;
  node->Parent = NodeRef(this);
  ChildAttached();
}

NodeRef Node::ListAllProgenyFlat(const NodeRef& list) {
  RequireNode(list);
  Node* out = list.Get();
  out->ChildrenToChange().Reserve(out->Children().Count() + CountProgeny() + 1);
  // Self comes first, then the descendants in the order they are entered, which is document order.
  out->ChildrenToChange().Append(NodeRef(this));
  WalkProgeny(
      [out](Node* entered) {
        out->ChildrenToChange().Append(NodeRef(entered));
        return true;
      },
      [](Node*) {});
  return list;
}

NodeRef Node::ListAllProgenyFlat() { return ListAllProgenyFlat(New<ParentNode>()); }

void Node::AppendScatteredList(const NodeRef& list) {
  RequireNode(list);
  const Array<NodeRef> entries = list->Children();  // list may be self
  for (Integer i = entries.Ubound(); i >= 0; --i) ChildrenToChange().Append(entries[i]);
}

void Node::InsertToChildren(Integer index, const NodeRef& node) {
  RequireNode(node);
  if (index > UboundChild())
    ChildrenToChange().Append(node);
  else
    ChildrenToChange().Insert(index, node);
}

NodeRef Node::NextSibling() {
  if (!Parent) return nullptr;
  // FindChildPos gives -1 when the node is not found, making pos 0, which the lower bound rejects.
  const Integer pos = Parent->FindChildPos(this) + 1;
  if (pos >= 1 && pos <= Parent->UboundChild()) return Parent->Children()[pos];
  return nullptr;
}

NodeRef Node::PrevSibling() {
  if (!Parent) return nullptr;
  // For the first child pos is -1, and when the node is not found it is -2; both give nil.
  const Integer pos = Parent->FindChildPos(this) - 1;
  if (pos >= 0) return Parent->Children()[pos];
  return nullptr;
}

Integer Node::FindInProgeny(const Node* node) const {
  if (!node) return -1;
  if (node == this) return 0;
  Integer counter = 0;
  Integer found = -1;
  // WalkProgeny is not const, but these callbacks change nothing. counter numbers nodes in
  // pre-order, and the first match stops the walk.
  const_cast<Node*>(this)->WalkProgeny(
      [&](Node* entered) {
        ++counter;
        if (entered != node) return true;
        found = counter;
        return false;
      },
      [](Node*) {});
  return found;
}

void Node::CopyArray(const Array<NodeRef>& nodes) {
  BusyCursorOff busyOff;
  // The whole array is replaced; former children keep their Parent.
  ChildrenToChange() = nodes;
}
