#include <gtest/gtest.h>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

struct Counted : RefObject {
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }
  int* alive_;
  int value = 7;
};
struct Derived : Counted {
  using Counted::Counted;
};

TEST(Ref, CountsAndReleases) {
  int alive = 0;
  {
    Ref<Counted> a = New<Counted>(&alive);
    EXPECT_EQ(alive, 1);
    Ref<Counted> b = a;
    EXPECT_EQ(a->RefCount(), 2);
    a = nullptr;
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(b->value, 7);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Ref, NilThrowsNilObjectAndCastsAreChecked) {
  int alive = 0;
  Ref<Counted> nil;
  EXPECT_THROW((void)nil->value, NilObjectException);
  try {
    (void)nil->value;
  } catch (const RuntimeException& e) {
    EXPECT_STREQ(e.KindName(), "NilObject");
  }
  Ref<Counted> base = New<Counted>(&alive);
  Ref<Counted> derived = New<Derived>(&alive);
  EXPECT_TRUE(IsA<Derived>(derived));
  EXPECT_FALSE(IsA<Derived>(base));
  EXPECT_FALSE(IsA<Derived>(nil));
  EXPECT_THROW(Cast<Derived>(base), IllegalCastException);
  EXPECT_TRUE(Cast<Derived>(nil).IsNil());
  EXPECT_TRUE(TryCast<Derived>(base).IsNil());
  EXPECT_FALSE(Cast<Derived>(derived).IsNil());
}

TEST(Array, BoundsAndUbound) {
  Array<int> a;
  EXPECT_EQ(a.Ubound(), -1);
  EXPECT_THROW(a[0], OutOfBoundsException);
  a.Append(1);
  a.Append(3);
  a.Insert(1, 2);
  EXPECT_EQ(a.Ubound(), 2);
  EXPECT_EQ(a[1], 2);
  EXPECT_THROW(a[-1], OutOfBoundsException);
  EXPECT_THROW(a[3], OutOfBoundsException);
  EXPECT_THROW(a.Insert(5, 0), OutOfBoundsException);
  EXPECT_EQ(a.IndexOf(3), 2);
  EXPECT_EQ(a.IndexOf(9), -1);
  a.Remove(0);
  EXPECT_EQ(a[0], 2);
  a.Redim(-1);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_THROW(a.Pop(), OutOfBoundsException);
}

// Elements live exactly as long as the array holds them, through growth from one element
// to past the small-block sizes, copies, moves, inserts, removals and an element appended
// from the array itself while it grows.
TEST(Array, ElementsLiveAsLongAsTheArrayHoldsThem) {
  int alive = 0;
  {
    Array<Ref<Counted>> a;
    for (int i = 0; i < 100; ++i) {
      a.Append(New<Counted>(&alive));
      a[i]->value = i;
    }
    EXPECT_EQ(alive, 100);
    for (int grow = 0; grow < 3; ++grow) a.Append(a[0]);  // a reference into the array
    EXPECT_EQ(a[102]->value, 0);
    EXPECT_EQ(a[0]->RefCount(), 4);

    Array<Ref<Counted>> copy = a;
    EXPECT_TRUE(copy == a);
    EXPECT_EQ(a[5]->RefCount(), 2);
    Array<Ref<Counted>> moved = std::move(copy);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(moved.Count(), 103);

    a.Insert(0, a[99]);
    a.Insert(a.Count(), a[1]);
    EXPECT_EQ(a[0]->value, 99);
    EXPECT_EQ(a[a.Ubound()]->value, 0);
    a.Remove(1);
    EXPECT_EQ(a[1]->value, 1);
    a.EraseIf([](const Ref<Counted>& r) { return r->value % 2 == 1; });
    EXPECT_EQ(a.Count(), 53);  // the evens 2..98 and four 0s, in their order
    EXPECT_EQ(a[0]->value, 2);
    EXPECT_EQ(a[1]->value, 4);
    EXPECT_EQ(a[52]->value, 0);
    a.Redim(1);
    EXPECT_EQ(a.Count(), 2);
    a.Redim(4);
    EXPECT_TRUE(a[4].IsNil());
    moved.Clear();
    EXPECT_EQ(alive, 2);
    a = Array<Ref<Counted>>{a[0]};
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

// An array of handles holds a lone element without a block: every way into and out of that
// state keeps the count, the element and its life right, a nil element included.
TEST(Array, ALoneHandleIsHeldInPlaceThroughEveryChange) {
  int alive = 0;
  {
    using Handles = Array<Ref<Counted>>;
    Handles a;
    EXPECT_EQ(a.begin(), a.end());
    a.Append(New<Counted>(&alive));
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.end() - a.begin(), 1);
    a.Append(a[0]);  // grows from the element held in place, which it copies
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a[0]->RefCount(), 2);
    a.Remove(0);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Pop()->RefCount(), 1);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(alive, 0);

    a.Redim(0);  // one nil element is one element
    EXPECT_EQ(a.Count(), 1);
    EXPECT_TRUE(a[0].IsNil());
    a[0] = New<Counted>(&alive);
    a[0] = nullptr;
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(alive, 0);
    a.Insert(0, New<Counted>(&alive));
    EXPECT_EQ(a.Count(), 2);
    EXPECT_TRUE(a[1].IsNil());
    a.EraseIf([](const Ref<Counted>& r) { return r.IsNil(); });
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(alive, 1);

    Handles b;
    b.Reserve(1);
    b.Append(New<Counted>(&alive));
    b[0]->value = 2;
    a[0]->value = 1;
    a.Swap(b);
    EXPECT_EQ(a[0]->value, 2);
    EXPECT_EQ(b[0]->value, 1);
    Handles c = std::move(a);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(c[0]->value, 2);
    Handles d = c;
    EXPECT_TRUE(d == c);
    EXPECT_EQ(d[0]->RefCount(), 2);
    c = std::move(b);
    EXPECT_EQ(c[0]->value, 1);
    EXPECT_EQ(alive, 2);
    c.EraseIf([](const Ref<Counted>&) { return true; });
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(alive, 1);
    d.Clear();
    EXPECT_EQ(alive, 0);
    d.Append(New<Counted>(&alive));
  }
  EXPECT_EQ(alive, 0);
}

TEST(RuntimeHost, RecordsBeepsMessagesAndCursorSwitches) {
  RecordingHost host;
  Beep();
  MsgBox("hello");
  DisableAutoWaitCursor();
  EnableAutoWaitCursor();
  YieldToBackground();
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages, std::vector<String>{"hello"});
  EXPECT_EQ(host.waitCursorSwitches, (std::vector<bool>{false, true}));
  EXPECT_EQ(host.yields, 1);
}

TEST(RuntimeHost, AYieldInsideWorkThatMustNotBeReenteredIsRefusedAndCounted) {
  RecordingHost host;
  const Integer before = NoNestedLoop::Refused();
  {
    NoNestedLoop outer;
    { NoNestedLoop inner; }
    // A debug build stops there; an optimised one goes on without the yield.
    EXPECT_DEBUG_DEATH(YieldToBackground(), "must not be re-entered");
  }
  EXPECT_FALSE(NoNestedLoop::Refuse());
  YieldToBackground();
  EXPECT_EQ(host.yields, 1);  // the one outside only
#ifdef NDEBUG
  EXPECT_EQ(NoNestedLoop::Refused(), before + 1);
#else
  EXPECT_EQ(NoNestedLoop::Refused(), before);  // refused in the child that stopped
#endif
}

TEST(RuntimeHost, TheTickOfTheLastYieldIsKept) {
  RecordingHost host;
  const Integer before = Ticks();
  YieldToBackground();
  const Integer after = Ticks();
  EXPECT_GE(TicksAtLastYield(), before);
  EXPECT_LE(TicksAtLastYield(), after);
}

TEST(Runtime, TicksAreMonotonic) {
  Integer a = Ticks();
  Integer b = Ticks();
  EXPECT_LE(a, b);
}

}  // namespace
