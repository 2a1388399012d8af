// The dispose protocol that breaks the reference cycles of a closing window, and the
// setters that write a property only when it changes.
#include <QApplication>

#include "WindowTestSupport.h"
#include "services/Disposal.h"
#include "services/ControlSetters.h"
#include "services/WindowObjectDisposer.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/EditField.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TabPanel.h"
#include "xml/MarkupNode.h"

namespace apptest {
namespace {

using namespace ControlSetters;
using namespace Disposal;

// gDisposed lists Dispose calls in the order they happen, and gAlive counts living Tracked
// objects. DisposeTest::SetUp clears both for each test.
std::vector<String> gDisposed;
int gAlive = 0;

// An object a window registers with its disposer; it points back at a control of the
// window, so only Dispose lets the two go.
class Tracked : public RefObject, public DisposableObject {
 public:
  // The constructor and destructor keep gAlive in step, so a cycle that keeps objects alive shows
  // up as a count above zero.
  Tracked(String name, Ref<Control> owner) : name_(std::move(name)), owner_(std::move(owner)) { ++gAlive; }
  ~Tracked() override { --gAlive; }
  void Dispose() override {
    gDisposed.push_back(name_);
    // Dropping owner_ breaks the cycle disposer → myObjects → Tracked → disposer, and only then
    // can the reference counts reach zero.
    owner_ = nullptr;
  }

 private:
  String name_;
  Ref<Control> owner_;
};

// A control that is itself disposable. It records "list" so the order relative to the registered
// objects can be checked.
class DisposingList : public ListBox, public DisposableObject {
 public:
  void Dispose() override { gDisposed.push_back("list"); }
};

// Registers two objects with its disposer and releases its controls when it closes.
class ClosingWindow : public Window {
 public:
  ClosingWindow() {
    // The disposer is placed with zero size; the first test then expects it hidden, disabled and
    // at top -60.
    disposer = Add(New<WindowObjectDisposer>(), "disposer", 0, 0, 0, 0);
    Add(New<DisposingList>(), "treeView", 10, 10, 100, 60);
    // Each Tracked object holds the disposer that holds it, which makes the cycle the dispose
    // protocol must break.
    disposer->onAddObjects = [this](Array<Ref<RefObject>>& objects) {
      objects.Append(New<Tracked>("first", disposer));
      objects.Append(New<Tracked>("second", disposer));
    };
  }
  // Returning false lets the close go ahead. When releaseOnClose is set, DisposeWindow runs the
  // protocol first.
  bool Event_CancelClose(bool) override {
    if (releaseOnClose) DisposeWindow(this);
    return false;
  }
  Ref<WindowObjectDisposer> disposer;
  bool releaseOnClose = true;
};

class DisposeTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    gDisposed.clear();
    gAlive = 0;
  }
};

// The expected order is the list control first, then the registered objects in reverse order of
// adding: "second" before "first". myObjects is empty afterwards.
TEST_F(DisposeTest, ClosingReleasesTheControlsLastFirstAndBreaksTheCycles) {
  {
    Ref<ClosingWindow> w = NewWindow<ClosingWindow>();
    EXPECT_EQ(w->disposer->myObjects.Count(), 2);
    EXPECT_FALSE(w->disposer->Visible());
    EXPECT_FALSE(w->disposer->Enabled());
    EXPECT_EQ(w->disposer->Top(), -60);
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(gDisposed, (std::vector<String>{"list", "second", "first"}));
    EXPECT_EQ(w->disposer->myObjects.Count(), 0);
  }
  // Processing events lets the closed window's deferred deletion run before gAlive is checked.
  QApplication::processEvents();
  EXPECT_EQ(gAlive, 0);
}

TEST_F(DisposeTest, WithoutTheProtocolTheObjectsStayAlive) {
  // The counterpart of the test above: it shows the cycle is real.
  Ref<WindowObjectDisposer> keep;
  {
    Ref<ClosingWindow> w = NewWindow<ClosingWindow>();
    w->releaseOnClose = false;
    keep = w->disposer;
    w->Close();
  }
  QApplication::processEvents();
  // Both Tracked objects survive because nothing broke their cycle. Disposing the disposer by hand
  // then frees them at once.
  EXPECT_EQ(gAlive, 2);
  DisposeObject(keep);
  keep = nullptr;
  EXPECT_EQ(gAlive, 0);
}

// A nil object and a control that is not disposable are ignored without throwing. DisposeProperty
// disposes what it is given and returns nil, which is meant to be assigned back. A nil window
// throws.
TEST_F(DisposeTest, OnlyDisposableObjectsAreDisposed) {
  DisposeObject(nullptr);
  DisposeObject(New<PushButton>("OK"));

  Ref<Tracked> held = New<Tracked>("held", nullptr);
  held = DisposeProperty(held);
  EXPECT_FALSE(held);
  EXPECT_EQ(gDisposed, std::vector<String>{"held"});
  EXPECT_FALSE(DisposeProperty(Ref<Tracked>()));

  EXPECT_THROW(DisposeWindow(Ref<Window>()), NilObjectException);
}

// ---- Setters ----------------------------------------------------------------------------------

TEST_F(DisposeTest, SetControlTextWritesOnlyOtherBytes) {
  Ref<Window> w = NewWindow<PlainWindow>("setters");
  Ref<EditField> field = w->Add(New<EditField>(), "efName", 0, 0, 100, 20);
  Ref<StaticText> label = w->Add(New<StaticText>("Name"), "stName", 0, 30, 100, 20);
  Ref<PushButton> button = w->Add(New<PushButton>("OK"), "pbOK", 0, 60, 80, 20);
  int changes = 0;
  field->onTextChange = [&] { ++changes; };

  // Each case gives the text to set and the running count of change events. Repeating the same
  // text adds no event, while "abc" to "ABC" does, so the comparison is case-sensitive. Setting ""
  // also counts.
  const struct {
    const char* text;
    int changesAfter;
  } cases[] = {{"abc", 1}, {"abc", 1}, {"ABC", 2}, {"ABC", 2}, {"", 3}};
  for (const auto& c : cases) {
    SetControlText(field, c.text);
    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(changes, c.changesAfter) << c.text;
  }

  SetControlText(label, "NAME");
  EXPECT_EQ(label->Text(), "NAME");
  // SetControlText leaves a push button's caption untouched.
  SetControlText(button, "Cancel");
  EXPECT_EQ(button->Caption(), "OK");
  EXPECT_THROW(SetControlText(nullptr, "x"), NilObjectException);
}

class GeometryWindow : public PlainWindow {
 public:
  GeometryWindow() : PlainWindow("geometry") {}
  void Event_Moved() override { ++moves; }
  void Event_Resized() override { ++resizes; }
  int moves = 0, resizes = 0;
};

// In the second call only the width differs, so there is one resize event and no move event.
TEST_F(DisposeTest, SetWinSizeWritesEachChangedValueOnly) {
  Ref<GeometryWindow> w = NewWindow<GeometryWindow>();
  SetWinSize(w, 40, 50, 300, 200);
  const int moves = w->moves, resizes = w->resizes;
  SetWinSize(w, 40, 50, 320, 200);
  EXPECT_EQ(w->moves, moves);
  EXPECT_EQ(w->resizes, resizes + 1);
  EXPECT_EQ(w->Width(), 320);
  EXPECT_EQ(w->Height(), 200);
  EXPECT_EQ(w->Left(), 40);

  SetWinTitle(w, "Geometry");
  EXPECT_EQ(w->Title(), "Geometry");
}

// UnParent detaches controls from the group box but leaves the tab-panel page in place. The
// detached field keeps its window coordinate, top 130.
TEST_F(DisposeTest, UnParentKeepsTabPanelPagesOnly) {
  Ref<Window> w = NewWindow<PlainWindow>("containers");
  Ref<TabPanel> tabs = w->Add(New<TabPanel>(), "tpMain", 0, 0, 200, 100);
  tabs->Append("One");
  Ref<GroupBox> group = w->Add(New<GroupBox>("Group"), "gbMain", 0, 110, 200, 80);
  Ref<EditField> onPage = w->Add(New<EditField>(), "efPage", 10, 30, 100, 20);
  Ref<EditField> inGroup = w->Add(New<EditField>(), "efGroup", 10, 130, 100, 20);
  onPage->SetParent(tabs.Get(), 0);
  inGroup->SetParent(group.Get());

  UnParent(w);
  EXPECT_EQ(onPage->Parent(), tabs.Get());
  EXPECT_EQ(onPage->PanelIndex(), 0);
  EXPECT_EQ(inGroup->Parent(), nullptr);
  EXPECT_EQ(inGroup->Top(), 130);
}

}  // namespace
}  // namespace apptest
