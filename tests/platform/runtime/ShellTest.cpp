/*
 * Tests Shell, which runs a program with an argument list and reports its exit status and its
 * standard output and error merged into one text. Each test gets its own directory from mkdtemp in
 * SetUp, writes any files it needs there with Write, and TearDown removes it. The cases cover exit
 * codes, programs that cannot start, file names full of shell characters, values passed through
 * the environment, signals and the time limit, and 300000 bytes of output.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/runtime/Shell.h"

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six X's in place, so the template must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/arbolet-shell-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }

  String Write(const String& name, const String& content, bool executable = false) {
    String path = dir + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before chmod runs and before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    // The execute bits let Execute start the file itself, as the script test does; without them
    // the file gives kNotExecutable.
    if (executable) chmod(path.c_str(), 0755);
    return path;
  }
  bool Exists(const String& name) const { return fs::exists(dir + "/" + name); }

  String dir;
};

TEST_F(ShellTest, ReportsExitStatusAndMergedOutput) {
  Shell sh;
  // This overload takes the program and its arguments apart; the one at the next Execute takes one
  // list whose first element is the program.
  sh.Execute("/bin/sh", {"-c", "printf out; printf err >&2; exit 3"});
  EXPECT_EQ(sh.ErrorCode(), 3);
  EXPECT_EQ(sh.Result(), "outerr");

  // The same Shell is reused, so these checks show that the earlier status and text do not carry
  // over.
  sh.Execute({"true"});
  EXPECT_EQ(sh.ErrorCode(), 0);
  EXPECT_EQ(sh.Result(), "");
}

TEST_F(ShellTest, ProgramThatCannotStartGivesStatusAndText) {
  Shell sh;
  // The name holds spaces and is passed whole; the status says the program was not found and the
  // text names it.
  sh.Execute({dir + "/no such program"});
  EXPECT_EQ(sh.ErrorCode(), Shell::kNotFound);
  EXPECT_NE(sh.Result().find("no such program"), String::npos);

  // The file exists but has no execute bit, which gives a different status from a missing program.
  String notExec = Write("plain.txt", "x");
  sh.Execute({notExec});
  EXPECT_EQ(sh.ErrorCode(), Shell::kNotExecutable);
}

// File names that a spliced command line would break on reach the program as
// one literal argument each, and nothing inside them is run.
TEST_F(ShellTest, HostileFileNamesReachTheProgramLiterally) {
  const String names[] = {
      "a \"quoted\" name.xml",
      "$(touch pwned1).xml",
      "`touch pwned2`.xml",
      "x; touch pwned3 #.xml",
      "back\\slash 'single' & $HOME.xml",
  };
  for (const String& name : names) {
    String path = Write(name, "content of " + name);
    Shell sh;
    sh.WorkingDirectory = dir;
    // With the working directory set to dir, any touch that ran would create its file where Exists
    // looks.
    sh.Execute("cat", {path});
    EXPECT_EQ(sh.ErrorCode(), 0) << name;
    EXPECT_EQ(sh.Result(), "content of " + name);
  }
  EXPECT_FALSE(Exists("pwned1"));
  EXPECT_FALSE(Exists("pwned2"));
  EXPECT_FALSE(Exists("pwned3"));
}

// A user's script is the program itself; document values go in its environment.
TEST_F(ShellTest, ScriptGetsValuesThroughItsEnvironment) {
  // The script prints its two variables joined by a bar; the double quotes keep each value one
  // word inside the script.
  String script = Write("show doc.sh", "#!/bin/sh\nprintf '%s|%s' \"$DOCPATH\" \"$DOCNAME\"\n", true);
  String docName = "it's \"$(touch pwned)\" `id`.xml";
  Shell sh;
  sh.WorkingDirectory = dir;
  sh.SetEnvironment("DOCPATH", dir + "/" + docName);
  sh.SetEnvironment("DOCNAME", docName);
  sh.Execute({script});
  EXPECT_EQ(sh.ErrorCode(), 0) << sh.Result();
  EXPECT_EQ(sh.Result(), dir + "/" + docName + "|" + docName);
  EXPECT_FALSE(Exists("pwned"));
}

TEST_F(ShellTest, SignalsAndTimeLimit) {
  Shell sh;
  sh.Execute("/bin/sh", {"-c", "kill -TERM $$"});
  // A shell killed by SIGTERM (signal 15) is reported as 128 plus the signal number, as a shell
  // reports it in $?.
  EXPECT_EQ(sh.ErrorCode(), 128 + 15);

  // The limit stops the program and what it started.
  sh.TimeOut = 200;
  // The backgrounded sleep is a second process the shell started; the output written before the
  // limit is still returned.
  sh.Execute("/bin/sh", {"-c", "printf started; sleep 30 & sleep 30"});
  EXPECT_TRUE(sh.TimedOut());
  EXPECT_EQ(sh.ErrorCode(), Shell::kTimedOut);
  EXPECT_EQ(sh.Result(), "started");
}

TEST_F(ShellTest, LargeOutputIsReadCompletely) {
  Shell sh;
  // Only the length is checked: all 300000 bytes must arrive.
  sh.Execute("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' a"});
  EXPECT_EQ(sh.ErrorCode(), 0);
  EXPECT_EQ(sh.Result().size(), 300000u);
}

}  // namespace
