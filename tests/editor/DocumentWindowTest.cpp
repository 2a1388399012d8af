/*
 * Tests the document window end to end through the DocumentTest fixture: new windows and closing,
 * opening files in the tree or the source view, line ends and the byte-order mark, encodings,
 * changes on disk, failed writes, saved view state and the shared window frame. Each test writes
 * its input with Write, opens it with Open, and checks the bytes on disk with Read or Listing.
 * Dialog answers are queued on ScriptedDialogs before the call that asks; every request is
 * recorded, so an empty requests list proves that no question came up. ScopedFileSystemCalls puts
 * a FileSystemCalls subclass in place for one block, which makes opens, writes or renames fail on
 * demand. Settings such as OpenFileInTree and CanSaveNonUTF8 are set before Open or a save to
 * choose the view and the encodings allowed.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "DocumentTestSupport.h"
#include "services/WindowFrames.h"
#include "validation/ProgressFeedBackWindow.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/ResourceFork.h"

namespace doctest {
namespace {

using Answer = DialogAnswer;
// Button numbers for the yes/no questions. In the three-button close and encoding questions the
// same numbers name other buttons, as the inline comments there show: 2 is Cancel.
constexpr Integer kYes = 1, kNo = 2;

// ---- New windows and closing --------------------------------------------------------------

TEST_F(DocumentTest, NewWindowsCountUpAndAnUntouchedOneClosesWithoutAQuestion) {
  ScriptedDialogs dialogs;
  // NewDocCount is static and shared by all windows, so it is reset here. The first title is then
  // plain "untitled" and numbering continues from 2.
  DocumentWindow::NewDocCount = 0;
  Ref<DocumentWindow> a = DocumentWindow::NewDocument();
  Ref<DocumentWindow> b = DocumentWindow::NewDocument();
  EXPECT_EQ(a->Title(), "untitled");
  EXPECT_EQ(b->Title(), "untitled 2");
  EXPECT_TRUE(a->Visible());
  EXPECT_FALSE(a->Doc().Modified());
  EXPECT_TRUE(a->Close());
  EXPECT_TRUE(b->Close());
  // Closing windows does not give their numbers back: after a and b are closed the next window is
  // still "untitled 3".
  EXPECT_EQ(DocumentWindow::NewDocument()->Title(), "untitled 3");
  // An unmodified untitled window closes without a dialog, so no request is recorded.
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(DocumentTest, CloseWithChangesAsksAndKeepsTheWindowUnlessToldOtherwise) {
  const std::string original = "<a>one</a>";
  Write("doc.xml", original);
  // With OpenFileInTree off, Open shows the source view, where setting the field's text edits the
  // document and marks it modified.
  Settings::OpenFileInTree = false;
  Ref<DocumentWindow> w = Open("doc.xml");
  ASSERT_TRUE(w);
  w->sourceField->SetText("<a>two</a>");
  ASSERT_TRUE(w->Doc().Modified());

  ScriptedDialogs dialogs;
  // The close question has three buttons, checked below; 2 is the middle one, Cancel.
  dialogs.Queue(Answer::Button(2));  // Cancel
  EXPECT_FALSE(w->Close());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, "Do you want to save the Document 'doc.xml' before closing?");
  EXPECT_EQ(dialogs.requests[0].buttons, (std::vector<String>{"Don't Save", "Cancel", "Save"}));
  // Cancel makes Close return false, and the window stays open.
  EXPECT_FALSE(w->IsClosed());

  dialogs.Queue(Answer::Button(1));  // Don't Save
  EXPECT_TRUE(w->Close());
  // Don't Save closes without writing, so the file still holds the original text.
  EXPECT_EQ(Read("doc.xml"), original);
}

TEST_F(DocumentTest, SaveAtTheCloseQuestionThatIsCancelledKeepsTheWindowModified) {
  Ref<DocumentWindow> w = DocumentWindow::NewDocument();
  // FlipMode switches the view so that SetText on the source field changes the document.
  w->FlipMode();
  w->sourceField->SetText("<a/>");
  ScriptedDialogs dialogs;
  // Only the Save button is queued. The save dialog that follows is cancelled, so Close fails, the
  // text stays modified and no file is attached.
  dialogs.Queue(Answer::Button(3));  // Save, then the save dialog is cancelled
  EXPECT_FALSE(w->Close());
  EXPECT_FALSE(w->IsClosed());
  EXPECT_TRUE(w->Doc().Modified());
  EXPECT_FALSE(w->Doc().File());
}

// ---- Opening --------------------------------------------------------------------------------

TEST_F(DocumentTest, AWellFormedFileOpensInTheTreeCollapsedAndUnselected) {
  Write("page.xhtml",
        "<?xml version=\"1.0\"?>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n");
  ScriptedDialogs dialogs;
  Ref<DocumentWindow> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Title(), "page.xhtml");
  EXPECT_TRUE(w->ModeIsXML);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_TRUE(w->Visible());
  // uBoundRows is the highest row index, not a count, so the loop includes it.
  ASSERT_GE(w->treeView->uBoundRows, 1);
  for (Integer row = 0; row <= w->treeView->uBoundRows; ++row) {
    EXPECT_FALSE(w->treeView->RowExpanded(row));
    EXPECT_FALSE(w->treeView->RowSelected(row));
    // A depth of 0 for every visible row means only top-level rows show, so nothing was expanded.
    EXPECT_EQ(w->treeView->RowDepth[row], 0);
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(DocumentTest, EmptyCommentOnlyAndIllFormedFilesOpenAsSourceTextUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {"empty.xml", ""},
      {"comment.xml", "<!-- only a comment -->\n"},
      {"bad.xml", "<a><b></a>\r\n"},
  };
  ScriptedDialogs dialogs;
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    Write(name, text);
    Ref<DocumentWindow> w = Open(name);
    ASSERT_TRUE(w);
    // None of these three inputs opens as a tree, so each falls back to the source view with its
    // text as read.
    EXPECT_TRUE(w->ModeIsSource);
    // The field keeps CR line ends; the save writes the chosen one.
    String expected = text;
    // Each CR LF pair loses its LF, and then every LF left becomes CR. Example: "<a><b></a>\r\n"
    // becomes "<a><b></a>\r", and "...-->\n" becomes "...-->\r".
    for (std::size_t at; (at = expected.find("\r\n")) != String::npos;) expected.erase(at + 1, 1);
    std::replace(expected.begin(), expected.end(), '\n', '\r');
    EXPECT_EQ(w->sourceField->Text(), expected);
    EXPECT_FALSE(w->Doc().Modified());
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(DocumentTest, BrokenUTF8IsRepairedOnYesAndCountsAsModified_NoClosesTheNewWindow) {
  // The text carries a byte that does not decode, so Open asks whether to repair it.
  Write("broken.xml", "\xEF\xBB\xBF<a>ok\xFF</a>");
  ScriptedDialogs dialogs;
  dialogs.Queue(Answer::Button(kNo));
  // No declines the repair, so Open returns no window and the new window is closed.
  EXPECT_FALSE(Open("broken.xml"));
  dialogs.Queue(Answer::Button(kYes));
  Ref<DocumentWindow> w = Open("broken.xml");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Doc().Modified());
  // Yes drops the bad byte. The text no longer matches the file, so the document counts as
  // modified.
  EXPECT_EQ(w->Doc().Text(), "<a>ok</a>");
}

TEST_F(DocumentTest, AnUnreadableFileIsToldAndItsWindowNeverShown) {
  ScriptedDialogs dialogs;
  EXPECT_FALSE(Open("missing.xml"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  // The message puts spaces around the name and is matched exactly.
  EXPECT_EQ(dialogs.requests[0].message,
            "Can't read the file ' missing.xml '. Perhaps it is already in use by another Application.");
}

// Bytes that do not decode in the encoding their byte-order mark names are refused with a
// message about that encoding; no window stays.
TEST_F(DocumentTest, AFileThatIsNotTheUTF16ItsMarkSaysIsRefused) {
  // These literals hold NUL bytes, so their length of 8 is passed. Without it, the std::string
  // constructor would stop at the first NUL.
  const std::string le = std::string("<\0a\0/\0>\0", 8), be = std::string("\0<\0a\0/\0>", 8);
  const std::string cases[] = {
      "\xFF\xFE" + le + "x",                          // an odd number of bytes
      "\xFF\xFE" + std::string("\x00\xD8", 2) + le,   // a lone high surrogate
      "\xFE\xFF" + be + std::string("\xDC\x00", 2),   // a lone low surrogate, big-endian
  };
  for (const std::string& bytes : cases) {
    Write("u16.xml", bytes);
    ScriptedDialogs dialogs;
    EXPECT_FALSE(Open("u16.xml"));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_NE(dialogs.requests[0].message.find("UTF-16"), String::npos) << dialogs.requests[0].message;
    // The message names the encoding and shows no exception text.
    EXPECT_EQ(dialogs.requests[0].message.find("exception"), String::npos) << dialogs.requests[0].message;
    // A refused open leaves the file's bytes as they were.
    EXPECT_EQ(Read("u16.xml"), bytes);
  }
}

// A file name is bytes: one that is not UTF-8 opens, saves back to the same file, and the title
// shows it with the bad bytes replaced.
TEST_F(DocumentTest, AFileWhoseNameIsNotUTF8OpensAndSavesUnderItsOwnName) {
  const std::string name = "bad\xFF\xFEname.xml";
  Write(name, "<a/>");
  Ref<DocumentWindow> w = Open(name);
  ASSERT_TRUE(w);
  // NativePath keeps the raw bytes of the name, so the save below writes to the same file.
  EXPECT_EQ(w->Doc().File()->NativePath(), Path(name).string());
  // Qt's "[*]" placeholder for the modified mark is stripped before comparing. The shown title has
  // each of the two bad bytes replaced.
  EXPECT_EQ(w->Widget()->windowTitle().remove("[*]"), QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBDname.xml"));
  w->SetAlteredFromFile(true);
  ScriptedDialogs dialogs;
  EXPECT_TRUE(w->mSaveFile());
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(Read(name), "<a/>");
  EXPECT_TRUE(w->Close());
}

// The progress window of a long load goes with its native window once closed: nothing stays
// behind, mapped or not.
TEST_F(DocumentTest, TheProgressWindowLeavesNoWindowBehind) {
  const auto progressWindows = [] {
    // Closed widgets are deleted only when their deferred-delete events run. Those events are
    // flushed first, so a closed window is not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    // topLevelWidgets also lists hidden windows, so a window left behind unmapped still counts.
    for (QWidget* top : QApplication::topLevelWidgets()) n += top->windowTitle() == "Progress Feedback";
    return n;
  };
  // The loop runs twice to show that a Get after a Close builds a fresh progress window, and that
  // it goes too.
  for (int load = 0; load < 2; ++load) {
    ProgressFeedBackWindow::Get()->Msg("Loading... 'big.xml' 50%");
    EXPECT_EQ(progressWindows(), 1);
    ProgressFeedBackWindow::Existing()->Close();
    EXPECT_FALSE(ProgressFeedBackWindow::Existing());
    EXPECT_EQ(progressWindows(), 0);
  }
}

// ---- Line ends and the byte-order mark -------------------------------------------------------

TEST_F(DocumentTest, LineEndsFollowTheFileAndTheChosenEndReachesEveryLine) {
  // The file mixes all three line ends: CR LF, then LF, then CR.
  Write("mixed.xml", "<a>\r\n<b/>\n<c/>\r<d/></a>");
  Ref<DocumentWindow> w = Open("mixed.xml");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Doc().LineEndKind(), 1);  // CR LF then LF: "Unix Lines (LF)"

  // From the tree, white space kept: the text's own line ends take the chosen end too.
  w->Doc().SetLineEndKind(2);
  w->SetAlteredFromFile(true);
  ASSERT_TRUE(w->mSaveFile());
  EXPECT_EQ(Read("mixed.xml"), "<a>\r\n<b/>\r\n<c/>\r\n<d/></a>");

  // From the source view, with the byte-order mark.
  w->FlipMode();
  // The field holds one CR and one LF; the save writes both as CR LF and puts the mark in front.
  w->sourceField->SetText("<a>\r<b/>\n</a>");
  w->Doc().SetByteOrderMark(true);
  ASSERT_TRUE(w->mSaveFile());
  EXPECT_EQ(Read("mixed.xml"), "\xEF\xBB\xBF<a>\r\n<b/>\r\n</a>");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"mixed.xml"}));  // no temporary file left

  // The mark comes back checked.
  Ref<DocumentWindow> again = Open("mixed.xml");
  ASSERT_TRUE(again);
  // The popup's last item is the mark toggle, and it is checked again after reopening.
  EXPECT_TRUE(again->pbUTF->MenuRoot->Items.back()->Checked);
}

TEST_F(DocumentTest, TheSavePopupChecksOneLineEndAndTogglesTheMark) {
  Ref<DocumentWindow> w = DocumentWindow::NewDocument();
  Ref<MenuTree> menu = w->pbUTF->MenuRoot;
  ASSERT_TRUE(menu);
  // UboundItems 4 means five items. Indices 0 to 2 are the line ends checked below; the last,
  // index 4, toggles the mark.
  ASSERT_EQ(menu->UboundItems(), 4);
  menu->SelectedItem = 0;
  w->pbUTF_MenuChosen(menu);
  EXPECT_EQ(w->Doc().LineEnd(), "\r");
  // Exactly one line-end item is checked: after choosing item 0, only item 0.
  for (Integer i = 0; i <= 2; ++i) EXPECT_EQ(static_cast<bool>(menu->Items[static_cast<std::size_t>(i)]->Checked), i == 0);
  // Changing the line end counts as a change to the document.
  EXPECT_TRUE(w->Doc().Modified());
  menu->SelectedItem = 4;
  w->pbUTF_MenuChosen(menu);
  EXPECT_TRUE(w->Doc().ByteOrderMark());
  EXPECT_TRUE(menu->Items.back()->Checked);
  EXPECT_EQ(menu->Items.back()->Text, "<Save with BOM>");
}

// ---- Encodings ---------------------------------------------------------------------------------

TEST_F(DocumentTest, ADeclaredLatin1DocumentIsWrittenInItWhenAllowed) {
  Write("latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9</a>\n");
  // CanSaveNonUTF8 allows writing the encoding the declaration names, so no question is asked.
  Settings::CanSaveNonUTF8 = true;
  ScriptedDialogs dialogs;
  Ref<DocumentWindow> w = Open("latin.xml");
  ASSERT_TRUE(w);
  w->Doc().SetByteOrderMark(true);  // no byte-order mark outside the Unicode forms
  w->SetAlteredFromFile(true);
  ASSERT_TRUE(w->mSaveFile());
  // The bytes come back exactly, with no byte-order mark added even though one was asked for.
  EXPECT_EQ(Read("latin.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9</a>\n");
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(DocumentTest, ADeclaredLatin1DocumentBecomesUTF8OnYesWhenOnlyUTF8IsAllowed) {
  Write("latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9</a>\n");
  ScriptedDialogs dialogs;
  // Without CanSaveNonUTF8 the save asks before converting; Yes turns the file into UTF-8.
  dialogs.Queue(Answer::Button(kYes));
  Ref<DocumentWindow> w = Open("latin.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->mSaveFile());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(
      dialogs.requests[0].message,
      "Arbolet is set up to only save as UTF-8. Make this file a UTF-8 file instead? You can turn on saving "
      "with other encodings via the 'Saving' panel of the Preferences.");
  // The declaration loses its encoding attribute, and the single Latin-1 byte becomes its two-byte
  // UTF-8 form.
  EXPECT_EQ(Read("latin.xml"), "<?xml version=\"1.0\"?>\n<a>caf\xC3\xA9</a>\n");
}

TEST_F(DocumentTest, AnUnknownEncodingAsksAndNoLeavesTheFileAndTheChanges) {
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>";
  Write("odd.xml", bytes);
  ScriptedDialogs dialogs;
  Ref<DocumentWindow> w = Open("odd.xml");
  ASSERT_TRUE(w);
  w->SetAlteredFromFile(true);
  dialogs.Queue(Answer::Button(kNo));
  // No declines the export, so the save fails, the file keeps its bytes and the document stays
  // modified.
  EXPECT_FALSE(w->mSaveFile());
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_EQ(dialogs.requests.back().message,
            "The encoding 'x-nothing' is not supported by Arbolet. Export as UTF-8 instead?");
  EXPECT_EQ(Read("odd.xml"), bytes);
  EXPECT_TRUE(w->Doc().Modified());
}

TEST_F(DocumentTest, EveryOfferedEncodingRoundTripsByteForByte) {
  Settings::CanSaveNonUTF8 = true;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string decl16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>";
  // Builds UTF-16 from ASCII by putting a NUL before each byte for big-endian, or after it for
  // little-endian, with an optional leading mark. Example: "<a" big-endian gives "\0<\0a".
  auto utf16 = [](const std::string& ascii, bool be, bool bom) {
    std::string out = bom ? (be ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
    for (unsigned char c : ascii) {
      if (be) out.push_back('\0');
      out.push_back(static_cast<char>(c));
      if (!be) out.push_back('\0');
    }
    return out;
  };
  const Case cases[] = {
      {"utf8.xml", "<?xml version=\"1.0\"?>\n<a>\xE2\x82\xAC</a>\n"},
      {"utf8bom.xml", "\xEF\xBB\xBF<a>x</a>\r\n"},
      {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r<a>\xE9</a>\r"},
      {"cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\x80</a>\n"},
      {"utf16be.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>x</a>", true, true)},
      {"utf16le.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>x</a>", false, true)},
  };
  ScriptedDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.bytes);
    Ref<DocumentWindow> w = Open(c.name);
    ASSERT_TRUE(w);
    w->SetAlteredFromFile(true);
    EXPECT_TRUE(w->mSaveFile());
    // Both sides are compared in Hex, so a failure shows the differing bytes readably.
    EXPECT_EQ(Hex(Read(c.name)), Hex(c.bytes));
  }
  // No encoding in the list makes the save ask anything.
  EXPECT_TRUE(dialogs.requests.empty());
  (void)decl16;
}

TEST_F(DocumentTest, CharactersTheEncodingCannotHoldAreNeverDropped) {
  Settings::CanSaveNonUTF8 = true;
  const std::string source = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9 \xE2\x82\xAC</a>";
  Settings::OpenFileInTree = false;
  // An empty file opens in the source view; the text is set afterwards, so the save below works on
  // the field's text.
  Write("euro.xml", "");
  ScriptedDialogs dialogs;
  Ref<DocumentWindow> w = Open("euro.xml");
  ASSERT_TRUE(w);
  w->sourceField->SetText(source);

  // In this three-button question, 1 is UTF-8, 2 is Cancel and 3 is character references, as the
  // inline comments show.
  dialogs.Queue(Answer::Button(2));  // Cancel
  EXPECT_FALSE(w->mSaveFile());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  // The question names the character that does not fit.
  EXPECT_NE(dialogs.requests[0].message.find("\xE2\x82\xAC"), String::npos);
  EXPECT_EQ(Read("euro.xml"), "");

  dialogs.Queue(Answer::Button(3));  // character references
  EXPECT_TRUE(w->mSaveFile());
  // The character Latin-1 holds becomes one byte. The other becomes a hexadecimal character
  // reference, and the declaration stays.
  EXPECT_EQ(Read("euro.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9 &#x20AC;</a>");

  // The source text is set again so that the UTF-8 choice starts from the same text as before.
  w->sourceField->SetText(source);
  dialogs.Queue(Answer::Button(1));  // UTF-8
  EXPECT_TRUE(w->mSaveFile());
  // UTF-8 drops the encoding attribute and keeps every character's bytes.
  EXPECT_EQ(Read("euro.xml"), "<?xml version=\"1.0\"?><a>\xC3\xA9 \xE2\x82\xAC</a>");
}

// The source view's declaration is the one at the top of its text, however far it ends; one
// after anything else (here a comment of two-byte characters, so that characters and bytes
// differ) names no encoding.
TEST_F(DocumentTest, TheSourceViewsDeclarationIsTheOneAtTheTopHoweverFarItEnds) {
  Settings::CanSaveNonUTF8 = true;
  Settings::OpenFileInTree = false;
  const std::string decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  // before(n) gives a comment of n characters: "<!--" and "-->\n" make 8, and the loop adds n-8
  // two-byte characters. Example: before(4093) holds 4085 of them, so 4093 characters and 8178
  // bytes.
  const auto before = [](std::size_t characters) {
    return "<!--" + [&] {
      std::string s;
      for (std::size_t i = 8; i < characters; ++i) s += "\xC3\xA9";
      return s;
    }() + "-->\n";
  };
  struct Case {
    const char* what;
    std::string source;
    bool latin1;  // else saved as it is, in UTF-8
  };
  // The two padded cases push the end of the declaration far from its start. The last case puts
  // the same declaration after a comment, where it must name no encoding.
  const Case cases[] = {
      {"at the top", decl + "<a>\xC3\xA9</a>", true},
      {"its end cut by a piece's end",
       "<?xml version=\"1.0\"" + std::string(215, ' ') + "encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", true},
      {"ending far after its start",
       "<?xml version=\"1.0\"" + std::string(70000, ' ') + "encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", true},
      {"after a comment", before(4093) + decl + "<a>\xC3\xA9</a>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A window of its own for each text, which starts from an empty file.
    Write("decl.xml", "");
    Ref<DocumentWindow> w = Open("decl.xml");
    ASSERT_TRUE(w);
    w->sourceField->SetText(c.source);
    ASSERT_TRUE(w->mSaveFile());
    std::string expected = c.source;
    // Only for the Latin-1 cases, each two-byte sequence is replaced by its single byte. i is
    // stepped past the new byte so the search continues after it. With latin1 false the loop stops
    // at once.
    for (std::size_t i = 0; c.latin1 && (i = expected.find("\xC3\xA9", i)) != std::string::npos; ++i)
      expected.replace(i, 2, "\xE9");
    EXPECT_EQ(Read("decl.xml"), expected);
    // Each case closes its window; the next case writes decl.xml empty again and opens a new one.
    w->Close();
  }
}

// ---- Changes on disk, Save As, Reload ------------------------------------------------------------

TEST_F(DocumentTest, AFileChangedOnDiskEnablesReloadAndSaveAsksFirst) {
  Write("doc.xml", "<a/>");
  Ref<DocumentWindow> w = Open("doc.xml");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->Doc().ChangedOnDisk());
  Write("doc.xml", "<b/>");
  // Touch changes the file's time, after its bytes were rewritten, so the change on disk is seen.
  Touch("doc.xml", 5);
  EXPECT_TRUE(w->Doc().ChangedOnDisk());

  ScriptedDialogs dialogs;
  // No declines writing over the other program's version, so the file keeps "<b/>".
  dialogs.Queue(Answer::Button(kNo));
  w->SetAlteredFromFile(true);
  EXPECT_FALSE(w->mSaveFile());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(
      dialogs.requests[0].message,
      "The file has been altered by another program. Do you want to save Arbolet's version over the new "
      "version?");
  EXPECT_EQ(Read("doc.xml"), "<b/>");

  dialogs.Queue(Answer::Button(kYes));
  // Reload asks first. After Yes, the document holds the disk's text, is unmodified, and no longer
  // counts as changed on disk.
  w->_FileReload_Action();
  EXPECT_EQ(w->Doc().Text(), "<b/>");
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_FALSE(w->Doc().ChangedOnDisk());
}

// Any other file than the one read counts as a change, whatever its time says: a backup put
// back with its older time, a change within the same second, a new file that kept the old
// one's size and time. Save asks first, and the file stays as the other program left it.
TEST_F(DocumentTest, SaveAsksWheneverTheFileOnDiskIsNotTheOneRead) {
  // Sets both access and modification times of the file, following links, since flags is 0.
  const auto setTime = [this](const std::string& name, const struct timespec& modified) {
    const struct timespec times[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
  };
  const auto timeOf = [this](const std::string& name) {
    struct stat st {};
    ::stat(Path(name).c_str(), &st);
    return st.st_mtim;
  };
  struct Case {
    const char* label;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"an older copy put back in place (cp -p)",
       [&] {
         Write("doc.xml", "<b/>");
         // The time set here is older than the one the window read.
         setTime("doc.xml", {1000000, 0});
       }},
      {"rewritten in place within the same second, same size",
       [&] {
         struct timespec t = timeOf("doc.xml");
         Write("doc.xml", "<b/>");
         // Only the nanoseconds change, to 5 or to 6, whichever differs from the current value, so
         // the second stays the same. "<b/>" and "<a/>" also have the same size.
         t.tv_nsec = t.tv_nsec == 5 ? 6 : 5;
         setTime("doc.xml", t);
       }},
      {"a new file moved in, with the same size and time",
       [&] {
         const struct timespec t = timeOf("doc.xml");
         Write("new.xml", "<b/>");
         setTime("new.xml", t);
         // The rename puts a different file under the old name, with the same size and time as the
         // one read.
         std::filesystem::rename(Path("new.xml"), Path("doc.xml"));
       }},
  };
  for (const Case& c : cases) {
    Write("doc.xml", "<a/>");
    Ref<DocumentWindow> w = Open("doc.xml");
    ASSERT_TRUE(w) << c.label;
    w->SetAlteredFromFile(true);
    c.change();
    EXPECT_TRUE(w->Doc().ChangedOnDisk()) << c.label;
    ScriptedDialogs dialogs;
    dialogs.Queue(Answer::Button(kNo));
    EXPECT_FALSE(w->mSaveFile()) << c.label;
    ASSERT_EQ(dialogs.requests.size(), 1u) << c.label;
    EXPECT_EQ(dialogs.requests[0].message.rfind("The file has been altered by another program.", 0), 0u);
    EXPECT_EQ(Read("doc.xml"), "<b/>") << c.label;
    // Clearing the altered mark lets Close finish without the save question.
    w->SetAlteredFromFile(false);
    EXPECT_TRUE(w->Close());
  }

  // The window's own save, and a view state kept beside the text, are no change.
  Write("doc.xml", "<a/>");
  Ref<DocumentWindow> w = Open("doc.xml");
  ASSERT_TRUE(w);
  w->SetAlteredFromFile(true);
  ScriptedDialogs dialogs;
  EXPECT_TRUE(w->mSaveFile());
  // SaveRFData stores the view state beside the text. The check below shows that neither it nor
  // the window's own save counts as a change on disk.
  w->SaveRFData();
  EXPECT_FALSE(w->Doc().ChangedOnDisk());
  w->SetAlteredFromFile(true);
  EXPECT_TRUE(w->mSaveFile());
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentTest, AReloadThatEndsEarlyKeepsTheDocument) {
  Write("doc.xml", "<a>keep</a>");
  Ref<DocumentWindow> w = Open("doc.xml");
  ASSERT_TRUE(w);
  Write("doc.xml", "\xEF\xBB\xBF<a>\xFF</a>");
  ScriptedDialogs dialogs;
  // Queue returns the dialogs object, so answers chain: Yes to reload, then No to the repair
  // question the broken text brings up.
  dialogs.Queue(Answer::Button(kYes)).Queue(Answer::Button(kNo));  // reload, then decline the repair
  w->_FileReload_Action();
  EXPECT_FALSE(w->IsClosed());
  // The reload that ended at the declined repair leaves the previous document in place.
  EXPECT_EQ(w->Doc().Text(), "<a>keep</a>");
}

TEST_F(DocumentTest, SaveAsThatStopsAfterItsDialogKeepsTheDocumentsFile) {
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>";
  Write("doc.xml", bytes);
  Ref<DocumentWindow> w = Open("doc.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Doc().File());
  ScriptedDialogs dialogs;
  dialogs.Queue(Answer::Button(kYes));  // export as UTF-8
  // After Yes to the export, the save dialog is answered with this path.
  dialogs.Queue(Answer::Path(Path("other.xml").string()));
  // The target cannot be written: its folder refuses.
  struct Refusing : FileSystemCalls {
    int Open(const char* path, int flags, mode_t mode) override {
      // Only opens for writing fail with EACCES; opens for reading go to the base class.
      if ((flags & (O_WRONLY | O_RDWR)) != 0) {
        errno = EACCES;
        return -1;
      }
      return FileSystemCalls::Open(path, flags, mode);
    }
  } refusing;
  {
    // The refusing calls apply only inside this block, so the Read checks after it work normally.
    ScopedFileSystemCalls scoped(&refusing);
    w->mSaveAs();
  }
  // The failed Save As leaves the document on its old file, still modified.
  ASSERT_TRUE(w->Doc().File());
  EXPECT_EQ(w->Doc().File()->Name(), "doc.xml");
  EXPECT_TRUE(w->Doc().Modified());
  EXPECT_EQ(Read("doc.xml"), bytes);
  EXPECT_FALSE(std::filesystem::exists(Path("other.xml")));
}

// ---- Faults while writing ------------------------------------------------------------------------

TEST_F(DocumentTest, AFailedWriteKeepsTheOriginalAndTheDocumentModified) {
  // Every write fails as if the disk were full.
  struct FullDisk : FileSystemCalls {
    ssize_t Write(int, const void*, std::size_t) override {
      errno = ENOSPC;
      return -1;
    }
  };
  // Every rename fails with an I/O error.
  struct FailingRename : FileSystemCalls {
    int Rename(const char*, const char*) override {
      errno = EIO;
      return -1;
    }
  };
  FullDisk full;
  FailingRename rename;
  const std::pair<FileSystemCalls*, std::string> cases[] = {
      {&full, "The disk is full: '" + Path("doc.xml").string() + "' could not be saved."},
      {&rename, "Unable to save! Error: 'filesystem error: 5' occurred during save!"},
  };
  for (const auto& [calls, told] : cases) {
    const std::string original = "<a>old</a>";
    Write("doc.xml", original);
    Settings::OpenFileInTree = false;
    Ref<DocumentWindow> w = Open("doc.xml");
    ASSERT_TRUE(w);
    w->sourceField->SetText("<a>new</a>");
    ScriptedDialogs dialogs;
    {
      ScopedFileSystemCalls scoped(calls);
      EXPECT_FALSE(w->mSaveFile());
    }
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // rfind(told, 0) == 0 tests that the message starts with the expected text; anything after it
    // may vary.
    EXPECT_EQ(dialogs.requests[0].message.rfind(told, 0), 0u) << dialogs.requests[0].message;
    EXPECT_EQ(Read("doc.xml"), original);
    EXPECT_TRUE(w->Doc().Modified());
    // If a resource fork exists, the failed save wrote no view-mode entry into it.
    if (Ref<ResourceFork> fork = File("doc.xml")->OpenResourceFork()) {
      EXPECT_EQ(fork->GetResource("vmod", 0), "");
    }
    // Only the original file remains; nothing written for the failed save is left in the folder.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"doc.xml"}));
    // Marking the document unmodified lets Close finish without asking.
    w->Doc().SetModified(false);
    w->Close();
  }
}

// ---- View state ----------------------------------------------------------------------------------

TEST_F(DocumentTest, TreeExpansionAndSelectionComeBackAfterReopening) {
  Write("tree.xml", "<r><a><x/></a><b><y/></b><c/></r>");
  Ref<DocumentWindow> w = Open("tree.xml");
  ASSERT_TRUE(w);
  DocumentTreeView& tree = *w->treeView;
  // Row numbers follow what is open: r is row 0, a is row 1, and once a is expanded, x is row 2
  // and b is row 3.
  tree.SetExpanded(0, true);  // r
  tree.SetExpanded(1, true);  // a
  tree.SetSelected(3, true);  // b
  const String expansion = tree.ExpansionData().ToString(), selection = tree.SelectionData().ToString();
  w->SetAlteredFromFile(true);
  ASSERT_TRUE(w->mSaveFile());
  w->Close();

  Ref<DocumentWindow> again = Open("tree.xml");
  ASSERT_TRUE(again);
  // The stored blocks are compared in Hex, so a difference shows byte by byte.
  EXPECT_EQ(Hex(again->treeView->ExpansionData().ToString()), Hex(expansion));
  EXPECT_EQ(Hex(again->treeView->SelectionData().ToString()), Hex(selection));
  EXPECT_TRUE(again->treeView->RowSelected(3));
}

TEST_F(DocumentTest, ASourceSelectionComesBackAndADamagedViewStateIsIgnored) {
  Settings::OpenFileInTree = false;
  Write("src.xml", "<a>0123456789abcdef</a>");
  Ref<DocumentWindow> w = Open("src.xml");
  ASSERT_TRUE(w);
  // This selects 5 characters starting at offset 10.
  w->sourceField->ChangeSelection(10, 5);
  w->SetAlteredFromFile(true);
  ASSERT_TRUE(w->mSaveFile());
  w->Close();
  Ref<DocumentWindow> again = Open("src.xml");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->sourceField->SelStart(), 10);
  EXPECT_EQ(again->sourceField->SelLength(), 5);
  again->Close();

  // Short and out-of-range blocks restore nothing and stop nothing.
  Settings::OpenFileInTree = true;
  {
    Ref<ResourceFork> fork = File("src.xml")->OpenResourceFork();
    // View-state blocks are written straight into the fork: the tree view mode, a nine-byte
    // expansion block and a three-byte selection block under id 2.
    fork->AddResource("tree", "vmod", 0, "viewmode");
    fork->AddResource(String("\x01\x01\x01\x01\x01\x01\x01\x01\x01", 9), "expn", 0, "expansiondata");
    fork->AddResource(String("\x7F\xFF\xFF", 3), "sldt", 2, "selectiondata");
    fork->Close();
  }
  ScriptedDialogs dialogs;
  Ref<DocumentWindow> tree = Open("src.xml");
  ASSERT_TRUE(tree);
  // The damaged blocks select nothing and bring up no dialog; the file still opens.
  EXPECT_EQ(tree->treeView->SelCount(), 0);
  EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace doctest

namespace doctest {
namespace {

// All document windows share one stored frame: the first takes its place and size, one
// opened beside it only the size; moving or closing a window stores its frame.
TEST_F(DocumentTest, DocumentWindowsShareOneStoredFrame) {
  // Setting toolBarBottom to 0 keeps the tool bar from shifting the stored top.
  WindowFrames::toolBarBottom = 0;
  WindowFrames::PrefWindowFrame stored;
  // Within the test screen's usable area (800 x 600), which frames are kept inside.
  stored.Left = 100, stored.Top = 150, stored.Width = 600, stored.Height = 400;
  // Every document window reads its frame under this one key.
  WindowFrames::StorePrefWinPos("winarbolet", stored);
  Ref<DocumentWindow> first = DocumentWindow::NewDocument();
  EXPECT_EQ(first->Left(), 100);
  EXPECT_EQ(first->Top(), 150);
  EXPECT_EQ(first->Width(), 600);
  EXPECT_EQ(first->Height(), 400);
  Ref<DocumentWindow> second = DocumentWindow::NewDocument();
  // A second window opened beside the first takes only the stored size, not its place.
  EXPECT_EQ(second->Width(), 600);
  EXPECT_EQ(second->Height(), 400);

  // Closing a window stores its frame, so the next new window takes 500 by 300.
  second->SetBounds(30, 40, 500, 300);
  EXPECT_TRUE(second->Close());
  Ref<DocumentWindow> third = DocumentWindow::NewDocument();
  EXPECT_EQ(third->Width(), 500);
  EXPECT_EQ(third->Height(), 300);
}

}  // namespace
}  // namespace doctest
