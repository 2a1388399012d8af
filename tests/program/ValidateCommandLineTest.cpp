// The command line (arbolet --validate, no program running) reads the preference file the
// window program wrote: a private DTD taught in the program is found from the command line,
// in the file's present layout, in the older one (keys at the top level) and behind an XML
// declaration.
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "ProgramHarness.h"
#include "validation/DtdResolver.h"

namespace program {
namespace {

const char kPublicId[] = "-//Arbolet Test//DTD Private Note//EN";

struct Verdict {
  int status = -1;
  std::string out, err;
};

// Runs the built command line on path, in this test's folders, with a run-time folder of
// its own: no program answers there, so it answers by itself.
Verdict RunValidate(const std::filesystem::path& root, const std::filesystem::path& path) {
  const std::filesystem::path run = root / "run-command-line";
  std::filesystem::create_directories(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(run.string()));
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(ARBOLET_COMMAND_LINE, {"--validate", QString::fromStdString(path.string())});
  Verdict v;
  if (!process.waitForFinished(120000)) return v;
  v.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  v.out = process.readAllStandardOutput().toStdString();
  v.err = process.readAllStandardError().toStdString();
  return v;
}

// The keys of the file one level up, as a file of an older version holds them.
std::string OlderLayout(std::string prefs) {
  const std::string open = "<arbolet-preferences>", close = "</arbolet-preferences>";
  const std::size_t at = prefs.find(open), end = prefs.rfind(close);
  if (at == std::string::npos || end == std::string::npos) return std::string();
  prefs.erase(end, close.size());
  prefs.erase(at, open.size());
  return prefs;
}

class ValidateCommandLineTest : public ProgramTest {};

TEST_F(ValidateCommandLineTest, FindsThePrivateDTDTheProgramWasTaught) {
  const std::filesystem::path dtd = Root() / "private" / "note.dtd";
  WriteFile(dtd, "<!ELEMENT note (#PCDATA)>\n");
  const std::filesystem::path doc =
      WriteDoc("doc.xml", std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE note PUBLIC \"") + kPublicId +
                              "\" \"nowhere/note.dtd\">\n<note>text</note>\n");
  // Without the match the command line cannot load the DTD.
  const Verdict before = RunValidate(Root(), doc);
  EXPECT_EQ(before.status, 1) << before.out << before.err;

  ASSERT_TRUE(Start());
  DtdResolver::AddMatch(kPublicId, dtd.string());
  ASSERT_TRUE(Choose("MenuQuit"));
  const std::string written = ReadFile(PrefPath());
  ASSERT_NE(written.find("<arbolet-preferences>"), std::string::npos);
  ASSERT_NE(written.find(kPublicId), std::string::npos);

  const Verdict now = RunValidate(Root(), doc);
  EXPECT_EQ(now.status, 0) << now.err;
  EXPECT_EQ(now.out, "\n");

  // The same keys in the older layout, and behind a declaration and a comment, as a person
  // writes the file by hand.
  const std::string older = OlderLayout(written);
  ASSERT_FALSE(older.empty());
  for (const std::string& prefs : {older, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- by hand -->\n" + written}) {
    WriteFile(PrefPath(), prefs);
    const Verdict v = RunValidate(Root(), doc);
    EXPECT_EQ(v.status, 0) << prefs << v.err;
    EXPECT_EQ(v.out, "\n");
  }
}

}  // namespace
}  // namespace program
