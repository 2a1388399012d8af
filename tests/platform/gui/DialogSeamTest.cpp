/*
 * Tests the dialog seam. MsgBox, MessageDialog::ShowModal, the file and folder pickers and
 * SelectColor build a DialogRequest, hand it to the current DialogHost, and turn its DialogAnswer
 * into their result. ScriptedDialogs installs a host for its scope that records requests and hands
 * out queued answers; when a nested one goes out of scope, the outer one is current again.
 * FileTypeFilters fills the file type registry with a fixed set of types to check filter strings
 * and path matching.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QTimer>
#include <stop_token>

#include "GuiTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileTypes.h"
#include "platform/gui/LayerServices.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

using Kind = DialogRequest::Kind;

TEST(DialogSeam, MsgBoxCodesBecomeCaptionsAndAnswersBecomeCodes) {
  // Each buttons code adds a button set (0 to 5), an icon (16 to 64) and a default choice (256,
  // 512). For example, 3+32+512 gives Yes/No/Cancel, a question icon and default 3. Pressing No
  // answers 7, Yes answers 6 and Ignore answers 5.
  struct Case {
    Integer buttons;
    std::vector<String> captions;
    Integer defaultButton, cancelButton, icon;
    Integer press;   // 1-based button the user pushes; 0: dismissed
    Integer answer;  // what MsgBox answers
  } cases[] = {
      {0, {"OK"}, 1, 1, DialogRequest::kNoIcon, 1, 1},
      {1 + 48, {"OK", "Cancel"}, 1, 2, DialogRequest::kCaution, 2, 2},
      {3 + 32 + 512, {"Yes", "No", "Cancel"}, 3, 3, DialogRequest::kQuestion, 2, 7},
      {4 + 16 + 256, {"Yes", "No"}, 2, 0, DialogRequest::kStop, 1, 6},
      {2 + 64, {"Abort", "Retry", "Ignore"}, 1, 0, DialogRequest::kNote, 3, 5},
      {5, {"Retry", "Cancel"}, 1, 2, DialogRequest::kNoIcon, 0, 2},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    // A press of 0 queues a cancel, which MsgBox answers with the cancel button's code: 2 for
    // Retry/Cancel.
    dialogs.Queue(c.press ? DialogAnswer::Button(c.press) : DialogAnswer::Cancel());
    EXPECT_EQ(MsgBox("Go on?", c.buttons, "Title"), c.answer) << c.buttons;
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const DialogRequest& r = dialogs.requests[0];
    EXPECT_EQ(r.kind, Kind::Question);
    EXPECT_EQ(r.message, "Go on?");
    EXPECT_EQ(r.title, "Title");
    EXPECT_EQ(r.buttons, c.captions) << c.buttons;
    EXPECT_EQ(r.defaultButton, c.defaultButton) << c.buttons;
    EXPECT_EQ(r.cancelButton, c.cancelButton) << c.buttons;
    EXPECT_EQ(r.icon, c.icon) << c.buttons;
  }
}

TEST(DialogSeam, AJobsQuestionDropsItsFirstKeysAndClosesWhenItsJobStops) {
  // Qt's own question, up in its modal loop: Return typed in its first moments (keys meant for
  // the window the person typed in) is dropped, and the job's stop closes it unanswered; Return
  // typed once the person could see it answers it.
  guitest::App();
  guitest::JobQuestionClock clock;
  QtDialogHost qt;
  DialogHost* const previous = InstallDialogHost(&qt);
  DialogRequest r;
  r.kind = Kind::Question;
  r.message = "Find the DTD yourself?";
  r.buttons = {"Yes", "No"};
  r.defaultButton = 1;
  for (const auto& c : guitest::kEarlyKeyCases) {
    SCOPED_TRACE(c.name);
    // The clock reads 100 while the box opens and the case's typedAt when Return is sent, so the
    // gap decides whether the key counts.
    clock.now = 100;
    std::stop_source stop;
    QString title;
    bool upAfterKey = false;
    // The zero-delay timer fires inside the dialog's modal loop, where the active modal widget is
    // the question box.
    QTimer::singleShot(0, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        title = box->windowTitle();
        clock.now = c.typedAt;
        guitest::Key(box, Qt::Key_Return);
        upAfterKey = box->isVisible();
      }
      // Stopping the job closes a box that the key left up, so Present returns unanswered.
      stop.request_stop();
    });
    DialogAnswer answer;
    {
      // JobQuestions ties questions to the stop token and names them after the document, which
      // becomes the box's title.
      const JobQuestions questions(stop.get_token(), "doc.xml");
      answer = CurrentDialogHost().Present(r);
    }
    EXPECT_EQ(title, "doc.xml");
    // A dropped key leaves the box up and the answer cancelled with button 0; a counted Return
    // picks the default, button 1.
    EXPECT_EQ(upAfterKey, !c.answers);
    EXPECT_EQ(answer.cancelled, !c.answers);
    EXPECT_EQ(answer.button, c.answers ? 1 : 0);
  }
  InstallDialogHost(previous);
}

TEST(DialogSeam, MessageDialogPutsActionRightAndAnswersTheButtonObject) {
  ScriptedDialogs dialogs;
  Ref<MessageDialog> d = New<MessageDialog>();
  d->Message = "Save changes?";
  d->Explanation = "Your changes will be lost.";
  d->ActionButton->Caption = "Save";
  d->CancelButton->Visible = true;
  d->AlternateActionButton->Visible = true;

  // Button 1 is the leftmost caption, Don't Save, which is the alternate action; the second
  // ShowModal is dismissed.
  dialogs.Queue(DialogAnswer::Button(1)).Queue(DialogAnswer::Cancel());
  EXPECT_EQ(d->ShowModal(), d->AlternateActionButton);
  const DialogRequest& r = dialogs.requests[0];
  // The action goes rightmost as default (3); Cancel sits in the middle as the cancel button (2).
  EXPECT_EQ(r.buttons, (std::vector<String>{"Don't Save", "Cancel", "Save"}));
  EXPECT_EQ(r.defaultButton, 3);
  EXPECT_EQ(r.cancelButton, 2);
  EXPECT_EQ(r.explanation, "Your changes will be lost.");
  // Dismissed otherwise: the cancel button.
  EXPECT_EQ(d->ShowModal(), d->CancelButton);
  // With no cancel button shown, a dismissed dialog answers nil.
  d->CancelButton->Visible = false;
  // Only two answers were queued, so this third dialog finds none and is counted in unanswered.
  EXPECT_FALSE(d->ShowModal());
  EXPECT_EQ(dialogs.unanswered, 1);
}

TEST(DialogSeam, FileAndFolderDialogsAnswerItemsOrNil) {
  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::Path("/tmp/a doc.xml"))
      .Queue(DialogAnswer::Cancel())
      .Queue(DialogAnswer::Path("/tmp/Untitled.xml"))
      .Queue(DialogAnswer::Path("/tmp"));

  Ref<FileRef> f = GetOpenFileRef("Arbolet Document");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->NativePath(), "/tmp/a doc.xml");
  EXPECT_FALSE(GetOpenFileRef("any"));
  EXPECT_EQ(GetSaveFileRef("Arbolet Document", "Untitled.xml")->Name(), "Untitled.xml");
  EXPECT_EQ(SelectFolder("Choose a folder")->NativePath(), "/tmp");

  ASSERT_EQ(dialogs.requests.size(), 4u);
  EXPECT_EQ(dialogs.requests[0].kind, Kind::OpenFile);
  EXPECT_EQ(dialogs.requests[0].fileTypes, "Arbolet Document");
  EXPECT_EQ(dialogs.requests[1].fileTypes, "any");
  EXPECT_EQ(dialogs.requests[2].kind, Kind::SaveFile);
  EXPECT_EQ(dialogs.requests[2].text, "Untitled.xml");
  EXPECT_EQ(dialogs.requests[3].kind, Kind::SelectFolder);
  EXPECT_EQ(dialogs.requests[3].message, "Choose a folder");
}

// A file dialog that is told no place starts in the folder of the last file a dialog
// answered, else in the home folder: never in the working folder, which a launcher may
// leave at "/".
TEST(DialogSeam, FileDialogsStartAtHomeBeforeAnyFileWasChosen) {
  namespace fs = std::filesystem;
  // HOME points at a temporary folder, the working folder is "/", and LastDialogFolder is cleared,
  // so a start at home can come only from HOME.
  const fs::path home = fs::path(::testing::TempDir()) / "dialog-home";
  fs::create_directories(home / "docs");
  const char* oldHome = std::getenv("HOME");
  // oldHome records whether HOME was set, so the end of the test can unset it again instead of
  // leaving it empty.
  const std::string savedHome = oldHome ? oldHome : "";
  const fs::path savedCwd = fs::current_path();
  ::setenv("HOME", home.c_str(), 1);
  fs::current_path("/");
  const Ref<FileRef> savedLast = LastDialogFolder();
  LastDialogFolder() = nullptr;

  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::Cancel()).Queue(DialogAnswer::Cancel());
  EXPECT_FALSE(GetOpenFileRef("any"));
  EXPECT_FALSE(GetSaveFileRef("any", "untitled.xml"));
  // Once a file was chosen, its folder serves.
  dialogs.Queue(DialogAnswer::Path((home / "docs" / "a.xml").string())).Queue(DialogAnswer::Cancel());
  EXPECT_TRUE(GetOpenFileRef("any"));
  EXPECT_FALSE(GetSaveFileRef("any", "untitled.xml"));

  ASSERT_EQ(dialogs.requests.size(), 4u);
  // Cancelled dialogs chose no file, so both start at home; request 3 starts in docs because the
  // open before it answered docs/a.xml.
  EXPECT_EQ(dialogs.requests[0].folder, home.string());
  EXPECT_EQ(dialogs.requests[1].folder, home.string());
  EXPECT_EQ(dialogs.requests[1].text, "untitled.xml");
  EXPECT_EQ(dialogs.requests[3].folder, (home / "docs").string());

  // Restores the shared last folder, the working folder and HOME for later tests.
  LastDialogFolder() = savedLast;
  fs::current_path(savedCwd);
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST(DialogSeam, ColourPickerChangesTheColourOnlyWhenConfirmed) {
  ScriptedDialogs dialogs;
  // The cancelled pick leaves c unchanged; only the confirmed pick writes RGB(10, 20, 30) into it.
  dialogs.Queue(DialogAnswer::Cancel()).Queue(DialogAnswer::Pick(RGB(10, 20, 30)));
  Color c = RGB(200, 100, 0);
  EXPECT_FALSE(SelectColor(c, "Chose a new color"));
  EXPECT_EQ(c, RGB(200, 100, 0));
  EXPECT_TRUE(SelectColor(c, "Chose a new color"));
  EXPECT_EQ(c, RGB(10, 20, 30));
  EXPECT_EQ(dialogs.requests[0].kind, Kind::Color);
  EXPECT_EQ(dialogs.requests[0].color, RGB(200, 100, 0));
  EXPECT_EQ(dialogs.requests[1].message, "Chose a new color");
}

TEST(DialogSeam, ScriptedHostsNestAndRestore) {
  ScriptedDialogs outer;
  {
    ScriptedDialogs inner;
    ShowMessage("inner");
    EXPECT_EQ(inner.requests.size(), 1u);
  }
  // With inner out of scope, outer is current again and receives this message.
  ShowMessage("outer");
  ASSERT_EQ(outer.requests.size(), 1u);
  EXPECT_EQ(outer.requests[0].kind, Kind::Message);
  EXPECT_EQ(outer.requests[0].message, "outer");
}

class FileTypeFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing first keeps types registered elsewhere out of these filters.
    FileTypeRegistry::Clear();
    Add("Arbolet Document", ".xml;.dtd;.xsl;.svg", "TEXT");
    Add("text", ".txt;.xml;.html", "TEXT");
    // "any" matches every path through .*; Applications also accepts an executable file with no
    // listed extension.
    Add("any", ".*;", "????");
    Add("Applications", ".app;.appl;.exe;.application", "APPL");
  }
  void TearDown() override { FileTypeRegistry::Clear(); }
  static void Add(const char* name, const char* ext, const char* mac) {
    Ref<FileType> t = New<FileType>();
    t->Name = name;
    t->Extensions = ext;
    t->MacType = mac;
    FileTypeRegistry::Register(t);
  }
};

TEST_F(FileTypeFilters, DialogFiltersListTheRegisteredExtensions) {
  EXPECT_EQ(FileTypes::DialogFilters("Arbolet Document"),
            (std::vector<String>{"Arbolet Document (*.xml *.dtd *.xsl *.svg)"}));
  EXPECT_EQ(FileTypes::DialogFilters("any"), (std::vector<String>{"any (*)"}));
  // Patterns keeps the types' order and lists the shared *.xml only once.
  EXPECT_EQ(FileTypes::Patterns("Arbolet Document;text"),
            (std::vector<String>{"*.xml", "*.dtd", "*.xsl", "*.svg", "*.txt", "*.html"}));
  EXPECT_TRUE(FileTypes::DialogFilters("nonesuch").empty());
}

TEST_F(FileTypeFilters, AcceptsByExtensionAnyOrExecutable) {
  char tmpl[] = "/tmp/arbolet-types-XXXXXX";
  // A real folder is needed so that one file can be made executable (0755) and one left plain.
  String dir = mkdtemp(tmpl);
  String program = dir + "/browser";
  std::ofstream(program) << "#!/bin/sh\n";
  chmod(program.c_str(), 0755);
  String plain = dir + "/notes";
  std::ofstream(plain) << "x";

  struct Case {
    const char* types;
    String path;
    bool accepted;
  } cases[] = {
      {"Arbolet Document", "/x/page.XML", true},
      {"Arbolet Document", "/x/page.html", false},
      {"Arbolet Document;text", "/x/page.html", true},
      {"any", "/x/whatever", true},
      {"Applications", program, true},
      {"Applications", plain, false},
      {"Applications", "/x/Tool.app", true},
      {"nonesuch", "/x/a.xml", false},
      {"text", "/x/.xml", false},
  };
  // Matching ignores case (.XML is accepted), and a name that is only an extension, /x/.xml, is
  // not accepted.
  for (const Case& c : cases)
    EXPECT_EQ(FileTypes::Accepts(c.types, c.path), c.accepted) << c.types << " " << c.path;
  std::filesystem::remove_all(dir);
}

// Core code's MsgBox reaches the seam once the application is connected.
TEST(DialogSeam, RunTimeMessagesGoThroughTheSeam) {
  // Once connected, the core MsgBox reaches whichever host ScriptedDialogs installs afterwards.
  ConnectLayerServices(guitest::App());
  ScriptedDialogs dialogs;
  MsgBox("The file could not be found.");
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].kind, Kind::Message);
  EXPECT_EQ(dialogs.requests[0].message, "The file could not be found.");
}

}  // namespace
