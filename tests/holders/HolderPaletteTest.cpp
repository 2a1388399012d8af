// The holder palette: groups, inserting into the front document, presses timed by the
// clock, drops, the find field's selection and the contextual menu's rows.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "HoldersTestSupport.h"
#include "services/DragAndDrop.h"
#include "services/MainDocumentMenu.h"
#include "holders/HolderContextMenu.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "widgets/DocumentContextMenu.h"

using namespace holderstest;

namespace {

// A shown palette loaded from the two-group fixture (current group Tables).
struct Loaded {
  // Shows the window before loading the fixture and expects Load to return an empty error string.
  // It hooks a context menu onto the palette and calls CustomRefresh, so each test starts from a
  // loaded palette with Tables as the current group.
  Loaded() {
    win = NewWindow<PaletteWindow>();
    win->Show();
    EXPECT_EQ(Load(win->palette, New<FileRef>(Fixture("two-groups.ctg"))), "");
    p = win->palette;
    p->AddCMM(menu = New<HolderContextMenu>());
    p->CustomRefresh();
  }
  // Closing the window here keeps a palette window from one test out of the next.
  ~Loaded() { win->Close(); }
  Ref<PaletteWindow> win;
  Ref<HolderPalette> p;
  Ref<HolderContextMenu> menu;
};

// Build is called on each use, so the rows reflect the palette's Selected and Changed values at
// the moment of the call, in menu index order.
std::vector<String> Rows(const Ref<HolderContextMenu>& menu) {
  menu->Build();
  std::vector<String> rows;
  for (Integer i = 0; i < menu->ListCount(); ++i) rows.push_back(menu->List(i));
  return rows;
}

// Ubound is the last index, so the loop runs to it inclusively and yields the group names in
// stored order.
std::vector<String> GroupNames(const HolderPalette& p) {
  std::vector<String> names;
  for (Integer g = 0; g <= p.Names.Ubound(); ++g) names.push_back(p.Names[g]->Name.ToString());
  return names;
}

// The middle of the k-th cell in view.
void Press(HolderPalette& p, Integer k) { p.Event_MouseDown(20, (p.CellTop[k] + p.CellBot[k]) / 2); }

}  // namespace

TEST(HolderGroupsTest, CreateRenameDeleteAndMove) {
  ScriptedDialogs dialogs;
  Loaded h;
  auto& p = *h.p;
  std::vector<String> shown;
  p.GroupLoaded = [&](const String& g) { shown.push_back(g); };

  // An exact-case duplicate raises one kGroupExists dialog and leaves Changed false.
  p.CreateGroup("Tables");  // same name, same case: refused
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, HolderPalette::kGroupExists);
  EXPECT_FALSE(p.Changed);
  // The compare is case-sensitive, so "tables" is a new group. It goes last and becomes current,
  // while NGroupInFile stays at 3 even though four groups now exist.
  p.CreateGroup("tables");  // other case: a second group
  EXPECT_EQ(GroupNames(p), (std::vector<String>{"Default", "Tables", "Empty", "tables"}));
  EXPECT_EQ(p.CurrentGroupName(), "tables");
  EXPECT_TRUE(p.Changed);
  EXPECT_EQ(p.NGroupInFile, 3);
  EXPECT_EQ(shown.back(), "tables");

  // An empty new name is ignored and the group keeps its name.
  p.RenameGroup("");
  EXPECT_EQ(p.CurrentGroupName(), "tables");
  // The rename reaches the last Data entry too, which belongs to the group just made.
  p.RenameGroup("Lists");
  EXPECT_EQ(p.CurrentGroupName(), "Lists");
  EXPECT_EQ(p.Data[p.Data.Ubound()]->Name.ToString(), "Lists");

  // Deleting the current group makes Default current.
  p.ChooseGroup("Tables");
  p.DeleteGroup();
  EXPECT_EQ(GroupNames(p), (std::vector<String>{"Default", "Empty", "Lists"}));
  EXPECT_EQ(p.CurrentGroupName(), "Default");

  // Moving the selected item to another group puts it last there.
  p.Selected = 0;
  // After the move nothing is selected (-2). Default keeps one item (Ubound 0), and GetItem
  // returns "" for a name its group no longer has.
  p.MoveSelToGroupName("Lists");
  EXPECT_EQ(p.Selected, -2);
  EXPECT_EQ(p.CurrNames->Ubound(), 0);
  EXPECT_EQ(p.GetItem("Lists", "para"), "<p>x</p>");
  EXPECT_EQ(p.GetItem("Default", "para"), "");
}

TEST(HolderGroupsTest, ASingleGroupIsNeverDeletedAndAStaleSelectionIsDropped) {
  Loaded h;
  auto& p = *h.p;
  p.ChooseGroup("Tables");
  p.Selected = 1;
  // Tables had an item at index 1 but Empty has none, so the change of group drops the selection.
  p.ChooseGroup("Empty");  // index 1 does not exist in Empty
  EXPECT_EQ(p.Selected, -2);
  // With nothing selected, delete and rename do nothing, which leaves Changed false.
  p.DeleteSelected(true);
  p.RenameSelected();
  EXPECT_FALSE(p.Changed);
  while (p.Names.Ubound() > 0) p.DeleteGroup();
  // A delete on the last remaining group is refused, so one group is left.
  p.DeleteGroup();
  EXPECT_EQ(p.Names.Count(), 1);
}

TEST(HolderInsertTest, WrapsTheSelectionOrInsertsParsedNodes) {
  // before and part are in/out arguments; partAfter is what part holds after the call.
  struct Case {
    const char* source;
    const char* part;
    const char* result;
    const char* before;
    const char* partAfter;
  } cases[] = {
      {"<b>old</b>", "sel", "<b>sel</b>", "<b>", "sel"},
      {"<a><b>x</b></a>", "S", "<a><b>S</b></a>", "<a><b>", "S"},
      {"<br/>", "sel", "<br/>", "", "***"},
      {"<b>old</b>", "", "<b>old</b>", "", "***"},
      {"</b>", "s", "</b>", "", "***"},
  };
  // before starts as "junk" so each case shows that InsertInto overwrites it. For
  // "<a><b>x</b></a>" with "S", the opening tags "<a><b>" go to before and S takes the inner
  // text's place. Sources with no text to replace (<br/>, a lone end tag, or an empty part) come
  // back unchanged, with before "" and part "***".
  for (const Case& c : cases) {
    String before = "junk", part = c.part;
    EXPECT_EQ(HolderPalette::InsertInto(c.source, before, part), c.result) << c.source;
    EXPECT_EQ(before, c.before) << c.source;
    EXPECT_EQ(part, c.partAfter) << c.source;
  }

  Loaded h;
  FakeDocument doc;
  FrontDocument front(&doc);
  doc.selection = "hello";
  h.p->AddGroupAndNameToWindow("Default", "para");
  ASSERT_EQ(doc.setSel.size(), 1u);
  // The selection "hello" is wrapped by the Default group's para item <p>x</p>, giving one setSel
  // record with the result, the opening tag and the wrapped text.
  EXPECT_EQ(doc.setSel[0], "<p>hello</p>|<p>|hello");
  // With source false the item is inserted instead. Of the three calls only Tables/table exists,
  // because the missing name and the lower-case "default" group find nothing, so one insertion is
  // recorded.
  doc.source = false;
  h.p->AddGroupAndNameToWindow("Tables", "table");
  h.p->AddGroupAndNameToWindow("Tables", "missing");
  h.p->AddGroupAndNameToWindow("default", "para");  // group names are exact
  ASSERT_EQ(doc.inserted.size(), 1u);
}

TEST(HolderPaletteMouseTest, QuickSecondPressInsertsOnce) {
  Loaded h;
  auto& p = *h.p;
  FakeDocument doc;
  FrontDocument front(&doc);
  FakeClock clock;
  p.ChooseGroup("Default");
  // Press(p, 1) needs at least two cells in view.
  ASSERT_GE(p.CellTop.Ubound(), 1);

  // The first press only selects cell 1.
  Press(p, 1);
  EXPECT_EQ(p.Selected, 1);
  clock.now += 29;
  // The clock steps 29 ticks, 30 and 60 run from time 0. The press at 29 inserts. The press at 30
  // does not, because timing restarts after an insertion. The press at 60 comes 30 ticks after the
  // one before, and a gap must be under 30 ticks.
  Press(p, 1);  // within 30 ticks: inserts
  EXPECT_EQ(doc.setSel.size(), 1u);
  clock.now += 1;
  Press(p, 1);  // right after an insertion: timed afresh
  EXPECT_EQ(doc.setSel.size(), 1u);
  clock.now += 30;
  Press(p, 1);  // 30 ticks: too slow
  EXPECT_EQ(doc.setSel.size(), 1u);

  // Below the last cell: nothing selected, and quick presses there insert nothing.
  p.Event_MouseDown(20, p.CellBot[p.CellBot.Ubound()] + 20);
  p.Event_MouseDown(20, p.CellBot[p.CellBot.Ubound()] + 20);
  EXPECT_EQ(p.Selected, -2);
  EXPECT_EQ(doc.setSel.size(), 1u);
}

TEST(HolderPaletteMouseTest, DragStartsOnlyAfterFifteenTicksAndCarriesTheSource) {
  Loaded h;
  auto& p = *h.p;
  FakeClock clock;
  std::vector<String> dragged;
  // The runner records the dragged text instead of running a real drag, and it is reset to nullptr
  // at the end.
  DragItem::SetDragRunner([&](DragItem& item) { dragged.push_back(item.Text()); });
  p.ChooseGroup("Tables");
  Press(p, 0);
  // Exactly 15 ticks after the press starts no drag; at 16 ticks the drag starts and carries item
  // 0's data text.
  clock.now += 15;
  p.Event_MouseDrag(20, 20);
  EXPECT_TRUE(dragged.empty());
  clock.now += 1;
  p.Event_MouseDrag(20, 20);
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(dragged[0], p.CurrData->Data[0].ToString());
  // Scrolled out of view: no drag.
  p.SetScrollVal(1);
  p.Event_MouseDrag(20, 20);
  EXPECT_EQ(dragged.size(), 1u);
  DragItem::SetDragRunner(nullptr);
}

TEST(HolderPaletteDropTest, DroppedTextBecomesANamedItem) {
  ScriptedDialogs dialogs;
  Loaded h;
  auto& p = *h.p;
  p.ChooseGroup("Empty");
  auto drop = [&](const String& text) {
    auto item = New<DragItem>();
    item->SetText(text);
    p.Event_DropObject(item, 0);
  };
  // proposal is the name offered in the name dialog, and answer is queued as the reply.
  struct Case {
    String text;
    const char* proposal;  // "" when no name is asked
    const char* answer;
    bool added;
  } cases[] = {
      {"<p>x</p>", "p", "para", true},
      {"<a/><b/>", "New Item", "two", true},
      {"a plain sentence", "a plain sentence", "plain", true},
      {"<?target data?>", "target", "pi", true},
      {"<p>unclosed", "", "", false},
      {"<p>x</p>", "p", "bad<name", false},
  };
  // expected counts the cases added so far and is compared with the item count after each drop.
  // Element text proposes its root's name, two roots propose "New Item", plain text proposes
  // itself, and a processing instruction proposes its target. An unclosed tag gets only
  // kInvalidDrop, and the name "bad<name" is refused after being asked.
  Integer expected = 0;
  for (const Case& c : cases) {
    dialogs.requests.clear();
    // An answer is queued only for cases whose drop asks a name.
    if (*c.answer) dialogs.Queue(DialogAnswer::Text(c.answer));
    drop(c.text);
    if (*c.proposal) {
      ASSERT_FALSE(dialogs.requests.empty()) << c.text;
      EXPECT_EQ(dialogs.requests[0].text, c.proposal) << c.text;
    } else {
      ASSERT_EQ(dialogs.requests.size(), 1u);
      EXPECT_EQ(dialogs.requests[0].message, HolderPalette::kInvalidDrop);
    }
    if (c.added) ++expected;
    EXPECT_EQ((p.CurrNames->Ubound() + 1), expected) << c.text;
  }
  EXPECT_EQ(p.GetItem("Empty", "para"), "<p>x</p>");

  // Large drops ask first; 4096 bytes do not.
  const String big = "<p>" + String(4097 - 7, 'x') + "</p>";
  dialogs.requests.clear();
  dialogs.Queue(DialogAnswer::Button(2));  // No
  drop(big);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_NE(dialogs.requests[0].message.find("(4KB)"), String::npos);
  // A drop from the palette itself adds nothing.
  DragAndDrop::DragFrom = Ref<Control>(h.p.Get());
  drop("<p>x</p>");
  DragAndDrop::DragFrom = nullptr;
  EXPECT_EQ((p.CurrNames->Ubound() + 1), expected);
}

// SelectNamedLine picks the name in which the typed text occurs earliest, and ties go to the lower
// index. "ab" is at position 1 in xab but 0 in abc, so abc (1) is chosen. "b" is at position 1 in
// both abc and ab1, so index 1 wins. The match is case-sensitive, so "AB" finds nothing, and ""
// selects nothing. YScroll follows the selection, or is 0 when there is none.
TEST(HolderPaletteFindTest, SelectsTheEarliestMatch) {
  Loaded h;
  auto& p = *h.p;
  p.ChooseGroup("Empty");
  for (const char* n : {"xab", "abc", "cab", "ab1", "ab2"}) {
    p.CurrNames->Append(Tessel(n));
    p.CurrData->Append(Tessel("<x/>"));
  }
  struct Case {
    const char* typed;
    Integer selected;
  } cases[] = {{"ab", 1}, {"AB", -1}, {"b", 1}, {"1", 3}, {"", -1}};
  for (const Case& c : cases) {
    p.SelectNamedLine(c.typed);
    EXPECT_EQ(p.Selected, c.selected) << c.typed;
    EXPECT_EQ(p.YScroll, c.selected < 0 ? 0 : c.selected) << c.typed;
  }
}

// With no selection and no change, the menu has no rows. A selection adds Rename and Delete plus
// one Move row for each other group. Changed adds a Save block, and Save alone remains once the
// selection is cleared.
TEST(HolderContextMenuTest, RowsFollowSelectionChangesAndGroups) {
  ScriptedDialogs dialogs;
  Loaded h;
  auto& p = *h.p;
  p.ChooseGroup("Tables");
  EXPECT_EQ(Rows(h.menu), std::vector<String>{});
  p.Selected = 0;
  EXPECT_EQ(Rows(h.menu),
            (std::vector<String>{"Rename", "Delete", "-", "Move to group: Default", "Move to group: Empty"}));
  p.Changed = true;
  EXPECT_EQ(Rows(h.menu), (std::vector<String>{"Rename", "Delete", "-", "Save", "-", "Move to group: Default",
                                               "Move to group: Empty"}));
  p.Selected = -2;
  EXPECT_EQ(Rows(h.menu), std::vector<String>{"Save"});

  // Commands: delete asks first; a lower-case prefix moves nothing.
  p.Selected = 0;
  // The "DELETE" command asks kAskDelete first, and the answer No keeps both items.
  dialogs.Queue(DialogAnswer::Button(2));  // No
  h.menu->Event_Action("DELETE");
  EXPECT_EQ((p.CurrNames->Ubound() + 1), 2);
  EXPECT_EQ(dialogs.requests.back().message, HolderPalette::kAskDelete);
  // Move commands must match the row's case, so only the second call moves the item to Empty.
  h.menu->Event_Action("move to group: Empty");
  EXPECT_EQ((p.CurrNames->Ubound() + 1), 2);
  h.menu->Event_Action("Move to group: Empty");
  EXPECT_EQ((p.CurrNames->Ubound() + 1), 1);
  EXPECT_EQ(p.GetItem("Empty", "table").substr(0, 7), "<table>");
}

// The shared document menu is swapped for a fresh one and restored at the end, so the captions
// seen are only those of these two holders. The captions use the file name, which is why the
// fixture is copied as Tags.ctg.
TEST(HolderGroupsTest, EachGroupHasASubmenuInTheDocumentMenu) {
  auto xcmm = New<DocumentContextMenu>();
  Ref<MirrorMenu> previous = MainDocumentMenu::Shared;
  MainDocumentMenu::Shared = xcmm;
  TempFolder tmp;
  auto two = tmp.Item("Tags.ctg");
  WriteBytes(two->NativePath(), ReadBytes(Fixture("two-groups.ctg")));
  auto one = tmp.Item("Solo.ctg");
  WriteBytes(one->NativePath(),
             "<arboletctagroot CurrGroup=\"G\"><CustTagRoot invisible=\"true\" group=\"G\"/>"
             "<CustTagRoot name=\"i\" group=\"G\"><i/></CustTagRoot></arboletctagroot>");
  std::vector<String> captions;
  auto texts = [&] {
    captions.clear();
    for (const Ref<MenuTreeItem>& item : xcmm->Items) captions.push_back(item->Text);
    return captions;
  };
  {
    auto a = NewWindow<PaletteWindow>();
    auto b = NewWindow<PaletteWindow>();
    ASSERT_EQ(Load(a->palette, two), "");
    // Groups made later stand above those made before.
    EXPECT_EQ(texts(),
              (std::vector<String>{"Insert Tags : Empty", "Insert Tags : Tables", "Insert Tags : Default"}));
    ASSERT_EQ(Load(b->palette, one), "");
    // With one group the caption is just "Insert Solo", with no group name.
    EXPECT_EQ(texts()[0], "Insert Solo");  // one group: the holder's name alone
    // Submenu items carry the holder window; a renamed group is named in its caption.
    ASSERT_EQ(a->palette->HierMenus[0]->Items.size(), 2u);
    EXPECT_EQ(a->palette->HierMenus[0]->Items[0]->UserData.Get(), static_cast<RefObject*>(a.Get()));
    a->palette->ChooseGroup("Tables");
    a->palette->RenameGroup("Grids");
    // The rename shows up at once in the parent caption of the second submenu.
    EXPECT_EQ(a->palette->HierMenus[1]->Parent->Text, "Insert Tags : Grids");
    // Deleting the renamed group removes its submenu.
    a->palette->DeleteGroup();
    EXPECT_EQ(texts(), (std::vector<String>{"Insert Solo", "Insert Tags : Empty", "Insert Tags : Default"}));
    // A second group (here New Group) names the group in each of the holder's captions.
    b->palette->CreateGroup("H");
    EXPECT_EQ(texts(), (std::vector<String>{"Insert Solo : H", "Insert Solo : G", "Insert Tags : Empty",
                                            "Insert Tags : Default"}));
    // Closing a holder takes its submenus out.
    a->palette->Dispose();
    b->palette->Dispose();
    EXPECT_TRUE(texts().empty());
    a->Close();
    b->Close();
  }
  MainDocumentMenu::Shared = previous;
}

TEST(HolderCloseTest, TheCloseQuestionAndNoWriteWithoutAnEdit) {
  ScriptedDialogs dialogs;
  TempFolder tmp;
  const String original = ReadBytes(Fixture("two-groups.ctg"));
  struct Case {
    const char* why;
    bool change;
    bool switchGroup;
    Integer button;  // 1 Don't Save, 2 Cancel, 3 Save; 0: no question expected
    bool keepsOpen;
    bool written;
  } cases[] = {
      {"unchanged, same group: nothing written", false, false, 0, false, false},
      {"unchanged, group switched: nothing written", false, true, 0, false, false},
      {"changed, Cancel", true, false, 2, true, false},
      {"changed, Don't Save", true, false, 1, false, false},
      {"changed, Save", true, false, 3, false, true},
  };
  for (const Case& c : cases) {
    // Each case writes a fresh copy, so the written check compares against the fixture's bytes.
    auto file = tmp.Item("close.ctg");
    WriteBytes(file->NativePath(), original);
    auto win = NewWindow<PaletteWindow>();
    auto& p = *win->palette;
    ASSERT_EQ(Load(win->palette, file), "");
    // Switching group alone is not an edit, so no question is asked and nothing is written.
    if (c.switchGroup) p.ChooseGroup("Default");
    if (c.change) p.CreateGroup("Fresh");
    dialogs.requests.clear();
    if (c.button) dialogs.Queue(DialogAnswer::Button(c.button));
    EXPECT_EQ(p.CancelClose(), c.keepsOpen) << c.why;
    EXPECT_EQ(dialogs.requests.size(), c.button ? 1u : 0u) << c.why;
    EXPECT_EQ(ReadBytes(file->NativePath()) != original, c.written) << c.why;
    // Changed is cleared so the final Close asks nothing, since no answer is queued for it.
    p.Changed = false;
    win->Close();
  }
}
