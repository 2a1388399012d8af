// The command line of the validation events:
//   arbolet --validate PATH...   sends "vlfp" for each path
//   arbolet --validate-text      sends "vlst" with the text read from standard input
//   arbolet --help, --version    print the usage (which names "arbolet [FILE...]", the
//                                editor, too), the version
// Each reply is printed on one line (a valid document prints an empty line): a backslash,
// CR and LF in it are written "\\", "\r" and "\n". Exit status: 0 when every reply is
// empty or "well-formed", 1 when any is not, 2 for a usage error (an unknown option
// included; "--" ends the options) or when the running program gave no usable answer
// (then said on the error output, and the event answered here). The events go to the
// running program when there is one; otherwise they are answered here, without a window,
// and a DTD or entity file that cannot be found is taken as one the user declined to
// look for. Standard input is read up to the size of a request to the program. While the
// running program asks its user a question, one line says so on the error output.
#pragma once

#include <functional>
#include <iosfwd>
#include <vector>

#include "platform/runtime/Types.h"

namespace ValidationCommandLine {

inline constexpr int kAllValid = 0;
inline constexpr int kSomeNotValid = 1;
inline constexpr int kUsage = 2;
inline constexpr int kFailed = 2;

// The first argument asks for the command line: an option other than the GUI toolkit's
// own (an unknown one gets the usage).
Boolean Wanted(const String& firstArgument);

// A reply as one line of output.
String EscapeLine(const String& text);

// Written once to the error output when the running program asks its user a question
// (a DTD to locate) before it answers.
inline constexpr const char* kWaitingLine = "Waiting for an answer in the Arbolet window...";

// Runs the command: args are the arguments after the program's name.
int Run(const std::vector<String>& args, std::istream& in, std::ostream& out, std::ostream& err,
        const String& socketPath);
int Run(const std::vector<String>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The command line as a process runs it: argv[1..] on the standard streams. The process
// ends with the answers, so the last document's tree is left to the exit.
int Run(int argc, char** argv);

// What runs once before the first event answered in-process. The default makes the XML
// tables and the encoding list, reads the settings and the DTD match table from the
// preference file (never writing it) and sets up the DTDs folder.
std::function<void()>& InProcessSetUp();
void DefaultInProcessSetUp();

}  // namespace ValidationCommandLine
