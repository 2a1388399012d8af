// Switching a document between its views and undoing across the switches, as a person does:
// the source view shows the file's own bytes while the tree is unedited, and every edit
// (a deletion included, which leaves no trace in the nodes that stay) once it is made; Undo
// comes back to the file's own text, which leaves the document unmodified.
#include "ProgramHarness.h"
#include "platform/desktop/WindowProxy.h"
#include "editor/DocumentWindow.h"
#include "services/Settings.h"
#include "services/ViewerLink.h"
#include "ui/properties/PropertyViewerWindow.h"

namespace program {
namespace {

class ViewSwitchTest : public ProgramTest {
 protected:
  Ref<DocumentWindow> StartOn(const std::string& name, const std::string& bytes) {
    path = DocsDir() / name;
    return TryCast<DocumentWindow>(StartOnDocument(name, bytes));
  }
  // Text with its lines ended by LF, as the file holds them (the field ends lines with CR).
  static std::string Lf(std::string text) {
    for (char& c : text)
      if (c == '\r') c = '\n';
    return text;
  }
  static std::string SourceShown(const Ref<DocumentWindow>& w) { return Lf(w->sourceField->Text()); }
  static void SelectOnly(const Ref<DocumentWindow>& w, const NodeRef& node) {
    for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, false);
    w->treeView->ShowXML(node, true);
    w->treeView->SetSelected(w->treeView->GetRowOfXML(node), true);
  }
  std::filesystem::path path;
};

// A layout no render would make: single quotes, spaces inside tags, an odd indentation.
const char* const kFile =
    "<?xml version='1.0'?>\n<doc  a = 'x' >\n   <p>one</p>\n      <q/>\n <p id='2' >two</p>\n</doc>\n";

TEST_F(ViewSwitchTest, TheSourceViewShowsTheFileUntilAnEditAndUndoComesBackToIt) {
  Ref<DocumentWindow> w = StartOn("layout.xml", kFile);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsXML);
  MarkupNodeRef doc;
  for (const NodeRef& child : w->Doc().Root()->Child)
    if (!child->Text.IsNil() && child->Text.ToString() == "doc") doc = TryCast<MarkupNode>(child);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->UboundChild(), 2);

  // Unedited, with the second paragraph selected: the file's bytes, that paragraph's tag
  // selected.
  SelectOnly(w, doc->Child[2]);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_EQ(SourceShown(w), kFile);
  EXPECT_EQ(w->sourceField->SelText(), "<p id='2' >");
  EXPECT_FALSE(w->Doc().Modified());
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsXML);

  // A deletion: the rest of the nodes are as they were read, yet the source view shows it.
  SelectOnly(w, doc->Child[1]);
  ASSERT_TRUE(Choose("EditClear"));
  ASSERT_EQ(doc->UboundChild(), 1);
  EXPECT_TRUE(w->Doc().Modified());
  ASSERT_TRUE(Choose("ToolsViewMode"));
  const std::string deleted = SourceShown(w);
  EXPECT_EQ(deleted.find("<q/>"), std::string::npos) << deleted;
  EXPECT_NE(deleted.find("<p>one</p>"), std::string::npos) << deleted;
  ASSERT_TRUE(Choose("ToolsViewMode"));

  // Undo parses the first snapshot, the file's own text: unmodified, shown as the file again.
  ASSERT_TRUE(IsEnabled("EditUndo"));
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_FALSE(WindowProxy::IsWindowModified(*w));
  EXPECT_FALSE(IsEnabled("EditUndo"));
  ASSERT_TRUE(Choose("ToolsViewMode"));
  EXPECT_EQ(SourceShown(w), kFile);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(Choose("EditRedo"));
  EXPECT_EQ(w->Doc().Text().find("<q/>"), std::string::npos);
  EXPECT_TRUE(w->Doc().Modified());
}

TEST_F(ViewSwitchTest, ASourceEditIsWhatTheTreeAndTheNextSwitchHold) {
  Ref<DocumentWindow> w = StartOn("edit.xml", kFile);
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  // A character typed and taken back: the text is the file's again, so not modified.
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("one")));
  Type("x");
  EXPECT_TRUE(w->Doc().Modified());
  Key(Qt::Key_Backspace);
  EXPECT_FALSE(w->Doc().Modified());
  Type("n");
  const std::string typed = SourceShown(w);
  ASSERT_NE(typed.find("<p>none</p>"), std::string::npos) << typed;

  // To the tree and back: the typed text, byte for byte, its layout kept.
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsXML);
  EXPECT_EQ(Lf(w->Doc().Text()), typed);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  EXPECT_EQ(SourceShown(w), typed);
  ASSERT_TRUE(Choose("ToolsViewMode"));

  // One Undo takes the whole source edit back to the file's text.
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_EQ(w->Doc().Text(), kFile);
  EXPECT_FALSE(w->Doc().Modified());
  ASSERT_TRUE(Choose("ToolsViewMode"));
  EXPECT_EQ(SourceShown(w), kFile);
}

// After a change in the tree the source view shows the text the change's snapshot holds, its
// selection where the render puts it, without the whole tree written again; once the tree
// changes without a snapshot of it (the undo turned off), the switch writes it anew.
TEST_F(ViewSwitchTest, TheSwitchAfterAChangeShowsItsSnapshotUntilTheTreeChangesWithoutOne) {
  Ref<DocumentWindow> w = StartOn("change.xml", kFile);
  ASSERT_TRUE(w);
  MarkupNodeRef doc = w->Doc().Root()->DocRoot();
  ASSERT_TRUE(doc);
  SelectOnly(w, doc->Child[2]);
  ASSERT_TRUE(Choose("ToolsDuplicate"));
  ASSERT_EQ(doc->UboundChild(), 3);
  const std::string changed = Lf(w->Doc().Text());
  // The selection as the change left it (the paragraph copied), then the copy selected since.
  for (const bool moved : {false, true}) {
    if (moved) SelectOnly(w, doc->Child[3]);
    const std::size_t at = moved ? changed.rfind("<p id") : changed.find("<p id='2' >");
    const Integer renders = w->Doc().WholeRenders();
    ASSERT_TRUE(Choose("ToolsViewMode"));
    EXPECT_EQ(w->Doc().WholeRenders(), renders);
    EXPECT_EQ(SourceShown(w), changed);
    EXPECT_EQ(w->sourceField->SelStart(), static_cast<Integer>(at)) << moved;
    EXPECT_EQ(w->sourceField->SelText(), changed.substr(at, changed.find('>', at) + 1 - at)) << moved;
    ASSERT_TRUE(Choose("ToolsViewMode"));
  }

  Settings::MaxXMLUndos = 0;
  doc = w->Doc().Root()->DocRoot();
  SelectOnly(w, doc->Child[1]);
  ASSERT_TRUE(Choose("EditClear"));
  ASSERT_TRUE(Choose("ToolsViewMode"));
  const std::string cleared = SourceShown(w);
  EXPECT_EQ(cleared.find("<q/>"), std::string::npos) << cleared;
  EXPECT_EQ(Lf(w->Doc().Text()), cleared);
}

// A text set to nothing in the property viewer, and a copy of its paragraph, write nothing;
// after a change of a later node, the source view selects that node's start tag, where the
// tree had it selected.
TEST_F(ViewSwitchTest, TheSourceViewSelectsTheNodeAfterEmptyTexts) {
  Ref<DocumentWindow> w = StartOn("empty.xml", "<doc>\n <p>one</p>\n <p>two</p>\n <r/>\n</doc>\n");
  ASSERT_TRUE(w);
  MarkupNodeRef doc = w->Doc().Root()->DocRoot();
  ASSERT_TRUE(doc);
  std::vector<MarkupNodeRef> elements;
  for (const NodeRef& child : doc->Child)
    if (const MarkupNodeRef e = TryCast<MarkupNode>(child)) elements.push_back(e);
  ASSERT_EQ(elements.size(), 3u);
  const MarkupNodeRef p = elements[0], r = elements[2];
  if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  const NodeRef text = p->Child[0];
  SelectOnly(w, text);
  viewer->efNodeText->SetFocus();
  viewer->efNodeText->SetText("");
  viewer->ClearFocus();
  Pump();
  ASSERT_EQ(text->Text.ToString(), "");
  Activate(w);
  SelectOnly(w, p);
  ASSERT_TRUE(Choose("ToolsDuplicate"));
  SelectOnly(w, r);
  ASSERT_TRUE(Choose("ToolsDuplicate"));
  const std::string changed = Lf(w->Doc().Text());
  const std::size_t at = changed.find("<r/>");
  ASSERT_NE(at, std::string::npos) << changed;
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_EQ(SourceShown(w), changed);
  EXPECT_EQ(w->sourceField->SelStart(), static_cast<Integer>(at)) << changed;
  EXPECT_EQ(w->sourceField->SelText(), "<r/>");
}

// A large file, held packed while it rests unedited after the open: every way back to it
// (the source view, an edit that writes the rest as read, Undo) has the file's bytes. Its own
// state shares its bytes with the kept source, so an undo budget smaller than the file still
// leaves the first change to be undone.
TEST_F(ViewSwitchTest, ALargeFileRestingPackedIsTheFileToEveryViewAndUndo) {
  std::string big = "<?xml version='1.0'?>\n<doc  a = 'x' >\n";
  while (big.size() < (std::size_t{1} << 20) + 4096) big += "   <p>one</p>\n      <q/>\n";
  big += " <p id='2' >two</p>\n</doc>\n";
  Ref<DocumentWindow> w = StartOn("large.xml", big);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsXML);
  w->Doc().SettleHistory();
  ASSERT_TRUE(w->Doc().KeptSourcePacked());

  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_EQ(SourceShown(w), big);
  EXPECT_FALSE(w->Doc().Modified());
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsXML);

  MarkupNodeRef doc = w->Doc().Root()->DocRoot();
  ASSERT_TRUE(doc);
  w->Doc().SetUndoBudget(big.size() / 2);
  SelectOnly(w, doc->Child[doc->UboundChild()]);
  ASSERT_TRUE(Choose("EditClear"));
  const std::string cleared = w->Doc().Text();
  EXPECT_EQ(cleared.find("<p id='2' >"), std::string::npos);
  EXPECT_EQ(cleared.substr(0, 200), big.substr(0, 200));
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_EQ(w->Doc().Text(), big);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  EXPECT_EQ(SourceShown(w), big);
}

}  // namespace
}  // namespace program
