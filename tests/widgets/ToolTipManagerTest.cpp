// A window's help texts written to the tool bar's status line.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "TipsTestSupport.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"

namespace {

// A control of the program's own: it keeps its manager.
class TipControl : public Control, public UpdatableFont {
 public:
  void UpdateFonts() override {}
  void ClearTip() override { manager = nullptr; }
  void SetTipManager(const Ref<ToolTipManager>& m) override { manager = m; }
  Ref<ToolTipManager> manager;
};

TEST(ToolTipManagerTest, TheLineFollowsThePointer) {
  uitest::TipsLine line;
  Ref<ToolTipManager> tips = New<ToolTipManager>();
  Ref<TipControl> a = New<TipControl>(), b = New<TipControl>(), same = New<TipControl>();
  tips->onOpen = [&] {
    tips->ChangeTip(a, "Saves the document");
    tips->ChangeTip(b, "Validates it");
    tips->ChangeTip(same, "Validates it");
    tips->ChangeTip(nullptr, "nothing");
  };
  tips->Init();
  EXPECT_EQ(a->manager, tips);
  EXPECT_EQ(tips->Objs.size(), 3u);
  tips->Activated = true;

  // Enter a, enter b, leave a: b's text stays; leave b: the line is idle.
  tips->ShowTip(a.Get());
  EXPECT_EQ(line.Text(), "Saves the document");
  tips->ShowTip(b.Get());
  tips->ClearMyTip(a.Get());
  EXPECT_EQ(line.Text(), "Validates it");
  // Two controls with one text: leaving either clears it.
  tips->ClearMyTip(same.Get());
  EXPECT_EQ(line.Text(), "");

  // A new text replaces the line only while it shows the old one; no second entry.
  tips->ShowTip(a.Get());
  tips->ChangeTip(a, "Saves it");
  EXPECT_EQ(line.Text(), "Saves it");
  tips->ChangeTip(b, "Checks it");
  EXPECT_EQ(line.Text(), "Saves it");
  EXPECT_EQ(tips->Objs.size(), 3u);

  // An inactive manager shows nothing; with tips off nothing is written at all.
  tips->ClearHelp();
  tips->Activated = false;
  tips->ShowTip(b.Get());
  EXPECT_EQ(line.Text(), "");
  tips->Activated = true;
  Settings::ToolTipsEnabled = false;
  tips->ShowTip(b.Get());
  EXPECT_EQ(line.Text(), "");
  Settings::ToolTipsEnabled = true;
  Settings::ShowHelpDescs = false;
  tips->ShowTip(b.Get());
  EXPECT_EQ(line.Text(), "");
  Settings::ShowHelpDescs = true;

  // An unregistered control neither shows nor clears.
  line.Set("Validating...");
  Ref<TipControl> stranger = New<TipControl>();
  tips->ShowTip(stranger.Get());
  tips->ClearMyTip(stranger.Get());
  EXPECT_EQ(line.Text(), "Validating...");

  tips->Dispose();
  EXPECT_EQ(line.Text(), "Validating...");  // not one of its texts
  EXPECT_FALSE(a->manager);
  EXPECT_TRUE(tips->Objs.empty());
  tips->Dispose();

  // A manager going away with its window takes its own text off the line.
  tips->Init();
  tips->ShowTip(b.Get());
  ASSERT_EQ(line.Text(), "Validates it");
  tips->Dispose();
  EXPECT_EQ(line.Text(), "");
}

}  // namespace
