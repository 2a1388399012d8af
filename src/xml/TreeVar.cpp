/*
 * Keeps a tree in which each node refers to its children through Child and to its parent through
 * Parent, both counted references, so every operation here keeps the two links in agreement and
 * clears both when a node leaves. Traversals run through WalkProgeny, an explicit-stack walk with
 * an enter hook before a descendant's children and a leave hook after them, so deep trees never
 * nest calls. Several methods hold a reference to themselves while they unlink, because the
 * parent's entry or a child's Parent may be the last thing keeping the node alive.
 */
#include "xml/TreeVar.h"

#include <utility>
#include <vector>

#include "xml/BusyCursorOff.h"

namespace {
// References still to release, in arrays that are never empty: a dying node's children
// are taken as its whole array, not one by one.
using PendingLinks = std::vector<Array<TreeVarRef>>;

// Takes what a dying node still refers to into pending, so that releasing a long chain
// of nodes never nests destructors.
void TakeLinks(TreeVar& node, PendingLinks& pending) {
  if (!node.Child.Empty()) {
    pending.push_back(std::move(node.Child));
    node.Child.Clear();
  }
  if (node.Parent) {
    pending.emplace_back();
    pending.back().Append(std::move(node.Parent));
    node.Parent = nullptr;
  }
}

// Holds self through an operation that may drop the last other reference to it. A node
// that nothing counts (not made by New) is left alone.
TreeVarRef HoldSelf(TreeVar* self) { return self->RefCount() > 0 ? TreeVarRef(self) : TreeVarRef(); }

void RequireNode(const TreeVarRef& node) {
  if (!node) throw NilObjectException();
}
}  // namespace

TreeVar::~TreeVar() {
  // A node with neither link has nothing to release; this early return is also what ends the
  // destructor of every node emptied by the loop below.
  if (Child.Empty() && !Parent) return;
  PendingLinks pending;
  TakeLinks(*this, pending);
  while (!pending.empty()) {
    // Arrays are popped from the back and dropped as soon as they are empty, which keeps every
    // array in pending non-empty so back().Pop() always has an entry.
    TreeVarRef r = pending.back().Pop();
    if (pending.back().Empty()) pending.pop_back();
    // When this is the last reference, empty the node before it goes, so its own
    // destructor has nothing left to release.
    if (r && r->RefCount() == 1) TakeLinks(*r, pending);
  }
}

// Visits the descendants of this, not this itself, depth first. enter runs when a node is first
// reached (parent before children), and a false result stops the walk at once; leave runs after
// all of a node's children (children before parent). Each frame holds a node and the index of the
// child being visited, and returning to a frame sets last to that index so the next child is last
// + 1. For this with leaf children A and B the calls are enter A, leave A, enter B, leave B.
template <class Enter, class Leave>
void TreeVar::WalkProgeny(Enter enter, Leave leave) {
  struct Frame {
    TreeVar* node;
    Integer index;
  };
  std::vector<Frame> stack;
  TreeVar* cur = this;
  Integer last = -1;
  for (;;) {
    const Integer u = cur->Child.Ubound();
    // u == -1 means no children and u == last means all of them were visited; either way go back
    // up, or finish when back at this.
    if (u == -1 || u == last) {
      if (stack.empty()) return;
      Frame top = stack.back();
      stack.pop_back();
      last = top.index;
      leave(cur);
      cur = top.node;
    } else {
      stack.push_back({cur, last + 1});
      cur = cur->Child[last + 1].Get();
      last = -1;
      if (!enter(cur)) return;
    }
  }
}

Integer TreeVar::CountProgeny() {
  Integer count = 0;
  WalkProgeny(
      [&count](TreeVar*) {
        ++count;
        return true;
      },
      [](TreeVar*) {});
  return count;
}

// Post-order, so each descendant's children are walked before its Child array is cleared; dropping
// its Parent breaks the link back up. This node keeps its own Parent.
void TreeVar::DeleteProgeny() {
  WalkProgeny([](TreeVar*) { return true; },
              [](TreeVar* done) {
                done->Child.Clear();
                done->Parent = nullptr;
              });
  Child.Clear();
}

Integer TreeVar::UboundChild() const { return Child.Ubound(); }

TreeVarRef TreeVar::ListAllProgeny(const TreeVarRef& list) {
  RequireNode(list);
  TreeVar* out = list.Get();
  out->Child.Reserve(out->Child.Count() + CountProgeny() + 1);
  // Appends in post-order, every node after its children, then this last, behind the list's
  // existing entries. The Parent of each listed node is left as it is.
  WalkProgeny([](TreeVar*) { return true; }, [out](TreeVar* done) { out->Child.Append(TreeVarRef(done)); });
  out->Child.Append(TreeVarRef(this));
  return list;
}

void TreeVar::AppendToChildren(const TreeVarRef& node) {
  RequireNode(node);
  Child.Append(node);
}

Boolean TreeVar::IsParent() const { return !Child.Empty(); }

// Searches from the last child, so with duplicates the highest index is found; returns -1 when
// node is null or absent.
Integer TreeVar::FindChildPos(const TreeVar* node) const {
  if (!node) return -1;
  const TreeVarRef* v = Child.data();
  for (Integer i = Child.Ubound(); i >= 0; --i)
    if (v[i].Get() == node) return i;
  return -1;
}

void TreeVar::RemoveChild(Integer index) { Child.Remove(index); }

void TreeVar::LeaveParent() {
  if (!Parent) return;
  const TreeVarRef hold = HoldSelf(this);  // the parent's entry may be the last reference
  const Integer pos = Parent->FindChildPos(this);
  if (pos >= 0) Parent->Child.Remove(pos);
  Parent = nullptr;
}

TreeVarRef TreeVar::Root() {
  TreeVar* node = this;
  while (node->Parent) node = node->Parent.Get();
  return TreeVarRef(node);
}

void TreeVar::WrapChildrenWith(Integer first, Integer last, const TreeVarRef& wrapper) {
  RequireNode(wrapper);
  // A first greater than last moves nothing and only inserts wrapper at first, appending it when
  // first is past the end. An out-of-range last is rejected only when some child would move.
  if (first < 0 || (first <= last && last > UboundChild())) throw OutOfBoundsException();
  // Each moved child's Parent is repointed to wrapper, which drops a reference to this that may
  // have been the last one.
  const TreeVarRef hold = HoldSelf(this);
  for (Integer i = first; i <= last; ++i) {
    // The index is always first because each removal shifts the rest left. For children A B C D,
    // WrapChildrenWith(1, 2, W) moves B and then C into W and leaves A W D.
    TreeVarRef moved = Child[first];
    Child.Remove(first);
    wrapper->AppendAsMyChild(moved);
  }
  wrapper->Parent = TreeVarRef(this);
  if (first > UboundChild())
    Child.Append(wrapper);
  else
    Child.Insert(first, wrapper);
  ChildAttached();
}

void TreeVar::WrapAllChildrenWith(const TreeVarRef& wrapper) { WrapChildrenWith(0, UboundChild(), wrapper); }

void TreeVar::Dispose() {
  // LeaveParent removes the parent's entry, which may be the last reference to this.
  const TreeVarRef hold = HoldSelf(this);
  DeleteProgeny();
  LeaveParent();
  Text = Tessel();
}

TreeVarRef TreeVar::ListAllParents() {
  // A new unparented node whose Child lists the ancestors, nearest first; their Parent links are
  // untouched.
  TreeVarRef list = New<TreeVar>();
  for (TreeVar* p = Parent.Get(); p; p = p->Parent.Get()) list->Child.Append(TreeVarRef(p));
  return list;
}

void TreeVar::MoveChild(Integer from, Integer to, Boolean scattered) {
  if (from == to) return;
  const Integer u = UboundChild();
  if (from < 0 || from > u || to < 0 || to > u) throw OutOfBoundsException();
  // order[i] names the old index that ends up at i. With children A B C D, from 3 and to 1 give
  // [0, 3, 1, 2], so A D B C; from 0 and to 2 give [1, 2, 0, 3], so B C A D.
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

Integer TreeVar::DepthFromRoot() const {
  Integer depth = 0;
  for (const TreeVar* p = Parent.Get(); p; p = p->Parent.Get()) ++depth;
  return depth;
}

void TreeVar::ReOrderChildren(const Array<Integer>& order) {
  const Integer u = UboundChild();
  for (Integer i = 0; i <= u; ++i) (void)Child[order[i]];  // fail before anything moves
  // Reads from a copy, since order may take a child from a slot that has already been overwritten.
  Array<TreeVarRef> copy = Child;
  for (Integer i = 0; i <= u; ++i) Child[i] = copy[order[i]];
}

// Child here lists nodes that sit in other parents. Position i of each listed node's own parent
// receives the node that order[i] names, with that node's Parent set to match, and the list itself
// is permuted the same way. For [X (P's child 2), Y (Q's child 0)] and order [1, 0], Y becomes P's
// child 2, X becomes Q's child 0, and the list reads Y X. An order of another length does nothing.
void TreeVar::ReOrderScatteredChildren(const Array<Integer>& order) {
  const Integer u = UboundChild();
  if (order.Ubound() != u) return;
  const auto count = static_cast<std::size_t>(u + 1);
  std::vector<TreeVarRef> nodes, parents;
  std::vector<Integer> places;
  nodes.reserve(count);
  parents.reserve(count);
  places.reserve(count);
  // Every place is recorded and checked before anything moves.
  for (Integer i = 0; i <= u; ++i) {
    if (order[i] < 0 || order[i] > u) throw OutOfBoundsException();
    const TreeVarRef& n = Child[i];
    nodes.push_back(n);
    // Saved now because the second loop overwrites Parent, and a later lookup could find a node at
    // its new place.
    parents.push_back(n->Parent);
    places.push_back(parents.back()->FindChildPos(n));
    if (places.back() < 0) throw OutOfBoundsException();
  }
  for (Integer i = 0; i <= u; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const TreeVarRef& n = nodes[static_cast<std::size_t>(order[i])];
    n->Parent = parents[k];
    parents[k]->Child[places[k]] = n;
    Child[i] = n;
  }
}

TreeVarRef TreeVar::ListAllProgeny() { return ListAllProgeny(New<TreeVar>()); }

// Puts the children where this was, in order, and detaches this. Nothing happens without a parent,
// without children, or when the parent does not list this. For a parent [A, S, B] and S's children
// [x, y], inserting at 1 and 2 gives [A, x, y, S, B], and S, now at pos + u + 1 = 3, is removed.
void TreeVar::ReplaceWithMyChildren() {
  if (!Parent) return;
  const Integer u = UboundChild();
  if (u < 0) return;
  TreeVarRef parent = Parent;
  const Integer pos = parent->FindChildPos(this);
  if (pos < 0) return;
  // The parent's entry may be the last reference to this, and it is removed before UnReference
  // runs.
  const TreeVarRef hold = HoldSelf(this);
  for (Integer i = 0; i <= u; ++i) {
    Child[i]->Parent = parent;
    parent->InsertToChildren(pos + i, Child[i]);
  }
  parent->Child.Remove(pos + u + 1);
  Text = Tessel();
  UnReference();
  parent->ChildAttached();
}

Boolean TreeVar::HasEmbeddedChildren() const {
  for (const TreeVarRef& c : Child)
    if (c->IsParent()) return true;
  return false;
}

void TreeVar::InsertAsMyChild(Integer index, const TreeVarRef& node) {
  TreeVar::InsertToChildren(index, node);
  node->Parent = TreeVarRef(this);
  ChildAttached();
}

void TreeVar::AppendAsMyChild(const TreeVarRef& node) {
  RequireNode(node);
  Child.Append(node);
  node->Parent = TreeVarRef(this);
  ChildAttached();
}

void TreeVar::UnReference() {
  // Clearing Child may release children whose Parent was a reference to this.
  const TreeVarRef hold = HoldSelf(this);
  Child.Clear();
  Parent = nullptr;
}

// Steps up from node until this is met: 0 when node is this, 1 for a child, and -1 when this is
// not an ancestor.
Integer TreeVar::DepthFromMe(const TreeVarRef& node) const {
  RequireNode(node);
  Integer depth = 0;
  for (const TreeVar* n = node.Get(); n; n = n->Parent.Get(), ++depth)
    if (n == this) return depth;
  return -1;
}

void TreeVar::ReplaceChild(Integer index, const TreeVarRef& node) {
  RequireNode(node);
  // An index past the end appends; otherwise the old child's descendants are deleted and its
  // Parent is cleared.
  if (index > UboundChild()) {
    AppendAsMyChild(node);
    return;
  }
  TreeVarRef old = Child[index];
  old->DeleteProgeny();
  old->Parent = nullptr;
  Child[index] = node;
  node->Parent = TreeVarRef(this);
  ChildAttached();
}

TreeVarRef TreeVar::ListAllProgenyFlat(const TreeVarRef& list) {
  RequireNode(list);
  TreeVar* out = list.Get();
  out->Child.Reserve(out->Child.Count() + CountProgeny() + 1);
  // Pre-order: this first, then each node before its children, all behind the list's existing
  // entries.
  out->Child.Append(TreeVarRef(this));
  WalkProgeny(
      [out](TreeVar* entered) {
        out->Child.Append(TreeVarRef(entered));
        return true;
      },
      [](TreeVar*) {});
  return list;
}

TreeVarRef TreeVar::ListAllProgenyFlat() { return ListAllProgenyFlat(New<TreeVar>()); }

void TreeVar::AppendScatteredList(const TreeVarRef& list) {
  RequireNode(list);
  const Array<TreeVarRef> entries = list->Child;  // list may be self
  // Appends in reverse order, so [a, b, c] adds c, b, a; Parent links are not changed.
  for (Integer i = entries.Ubound(); i >= 0; --i) Child.Append(entries[i]);
}

void TreeVar::InsertToChildren(Integer index, const TreeVarRef& node) {
  RequireNode(node);
  if (index > UboundChild())
    Child.Append(node);
  else
    Child.Insert(index, node);
}

TreeVarRef TreeVar::NextSibling() {
  if (!Parent) return nullptr;
  // A node that is not found gives -1 + 1 = 0, which the pos >= 1 test turns into null, as it does
  // for a node past the last child.
  const Integer pos = Parent->FindChildPos(this) + 1;
  if (pos >= 1 && pos <= Parent->UboundChild()) return Parent->Child[pos];
  return nullptr;
}

TreeVarRef TreeVar::PrevSibling() {
  if (!Parent) return nullptr;
  // A node that is not found gives -2 and the first child gives -1; both return null.
  const Integer pos = Parent->FindChildPos(this) - 1;
  if (pos >= 0) return Parent->Child[pos];
  return nullptr;
}

// Returns 0 for this; otherwise the 1-based pre-order position of node among the descendants,
// stopping the walk where it is found; -1 when absent. With children A (which has child B) and D,
// D is 3.
Integer TreeVar::FindInProgeny(const TreeVar* node) const {
  if (!node) return -1;
  if (node == this) return 0;
  Integer counter = 0;
  Integer found = -1;
  const_cast<TreeVar*>(this)->WalkProgeny(
      [&](TreeVar* entered) {
        ++counter;
        if (entered != node) return true;
        found = counter;
        return false;
      },
      [](TreeVar*) {});
  return found;
}

void TreeVar::CopyArray(const Array<TreeVarRef>& nodes) {
  BusyCursorOff busyOff;
  // Child takes the given entries; their Parent links are not changed.
  Child = nodes;
}
