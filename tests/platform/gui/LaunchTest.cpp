/*
 * Checks that opening a file with a named program passes the path as exactly one argument. A shell
 * script stands in as the program: it writes its argument count and each argument, each followed
 * by "|", to a file the test then reads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "GuiTestSupport.h"
#include "platform/gui/Launch.h"

namespace {

// Opening a file with a named program (a browser) hands the path over as one
// literal argument, whatever it holds.
TEST(Launch, OpenWithGivesTheProgramThePathAsOneArgument) {
  guitest::App();
  char tmpl[] = "/tmp/arbolet launch-XXXXXX";
  String dir = mkdtemp(tmpl);
  String out = dir + "/args.txt";
  String program = dir + "/fake browser";
  // The script writes to a ".tmp" file and then renames it, so the wait loop below never reads a
  // half-written result.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + out + ".tmp\"\nmv \"" + out +
                                ".tmp\" \"" + out + "\"\n";
  chmod(program.c_str(), 0755);
  // The file name holds a quote, a command substitution and backticks. A shell that parsed the
  // path would split it or create "pwned" in the directory.
  String doc = dir + "/it's \"$(touch pwned)\" `x`.xhtml";
  std::ofstream(doc) << "<html/>";

  QtDesktopHost host;
  host.OpenWith(FileRef::At(doc), program);
  // Polls for up to 6000 × 10 ms, about a minute, for the program to finish.
  for (int i = 0; i < 6000 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  // A count of 1 followed by the unchanged path shows the path arrived as one literal argument.
  EXPECT_EQ(got.str(), "1|" + doc + "|");
  EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
  std::filesystem::remove_all(dir);
}

}  // namespace
