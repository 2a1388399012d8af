// The shell object: runs one program with an argument list, waits for it and
// keeps its exit status and output. No command line is ever handed to a shell
// interpreter, so file names and other values reach the program literally,
// whatever quotes, dollar signs or blanks they hold. To run a user's script,
// make the script the program and pass values as arguments or in the
// environment (SetEnvironment).
#pragma once

#include <utility>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Shell : public RefObject {
 public:
  // Exit status of a program that could not be started (not found / not executable).
  static constexpr Integer kNotFound = 127;
  static constexpr Integer kNotExecutable = 126;
  // Exit status after the time limit ran out.
  static constexpr Integer kTimedOut = -1;

  // Runs argv[0] with the arguments argv[1..] and waits for it to end (or for
  // the time limit). A program name without "/" is looked up in PATH.
  void Execute(const std::vector<String>& argv);
  void Execute(const String& program, const std::vector<String>& arguments);

  // Adds or replaces a variable in the environment the next program gets (on
  // top of this process's own environment).
  void SetEnvironment(const String& name, const String& value);
  void ClearEnvironment() { environment_.clear(); }

  // The exit status of the last program: its exit code; 128 + n when signal n
  // ended it; kNotFound / kNotExecutable when it could not be started;
  // kTimedOut when it was stopped at the time limit.
  Integer ErrorCode() const { return errorCode_; }
  // What the program wrote to its standard output and standard error, in the
  // order written, byte for byte.
  const String& Result() const { return result_; }
  bool TimedOut() const { return timedOut_; }

  // Time limit in milliseconds; 0 or less means none. At the limit the
  // program and the processes it started are stopped.
  Integer TimeOut = 0;
  // Folder the program starts in; empty keeps the current one.
  String WorkingDirectory;

 private:
  std::vector<std::pair<String, String>> environment_;
  Integer errorCode_ = 0;
  String result_;
  bool timedOut_ = false;
};
