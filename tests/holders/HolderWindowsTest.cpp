// The holder window and the DTD To Holder window: loading, closing, group commands,
// conversion into the Holders folder, and pictures of both.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "GuiTestSupport.h"
#include "HoldersTestSupport.h"
#include "shell/ShellWindows.h"
#include "holders/HolderWindows.h"
#include "holders/DTDToHolder.h"
#include "holders/DTDToHolderWindow.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowList.h"
#include "text/Files.h"
#include "holders/HeldTemplates.h"
#include "validation/HeldDTDParse.h"
#include "validation/ValidationJob.h"

#ifndef ARBOLET_BUILD_DIR
// Screenshots go under this folder's "screenshots" subfolder, which is the current folder when the
// build does not define it.
#define ARBOLET_BUILD_DIR "."
#endif

using namespace holderstest;

namespace {

// Points at the live Converter's temporary folder. While none exists, TestHolders returns null.
TempFolder* gHolders = nullptr;
Ref<FileRef> TestHolders() { return gHolders ? New<FileRef>(gHolders->path) : nullptr; }

// The DTD To Holder window writing into a temporary Holders folder.
struct Converter {
  // The previous folder provider is saved first. gHolders is set before the provider is swapped,
  // so TestHolders already has a folder when the window is fetched.
  Converter() : previous(DTDToHolderWindow::HoldersFolder) {
    gHolders = &holders;
    DTDToHolderWindow::HoldersFolder = TestHolders;
    win = DTDToHolderWindow::Get();
  }
  // It counts down so indexes not yet visited stay valid if closing takes a window out of the
  // list. It then closes the converter and puts back the saved provider.
  ~Converter() {
    for (Integer i = WindowCount() - 1; i >= 0; --i)
      if (auto* h = dynamic_cast<HolderWindow*>(WindowAt(i).Get())) h->Close();
    win->Close();
    DTDToHolderWindow::HoldersFolder = previous;
    gHolders = nullptr;
  }
  TempFolder holders;
  Ref<FileRef> (*previous)();
  Ref<DTDToHolderWindow> win;
};


// It spins the event loop so the widget paints before the grab, and creates the screenshots folder
// if needed.
void Save(QWidget* widget, const char* name) {
  guitest::Spin(80);
  const QPixmap shot = widget->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/" + name));
}

}  // namespace

TEST(HolderWindowTest, LoadsShowsOrClosesUnseen) {
  ScriptedDialogs dialogs;
  HolderWindows::InstallHolderWindows();
  auto missing = NewWindow<HolderWindow>();
  // A missing file fails to load, closes the window without showing it, and raises one kCantRead
  // dialog.
  EXPECT_FALSE(missing->LoadFile(New<FileRef>("/nonexistent/x.ctg")));
  EXPECT_TRUE(missing->IsClosed());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, HolderFile::kCantRead);

  TempFolder tmp;
  auto file = tmp.Item("Tags.ctg");
  WriteBytes(file->NativePath(), ReadBytes(Fixture("two-groups.ctg")));
  ASSERT_TRUE(HolderWindows::OpenHolder(file));
  Ref<HolderWindow> w = HolderWindows::FindHolderWindow(file);
  ASSERT_TRUE(w);
  // The title is the file name without .ctg.
  EXPECT_EQ(w->Title(), "Tags");
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(HolderWindows::FrontHolder().Get(), w.Get());
  // Opening the same file again reuses its window, so one title is listed.
  ASSERT_TRUE(HolderWindows::OpenHolder(file));  // the same file: the same window
  EXPECT_EQ(HolderWindows::OpenHolderTitles().Count(), 1);
  // Through the program's windows host: the front holder, its file, the titles at quit.
  ShellWindowsHost host;
  // The shell host reports the same front holder, file and titles as HolderWindows.
  EXPECT_EQ(host.FrontHolder().Get(), static_cast<Window*>(w.Get()));
  EXPECT_EQ(host.HolderFile(w).Get(), w->File.Get());
  EXPECT_EQ(host.OpenHolderTitles()[0], "Tags");

  // Group commands: Cancel and empty names make nothing; a name makes a group.
  dialogs.Queue(DialogAnswer::Cancel()).Queue(DialogAnswer::Text("")).Queue(DialogAnswer::Text("Forms"));
  w->mNewGroup();
  w->mNewGroup();
  EXPECT_EQ(w->TagHolder->Names.Count(), 3);
  w->mNewGroup();
  EXPECT_EQ(w->TagHolder->CurrentGroupName(), "Forms");
  EXPECT_TRUE(w->pbSave->Enabled());

  // Closing a changed holder: Cancel keeps it; Don't Save closes without writing.
  dialogs.Queue(DialogAnswer::Button(2));
  w->Close();
  EXPECT_FALSE(w->IsClosed());
  dialogs.Queue(DialogAnswer::Button(1));
  w->Close();
  EXPECT_TRUE(w->IsClosed());
  EXPECT_EQ(ReadBytes(file->NativePath()), ReadBytes(Fixture("two-groups.ctg")));
}

// Opening a holder draws the window's group button once, for the group shown, whatever the
// number of its items and groups; the group menu lists every group with that one checked.
TEST(HolderWindowTest, OpeningDrawsTheGroupButtonOnceWhateverTheItems) {
  TempFolder tmp;
  const auto opened = [&](int items) {
    // Each of the groups A, B and C gets items entries, and B is the current group.
    String file = "<arboletctagroot CurrGroup=\"B\">";
    for (const char* group : {"A", "B", "C"})
      for (int i = 0; i < items; ++i)
        file += "<CustTagRoot name=\"" + String(group) + std::to_string(i) + "\" group=\"" + group + "\"><b/></CustTagRoot>";
    auto holder = tmp.Item("Many" + std::to_string(items) + ".ctg");
    WriteBytes(holder->NativePath(), file + "</arboletctagroot>");
    auto w = NewWindow<HolderWindow>();
    std::vector<String> drawn;
    // The wrapper records each group the palette draws while still calling the window's own
    // handler.
    const auto draw = w->TagHolder->GroupLoaded;
    w->TagHolder->GroupLoaded = [&](const String& group) {
      drawn.push_back(group);
      draw(group);
    };
    EXPECT_TRUE(w->LoadFile(holder));
    // Ubound items - 1 means group B shows all of its items. The menu's Ubound 2 means three group
    // rows, with only B checked.
    EXPECT_EQ(w->TagHolder->CurrNames->Ubound(), items - 1);
    const Ref<MenuTree>& menu = w->pmHolderGroups->MenuRoot;
    EXPECT_EQ(menu->UboundItems(), 2);
    for (Integer g = 0; g <= menu->UboundItems(); ++g)
      EXPECT_EQ(menu->Items[static_cast<size_t>(g)]->Checked, menu->Items[static_cast<size_t>(g)]->Text == "B");
    w->TagHolder->ChooseGroup("C");
    w->Close();
    return drawn;
  };
  // With 2 or 300 items, loading draws B once and choosing C draws C once.
  EXPECT_EQ(opened(2), (std::vector<String>{"B", "C"}));
  EXPECT_EQ(opened(300), (std::vector<String>{"B", "C"}));
}

TEST(NewHolderTest, TheNameTypedLosesPathCharactersAndTheSuffix) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b:c", "abc"}, {"a/b:c.ctg", "abc"}, {"Tags.ctg.old", "Tags"},
      {"\\\\:/", ""},   {".ctg", ""},         {"Plain name", "Plain name"},
  };
  for (const auto& [typed, want] : cases) EXPECT_EQ(HolderWindows::NewHolderName(typed), want) << typed;
}

TEST(DTDToHolderWindowTest, ConvertsIntoANewHolderAndOpensIt) {
  ScriptedDialogs dialogs;
  Converter c;
  // Convert stays disabled until a DTD file is chosen, and a folder given as input is not taken.
  EXPECT_FALSE(c.win->pbConvert->Enabled());
  c.win->UseInputFile(New<FileRef>(c.holders.path));  // a folder: ignored
  EXPECT_FALSE(c.win->DTDFile);
  // The count is kept to check that the conversion leaves the default find folders as they were.
  const Integer findFolders = Files::DefaultFindFolders().Count();

  c.win->UseInputFile(New<FileRef>(Fixture("small.dtd")));
  EXPECT_TRUE(c.win->pbConvert->Enabled());
  // taken.ctg makes the first answer collide. The kExists question is answered with button 1, the
  // name is asked again with the proposal "small", and "book.ctg" is accepted.
  WriteBytes(c.holders.path + "/taken.ctg", "");
  dialogs.Queue(DialogAnswer::Text("taken"))
      .Queue(DialogAnswer::Button(1))
      .Queue(DialogAnswer::Text("book.ctg"));
  c.win->pbConvert_Action();
  ValidationJobs::Settle();
  ASSERT_GE(dialogs.requests.size(), 4u);
  EXPECT_EQ(dialogs.requests[0].text, "small");  // the DTD's name without its suffix
  EXPECT_EQ(dialogs.requests[1].message, DTDToHolderWindow::kExists);
  EXPECT_EQ(dialogs.requests[2].text, "small");
  EXPECT_EQ(dialogs.requests.back().message, DTDToHolderWindow::kSuccess);
  EXPECT_EQ(Files::DefaultFindFolders().Count(), findFolders);

  // A typed ".ctg" is kept and the suffix is added again, giving book.ctg.ctg.
  auto made = New<FileRef>(c.holders.path + "/book.ctg.ctg");
  ASSERT_TRUE(made->Exists());
  Ref<HolderWindow> w = HolderWindows::FindHolderWindow(made);
  ASSERT_TRUE(w);
  auto& p = *w->TagHolder;
  EXPECT_EQ(p.CurrentGroupName(), "Default");
  // Ubound 9 means ten items in Default, with "book" first.
  ASSERT_EQ(p.CurrNames->Ubound(), 9);
  EXPECT_EQ(p.CurrNames->Data[0].ToString(), "book");
  EXPECT_EQ(p.GetItem("Default", "note"), "<note/>");

  // Names that would leave the folder are not taken.
  dialogs.requests.clear();
  // A name with "../" is refused, so nothing is written beside the Holders folder.
  dialogs.Queue(DialogAnswer::Text("../escape"));
  c.win->pbConvert_Action();
  ValidationJobs::Settle();
  EXPECT_FALSE(New<FileRef>(c.holders.path + "/../escape.ctg")->Exists());
}

TEST(DTDToHolderWindowTest, ABrokenDTDWritesNothing) {
  ScriptedDialogs dialogs;
  Converter c;
  // The content model mixes | and , in one group, so the parse fails. No holder is written and the
  // last dialog is not kSuccess.
  WriteBytes(c.holders.path + "/bad.dtd", "<!ELEMENT a (b | c, d)>");
  c.win->UseInputFile(New<FileRef>(c.holders.path + "/bad.dtd"));
  dialogs.Queue(DialogAnswer::Text("bad"));
  c.win->pbConvert_Action();
  ValidationJobs::Settle();
  EXPECT_FALSE(New<FileRef>(c.holders.path + "/bad.ctg")->Exists());
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_NE(dialogs.requests.back().message, DTDToHolderWindow::kSuccess);
}

TEST(DTDToHolderWindowTest, TheDTDIsParsedOnAJobThatTheWindowsCloseStops) {
  // While the DTD parses the program goes on; Escape closes the window, which stops the parse:
  // nothing is written, nothing more is asked.
  ScriptedDialogs dialogs;
  Converter c;
  c.win->UseInputFile(New<FileRef>(Fixture("small.dtd")));
  // HeldDTDParse keeps the parse waiting on its job, so the window is still converting when it is
  // closed.
  HeldDTDParse held;
  dialogs.Queue(DialogAnswer::Text("book"));
  c.win->pbConvert_Action();
  held.WaitUntilHeld();
  EXPECT_TRUE(c.win->Converting());
  // Closing stops the held parse once and leaves no pending job. Running what was posted
  // afterwards writes nothing and asks nothing beyond the one name dialog.
  c.win->Close();
  EXPECT_EQ(held.Stopped(), 1);
  EXPECT_FALSE(c.win->Converting());
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  MainThread::RunPosted();
  EXPECT_FALSE(New<FileRef>(c.holders.path + "/book.ctg")->Exists());
  EXPECT_EQ(dialogs.requests.size(), 1u);
}

TEST(DTDToHolderWindowTest, TheTemplateStepEndsAtOnceWhenTheWindowClosesOrControlPeriodIsTyped) {
  // The templates of a long DTD are being made when the person stops: no template is begun after
  // the stop, nothing is written, and the window is free again at once.
  struct Stop {
    const char* how;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  for (const Stop& s : {Stop{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b"},
                        Stop{"Ctrl+.", Qt::Key_Period, Qt::ControlModifier, "."}}) {
    SCOPED_TRACE(s.how);
    ScriptedDialogs dialogs;
    Converter c;
    std::string dtd;
    // 500 elements, each with an ATTLIST, make the template step long enough to be stopped after
    // its first template.
    for (int i = 0; i < 500; ++i)
      dtd += "<!ELEMENT e" + std::to_string(i) + " (e0?)>\n<!ATTLIST e" + std::to_string(i) + " n CDATA #IMPLIED>\n";
    WriteBytes(c.holders.path + "/long.dtd", dtd);
    c.win->UseInputFile(New<FileRef>(c.holders.path + "/long.dtd"));
    c.win->Show();
    HeldTemplates held;
    dialogs.Queue(DialogAnswer::Text("long"));
    c.win->pbConvert_Action();
    // Posted work runs only until the first template has begun.
    MainThread::RunPostedUntil([&] { return held.Begun() > 0; });
    ASSERT_TRUE(c.win->Converting());
    // Either key ends the conversion at once: it stops the step after one template, leaves no job
    // pending, writes no file and asks no further question.
    guitest::Key(c.win->Widget(), s.key, s.text, s.modifiers);
    EXPECT_FALSE(c.win->Converting());
    EXPECT_TRUE(held.Stopped());
    EXPECT_EQ(held.Begun(), 1);
    EXPECT_EQ(ValidationJobs::Pending(), 0u);
    MainThread::RunPosted();
    EXPECT_FALSE(New<FileRef>(c.holders.path + "/long.ctg")->Exists());
    EXPECT_EQ(dialogs.requests.size(), 1u);
  }
}

TEST(ScreenshotTest, HolderPalette) {
  TempFolder tmp;
  auto file = tmp.Item("My Tags.ctg");
  WriteBytes(file->NativePath(), ReadBytes(Fixture("two-groups.ctg")));
  Ref<HolderWindow> w = HolderWindows::MakeNewCustomTagWindow(file);
  ASSERT_TRUE(w);
  auto& p = *w->TagHolder;
  p.ChooseGroup("Default");
  // Four extra items fill the Default group before item 1 is selected and the view redrawn for the
  // picture.
  for (const char* n : {"div", "span", "table row", "link"}) {
    p.CurrNames->Append(Tessel(n));
    p.CurrData->Append(Tessel("<x/>"));
  }
  p.Selected = 1;
  p.UpdateAfterChange();
  w->SetBounds(w->Left(), w->Top(), 170, 240);
  Save(w->Widget(), "holder-palette.png");
  // Changed is cleared so Close asks no question.
  p.Changed = false;
  w->Close();
}

TEST(ScreenshotTest, DTDToHolderWindow) {
  Ref<DTDToHolderWindow> w = DTDToHolderWindow::Get();
  w->UseInputFile(New<FileRef>(Fixture("small.dtd")));
  w->Show();
  Save(w->Widget(), "dtd-to-holder.png");
  // The DTD label text starts with "Name: '" once a DTD file is chosen.
  EXPECT_EQ(w->stDTDFile->Text().substr(0, 7), "Name: '");
  w->Close();
}
