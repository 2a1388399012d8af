// What the window side does while a validation job loads a DTD: the menus' enabling pass, Save
// DTD Cache To Disk, DTD Matching's OK, the source view's own text. The job's DTD parse is held at
// its start and let go just before the person acts, so that the job replaces the DTD cache and
// reads the match table while the main thread does; a build with ThreadSanitizer reports any of
// those touched by both without the guard or a copy between them.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "services/AppShellHost.h"
#include "ui/validation/DTDMatchWindow.h"
#include "validation/DocumentValidation.h"
#include "validation/DtdResolver.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/runtime/MainThread.h"
#include "validation/HeldDTDParse.h"
#include "validation/ValidationJob.h"
#include "widgets/SourceField.h"

namespace program {
namespace {

namespace fs = std::filesystem;

const char kFirstDTD[] = "<!ELEMENT doc (p)*>\n<!ELEMENT p (#PCDATA)>\n";
const char kFirstDoc[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"first.dtd\">\n<doc><p>one</p><p>two</p></doc>\n";
// The second DTD reads its elements from a module found only through the match table.
const char kModuleId[] = "-//Arbolet Tests//ENTITIES Module//EN";
const char kSecondDTD[] =
    "<!ENTITY % module PUBLIC \"-//Arbolet Tests//ENTITIES Module//EN\" \"nowhere.ent\">\n%module;\n"
    "<!ELEMENT doc (q)*>\n";
const char kModule[] = "<!ELEMENT q (#PCDATA)>\n";
const char kSecondDoc[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"second.dtd\">\n<doc><q>one</q></doc>\n";

class SharedStateDuringJobsTest : public ProgramTest {
 protected:
  // Starts on both documents, the module's row in the match table, the first document
  // validated (its DTD fills the cache).
  bool StartOnBoth() {
    WriteDoc("first.dtd", kFirstDTD);
    WriteDoc("second.dtd", kSecondDTD);
    module_ = WriteDoc("modules/module.ent", kModule);
    const fs::path first = WriteDoc("first.xml", kFirstDoc);
    const fs::path second = WriteDoc("second.xml", kSecondDoc);
    if (!Start({first.string(), second.string()})) return false;
    DtdResolver::AddMatch(kModuleId, module_.string());
    if (!Validate("first.xml")) return false;
    return Cached("first.dtd");
  }
  // Validates the document of that window and shows the verdict.
  bool Validate(const String& title) {
    const Ref<Window> w = WindowTitled(title);
    if (!w) return false;
    Activate(w);
    dialogs.requests.clear();
    Key(Qt::Key_R, Qt::ControlModifier);
    return Valid();
  }
  // Starts the second document's validation and holds its DTD parse; the person acts once
  // the hold has let it go. Answers the window.
  Ref<DocumentWindow> StartSecondHeld(HeldDTDParse& held) {
    const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("second.xml"));
    if (!w) return nullptr;
    Activate(Ref<Window>(w));
    SettleJobs(false);
    dialogs.requests.clear();
    Key(Qt::Key_R, Qt::ControlModifier);
    held.WaitUntilHeld();
    return held.Entered() == 1 ? w : nullptr;
  }
  // Does what a person does again and again while the window's validation runs, with what
  // the job hands to the main thread run in between, until the verdict is in.
  static void WhileValidating(const Ref<DocumentWindow>& w, const std::function<void()>& act) {
    while (w->Validator().Validating()) {
      act();
      MainThread::RunPosted();
    }
  }
  // Lets every job end, shows what each answered.
  void Settle() {
    SettleJobs(true);
    Pump();
  }
  // The message window shows the verdict that the document is valid.
  static bool Valid() {
    return CurrentAppShellHost().MessageWindowText() ==
           "Your XML is a well-formed document and conforms to the DTD perfectly!";
  }
  bool Shown(const String& message) const {
    const std::vector<String> shown = Messages(dialogs);
    return std::find(shown.begin(), shown.end(), message) != shown.end();
  }
  // The DTD cache holds the DTD of that name.
  static bool Cached(const String& dtdName) {
    const auto cached = DocumentValidation::DTDCache();
    return cached && cached->file && cached->file->Name() == dtdName;
  }
  fs::path module_;
};

TEST_F(SharedStateDuringJobsTest, MenusAndSaveDTDCacheWhileAJobLoadsAnotherDTD) {
  ASSERT_TRUE(StartOnBoth());
  HeldDTDParse held;
  const Ref<DocumentWindow> w = StartSecondHeld(held);
  ASSERT_TRUE(w);
  held.Release();
  // While the job parses the second DTD and puts it in the cache: the menus' enabling pass, and
  // once Save DTD Cache To Disk (which saves the cache once the job has let go of it).
  bool saved = false;
  WhileValidating(w, [&] {
    EXPECT_TRUE(IsEnabled("MenuClearDTDCache"));
    if (!saved) saved = Choose("DTDSaveDTDCacheToDisk");
  });
  EXPECT_TRUE(saved);
  Settle();
  EXPECT_TRUE(Cached("second.dtd"));
  const fs::path copy = UserDataDir() / "DTDs" / "Cached" / "second.dtd";
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_TRUE(Shown("The cached DTD file was created OK."));
  EXPECT_TRUE(Valid());
}

TEST_F(SharedStateDuringJobsTest, DTDMatchingsOKWhileAJobReadsTheMatchTable) {
  ASSERT_TRUE(StartOnBoth());
  ASSERT_TRUE(Choose("FileDTDMatching"));
  const Ref<DTDMatchWindow> matching = TryCast<DTDMatchWindow>(WindowTitled("DTD Identifier File Match"));
  ASSERT_TRUE(matching);
  HeldDTDParse held;
  ASSERT_TRUE(StartSecondHeld(held));
  held.Release();
  // At once, while the job looks the module up in the table: OK writes the window's rows back.
  matching->pbDone->Push();
  Settle();
  EXPECT_TRUE(Cached("second.dtd"));
  EXPECT_TRUE(Valid());  // the module was found through the table
  const auto table = DtdResolver::Matches();
  ASSERT_EQ(table->files.Count(), 1);
  EXPECT_EQ(table->files[0], module_.string());
}

TEST_F(SharedStateDuringJobsTest, TheSourceViewsTextKeepsItsFormWhileAJobParsesIt) {
  // Line ends that are CRs: the source view's own text is what the job judges.
  WriteDoc("first.dtd", kFirstDTD);
  const fs::path path = WriteDoc(
      "cr.xml", "<?xml version=\"1.0\"?>\r<!DOCTYPE doc SYSTEM \"first.dtd\">\r<doc><p>one</p></doc>\r");
  ASSERT_TRUE(Start({path.string()}));
  const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("cr.xml"));
  ASSERT_TRUE(w);
  Activate(Ref<Window>(w));
  if (!w->ModeIsSource) ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(Choose("FileTouch"));  // judged from the window's text, not from the file
  TextRope shown;
  ASSERT_TRUE(w->sourceField->NewestText(shown));
  const Tessel text = shown.Whole();
  ASSERT_TRUE(text);
  const Integer form = text.UTF();
  SettleJobs(false);
  Key(Qt::Key_R, Qt::ControlModifier);
  // The window reads its text's form while the job parses.
  WhileValidating(w, [&] { EXPECT_EQ(text.UTF(), form); });
  Settle();
  EXPECT_EQ(text.UTF(), form);
}

}  // namespace
}  // namespace program
