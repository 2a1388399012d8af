// The command line (arbolet --validate, no program running) reads the preference file the
// window program wrote: a private DTD taught in the program is found from the command line,
// in the file's present layout, in the older one (keys at the top level), behind an XML
// declaration, and beside what a hand-written file adds before or after its root; and its
// verdict on a break of form names the place.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramHarness.h"
#include "validation/DtdResolver.h"

namespace program {
namespace {

const char kPublicId[] = "-//Arbolet Test//DTD Private Note//EN";

struct Verdict {
  int status = -1;
  std::string out, err;
};

// The keys of the file one level up, as a file of an older version holds them.
std::string OlderLayout(std::string prefs) {
  const std::string open = "<arbolet-preferences>", close = "</arbolet-preferences>";
  const std::size_t at = prefs.find(open), end = prefs.rfind(close);
  if (at == std::string::npos || end == std::string::npos) return std::string();
  prefs.erase(end, close.size());
  prefs.erase(at, open.size());
  return prefs;
}

class ValidateCommandLineTest : public ProgramTest {
 protected:
  // Runs the built command line on path, in this test's folders, with a run-time folder of
  // its own: no program answers there, so it answers by itself. The child is started with
  // posix_spawn: a QProcess started from a process under ThreadSanitizer leaves the sanitizer
  // blind to the locks this thread takes afterwards.
  Verdict RunValidate(const std::filesystem::path& path) {
    const std::filesystem::path run = Root() / "run-command-line";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) envStore.emplace_back(*e);
    envStore.push_back("XDG_RUNTIME_DIR=" + run.string());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ARBOLET_COMMAND_LINE, option = "--validate", file = path.string();
    char* argv[] = {program.data(), option.data(), file.data(), nullptr};

    const std::string outPath = (run / "out.txt").string(), errPath = (run / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Verdict v;
    if (failed != 0) return v;
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended != child) return v;
    v.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    v.out = ReadFile(outPath);
    v.err = ReadFile(errPath);
    return v;
  }
};

TEST_F(ValidateCommandLineTest, FindsThePrivateDTDTheProgramWasTaught) {
  const std::filesystem::path dtd = Root() / "private" / "note.dtd";
  WriteFile(dtd, "<!ELEMENT note (#PCDATA)>\n");
  const std::filesystem::path doc =
      WriteDoc("doc.xml", std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE note PUBLIC \"") + kPublicId +
                              "\" \"nowhere/note.dtd\">\n<note>text</note>\n");
  // Without the match the command line cannot load the DTD.
  const Verdict before = RunValidate(doc);
  EXPECT_EQ(before.status, 1) << before.out << before.err;

  ASSERT_TRUE(Start());
  DtdResolver::AddMatch(kPublicId, dtd.string());
  ASSERT_TRUE(Choose("MenuQuit"));
  const std::string written = ReadFile(PrefPath());
  ASSERT_NE(written.find("<arbolet-preferences>"), std::string::npos);
  ASSERT_NE(written.find(kPublicId), std::string::npos);

  const Verdict now = RunValidate(doc);
  EXPECT_EQ(now.status, 0) << now.err;
  EXPECT_EQ(now.out, "\n");

  // The same keys in the older layout, behind a declaration and a comment, before a second
  // root or a key after the root's end, and after a key before the root, as a person writes
  // the file by hand.
  const std::string older = OlderLayout(written);
  ASSERT_FALSE(older.empty());
  for (const std::string& prefs : {older, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- by hand -->\n" + written,
                                   written + "<arbolet-preferences/>\n", written + "<maxundos>3</maxundos>\n",
                                   "<maxundos>3</maxundos>\n" + written}) {
    WriteFile(PrefPath(), prefs);
    const Verdict v = RunValidate(doc);
    EXPECT_EQ(v.status, 0) << prefs << v.err;
    EXPECT_EQ(v.out, "\n");
  }
}

// A break of form the parse stops at is named at its place, as the breaks it lets pass are.
TEST_F(ValidateCommandLineTest, AMismatchedEndTagIsNamedAtItsPlace) {
  const Verdict v = RunValidate(WriteDoc("mismatch.xml", "<?xml version=\"1.0\"?>\n<a><b></c></a>\n"));
  EXPECT_EQ(v.status, 1) << v.err;
  EXPECT_EQ(v.out,
            "Bad XML source; Close-tag 'c' doesn't have a matching Open-tag. It is inside element 'b' . At byte 28, "
            "line 2, column 7.\n");
}

}  // namespace
}  // namespace program
