/*
 * Drives a Canvas with synthetic Qt mouse, wheel, drag-and-drop and paint events, and checks which
 * of its handlers run and with what values. CanvasWindow hosts one canvas at (10,10), logs presses
 * and releases, and counts drags. CanvasTest shows a fresh window before each test and closes it
 * afterwards. Tests that depend on timer-driven repeats spin the event loop with Spin or SpinUntil
 * instead of sleeping.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>
#include <QWheelEvent>

#include "GuiTestSupport.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Window.h"

using guitest::Mouse;
using guitest::Spin;

namespace {

class CanvasWindow : public Window {
 public:
  CanvasWindow() : Window(kFrameDocument, 200, 200) {
    canvas = Add(New<Canvas>(), "canvas", 10, 10, 100, 100);
    // Returning takePress decides whether the canvas keeps the press; false means no drag or
    // release follows.
    canvas->onMouseDown = [this](Integer x, Integer y) {
      log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
      return takePress;
    };
    canvas->onMouseDrag = [this](Integer, Integer) { ++drags; };
    canvas->onMouseUp = [this](Integer x, Integer y) {
      log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
  }
  Ref<Canvas> canvas;
  bool takePress = true;
  int drags = 0;
  std::vector<String> log;
};

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = NewWindow<CanvasWindow>();
    w->Show();
    // Events go to the canvas's own widget, so coordinates are canvas-local, as the logged "down
    // 5,6" shows.
    widget = w->canvas->Widget();
  }
  void TearDown() override { w->Close(); }
  Ref<CanvasWindow> w;
  QWidget* widget = nullptr;
};

TEST_F(CanvasTest, DragRepeatsWhileTheButtonIsHeldWithoutMoving) {
  Mouse(widget, QEvent::MouseButtonPress, {5, 6});
  // The repeats come from a timer: however slowly the machine runs, they keep coming.
  EXPECT_TRUE(guitest::SpinUntil([&] { return w->drags >= 3; }));
  const int held = w->drags;
  Mouse(widget, QEvent::MouseMove, {40, 41});
  // A real move adds exactly one drag on top of the repeats counted so far.
  EXPECT_EQ(w->drags, held + 1);
  // The repeated drags report where the pointer was last, as MouseX and MouseY do.
  std::vector<std::pair<Integer, Integer>> at;
  w->canvas->onMouseDrag = [&](Integer x, Integer y) { at.emplace_back(x, y); };
  ASSERT_TRUE(guitest::SpinUntil([&] { return !at.empty(); }));
  EXPECT_EQ(at.back(), std::make_pair(Integer(40), Integer(41)));
  EXPECT_EQ(w->canvas->MouseX(), 40);
  EXPECT_EQ(w->canvas->MouseY(), 41);
  // Puts back the counting handler so the checks after the release use the usual count.
  w->canvas->onMouseDrag = [this](Integer, Integer) { ++w->drags; };
  Mouse(widget, QEvent::MouseButtonRelease, {150, 7});  // released outside the canvas
  EXPECT_EQ(w->log, (std::vector<String>{"down 5,6", "up 150,7"}));
  const int after = w->drags;
  // Once released, no repeats arrive however long the loop spins.
  Spin(60);
  EXPECT_EQ(w->drags, after);
}

TEST_F(CanvasTest, RefusedPressGetsNoDragNorRelease) {
  // With onMouseDown answering false, the canvas drops the rest of the press.
  w->takePress = false;
  Mouse(widget, QEvent::MouseButtonPress, {5, 5});
  // Spinning gives any repeat timer the chance to fire, showing that none was started.
  Spin(50);
  Mouse(widget, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(w->drags, 0);
  EXPECT_EQ(w->log, std::vector<String>{"down 5,5"});
}

TEST_F(CanvasTest, DoubleClickArrivesAsAPressAndContextualClicksAreTold) {
  bool contextual = false;
  w->canvas->onMouseDown = [&](Integer, Integer) {
    w->log.push_back("down");
    contextual = IsContextualClick();
    return true;
  };
  Mouse(widget, QEvent::MouseButtonPress, {5, 5});
  Mouse(widget, QEvent::MouseButtonRelease, {5, 5});
  Mouse(widget, QEvent::MouseButtonDblClick, {5, 5});
  Mouse(widget, QEvent::MouseButtonRelease, {5, 5});
  // The double click reaches onMouseDown as an ordinary press, so the log holds two presses and
  // two releases.
  EXPECT_EQ(w->log, (std::vector<String>{"down", "up 5,5", "down", "up 5,5"}));
  EXPECT_FALSE(contextual);
  // A right-button press, and a left press with Meta held, both make IsContextualClick true inside
  // the handler.
  Mouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  EXPECT_TRUE(contextual);
  Mouse(widget, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
  Mouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::MetaModifier);
  EXPECT_TRUE(contextual);
  Mouse(widget, QEvent::MouseButtonRelease, {5, 5});
}

TEST_F(CanvasTest, WheelCountsRowsTowardsTheEnd) {
  std::vector<Integer> deltas;
  w->canvas->onMouseWheel = [&](Integer, Integer, Integer, Integer dy) {
    deltas.push_back(dy);
    return true;
  };
  auto wheel = [&](int angle) {
    // angleDelta is in eighths of a degree, so 120 is one standard wheel notch.
    QWheelEvent e(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &e);
  };
  wheel(-120);  // one notch towards the user: three rows down
  wheel(120);
  wheel(-40);  // a third of a notch: one row
  // -120 gives 3 rows, 120 gives -3 and -40 gives 1: a row is 40 units, with the sign turned so
  // that positive rows go towards the end.
  EXPECT_EQ(deltas, (std::vector<Integer>{3, -3, 1}));
}

TEST_F(CanvasTest, TextDropsRaiseDropObjectOnceAccepted) {
  std::vector<String> texts;
  w->canvas->onDropObject = [&](const Ref<DragItem>& item, Integer) { texts.push_back(item->Text()); };
  auto drop = [&] {
    QMimeData data;
    data.setText("<p>dropped</p>");
    // A drag-enter precedes each drop, as in a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  drop();
  // Until AcceptTextDrop is called, the canvas takes no text drops, so the handler does not run.
  EXPECT_TRUE(texts.empty());
  w->canvas->AcceptTextDrop();
  drop();
  EXPECT_EQ(texts, std::vector<String>{"<p>dropped</p>"});
}

// A drag started from a press, dropped on another canvas of the program: the drop's handler
// runs once the drag has ended (it may ask a question, which must not run inside the drag),
// and the press that started the drag is over, so the next press is a press again.
TEST_F(CanvasTest, ADragsDropIsDeliveredAfterTheDragAndEndsThePress) {
  Ref<CanvasWindow> other = NewWindow<CanvasWindow>();
  other->Show();
  other->canvas->AcceptTextDrop();
  bool dragging = false;
  std::vector<String> dropped;
  other->canvas->onDropObject = [&](const Ref<DragItem>& item, Integer) {
    EXPECT_FALSE(dragging);
    dropped.push_back(item->Text());
  };
  QWidget* target = other->canvas->Widget();
  // SetDragRunner replaces what Drag runs. Here it sends enter and drop to the other canvas at
  // once, and checks that the drop handler has not yet run when the runner returns.
  DragItem::SetDragRunner([&](DragItem& item) {
    dragging = true;
    std::unique_ptr<QMimeData> data(item.ToMimeData());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(dropped.empty());
    dragging = false;
  });
  int drags = 0;
  w->canvas->onMouseDrag = [&](Integer, Integer) {
    ++drags;
    auto item = New<DragItem>(widget, 0, 0, 10, 10);
    item->SetText("<row/>");
    // Drag returns only after the deferred drop has been handled, so dropped already holds the row
    // here.
    item->Drag();
    EXPECT_EQ(dropped, std::vector<String>{"<row/>"});
  };
  Mouse(widget, QEvent::MouseButtonPress, {5, 5});
  Mouse(widget, QEvent::MouseMove, {150, 5});
  // Cleared at once, because the runner captures this test's locals by reference.
  DragItem::SetDragRunner(nullptr);
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(dropped, std::vector<String>{"<row/>"});
  // The release happened inside the drag: no more drags, and the next press counts.
  Spin(60);
  // A move without a held press raises no drag, so the press ended with the drop.
  Mouse(widget, QEvent::MouseMove, {40, 40});
  EXPECT_EQ(drags, 1);
  w->log.clear();
  Mouse(widget, QEvent::MouseButtonPress, {7, 7});
  Mouse(widget, QEvent::MouseButtonRelease, {7, 7});
  EXPECT_EQ(w->log, (std::vector<String>{"down 7,7", "up 7,7"}));
  other->Close();
}

TEST_F(CanvasTest, PaintAndDrawingOutsidePaintReachThePixels) {
  int paints = 0;
  w->canvas->onPaint = [&](const Ref<Graphics>& g) {
    ++paints;
    g->SetForeColor(RGB(255, 0, 0));
    g->FillRect(0, 0, 10, 10);
  };
  w->canvas->Refresh();
  // grab renders the widget, which runs the pending paint, so onPaint has run once.
  widget->grab();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(w->canvas->Pixels().pixelColor(5, 5), QColor(255, 0, 0));
  // Drawing outside a paint event lands at once and survives later redraws of the screen.
  Ref<Graphics> g = w->canvas->Graphics();
  g->SetForeColor(RGB(0, 0, 255));
  g->FillRect(20, 20, 5, 5);
  EXPECT_EQ(w->canvas->Pixels().pixelColor(22, 22), QColor(0, 0, 255));
  // Grabbing again shows the blue square without calling onPaint again.
  const QImage shown = widget->grab().toImage();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(shown.pixelColor(22, 22), QColor(0, 0, 255));
  // A new paint starts from cleared pixels.
  w->canvas->Refresh();
  widget->grab();
  EXPECT_EQ(paints, 2);
  // Alpha 0 shows that the buffer is cleared to transparent before each paint, which drops the
  // blue square.
  EXPECT_EQ(w->canvas->Pixels().pixelColor(22, 22).alpha(), 0);
}

}  // namespace
