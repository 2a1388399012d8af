#include "validation/ValidationCommandLine.h"

#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/runtime/StandardFolders.h"
#include "platform/runtime/TextEncoding.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "text/PreferenceFile.h"
#include "validation/EventSocket.h"
#include "validation/DtdResolver.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidationHost.h"
#include "xml/Verdict.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace ValidationCommandLine {

namespace {

const char kValidate[] = "--validate";
const char kValidateText[] = "--validate-text";

// Answers in-process: nobody to ask, the settings as the preference file has them.
class InProcessHost : public ValidationHost {
 public:
  Boolean fastDTD = true;
  Boolean ignoreWhite = true;
  Boolean FastDTDParse() override { return fastDTD; }
  Boolean ViewIgnoreWhiteSpace() override { return ignoreWhite; }
};

InProcessHost& Host() {
  static InProcessHost host;
  return host;
}

String Lower(String s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The text of a preference key as the store reads it: the first text below the key's
// element, unescaped.
String PrefText(const Ref<MarkupNode>& prefs, const char* key, Boolean& present) {
  Ref<MarkupNode> element = prefs->ElementGet(key);
  present = static_cast<bool>(element);
  if (!element) return String();
  const Tessel text = element->FirstText();
  return Exists(text) ? XmlText::UnEscapeXMLString(text).ToString() : String();
}

void PrintUsage(std::ostream& err) {
  err << "usage: arbolet [FILE...]                  opens the editor, with the files as documents\n"
         "       arbolet --validate [--] PATH...    prints one verdict line per file\n"
         "       arbolet --validate-text < FILE     prints the verdict of standard input\n"
         "       arbolet --help | --version\n";
}

int UsageError(std::ostream& err, const String& why) {
  if (!why.empty()) err << "arbolet: " << EscapeLine(why) << '\n';
  PrintUsage(err);
  return kUsage;
}

// The options the GUI toolkit takes itself (with one dash or two): they start the program.
Boolean ToolkitOption(const String& argument) {
  static const char* const kOptions[] = {"platform",        "platformpluginpath",
                                         "platformtheme",   "plugin",
                                         "qwindowgeometry", "qwindowicon",
                                         "qwindowtitle",    "reverse",
                                         "session",         "style",
                                         "stylesheet",      "widgetcount",
                                         "display",         "geometry",
                                         "title",           "name",
                                         "fontengine",      "nograb",
                                         "dograb",          "sync",
                                         "qmljsdebugger",   "visual",
                                         "ncols",           "cmap"};
  String name = argument.substr(argument.compare(0, 2, "--") == 0 ? 2 : 1);
  name = name.substr(0, name.find('='));
  for (const char* option : kOptions)
    if (name == option) return true;
  return false;
}

// Standard input, up to the size a request may have; false when there is more.
Boolean ReadInput(std::istream& in, String& text) {
  const Int64 limit = EventSocket::CurrentLimits().maxRequestBytes;
  char buffer[65536];
  text.clear();
  while (in) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (static_cast<Int64>(text.size()) > limit) return false;
  }
  return true;
}

}  // namespace

std::function<void()>& InProcessSetUp() {
  static std::function<void()> setUp = DefaultInProcessSetUp;
  return setUp;
}

void DefaultInProcessSetUp() {
  XML_Constants::CreateTheXmlTables();
  // Only a document in another encoding than a Unicode form (or a default encoding named
  // in the preferences) needs the platform encodings: they are admitted when first asked for.
  if (!EncodingCatalog::UTF8()) {
    EncodingServices::BuildUnicodeEncodings();
    EncodingCatalog::AddLater(EncodingServices::BuildOtherEncodings);
  }

  Ref<MarkupNode> matches;
  String defaultEncoding;
  InProcessHost& host = Host();
  Ref<FileRef> folder = SpecialFolder::Preferences();
  Ref<FileRef> file = folder ? folder->Child(PreferenceFile::kFileName) : nullptr;
  if (Files::CanReadFile(file)) {
    VerdictRef error;
    const String text = Files::ReadFileUTF8(file, error);
    Ref<MarkupNode> prefs = New<MarkupNode>();
    VerdictRef parseError;
    if (!error && !text.empty()) prefs->ParseWhiteLoose(Tessel(text), parseError);
    if (!error && !parseError) PreferenceFile::UnwrapRoot(prefs);
    if (!error && !parseError && prefs->UboundChild() >= 0) {
      Boolean present = false;
      const String fast = PrefText(prefs, "fastdtd", present);
      host.fastDTD = !present || Lower(fast) == "true";
      host.ignoreWhite = Lower(PrefText(prefs, "ignorewhite", present)) == "true";
      EncodingServices::SkipUTF8Validation = Lower(PrefText(prefs, "SkipUTF8Val", present)) == "true";
      matches = prefs->ElementGet("DTDMatches");
      defaultEncoding = PrefText(prefs, "defenc", present);
    }
  }
  // Files are read with the default encoding the running program would take: the one the
  // preferences name, else UTF-8.
  Ref<Encoding> encoding =
      defaultEncoding.empty() ? nullptr : EncodingCatalog::Get(defaultEncoding);
  EncodingStuff::AssumedUTFIn = encoding ? encoding : EncodingCatalog::UTF8();
  DtdResolver::BuildDTDMatching(matches);
  InstallValidationHost(&host);
}

String EscapeLine(const String& text) {
  String line;
  line.reserve(text.size());
  for (const char c : text) {
    if (c == '\\')
      line += "\\\\";
    else if (c == '\r')
      line += "\\r";
    else if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  return line;
}

Boolean Wanted(const String& firstArgument) {
  return firstArgument.size() > 1 && firstArgument[0] == '-' && firstArgument != "--" &&
         !ToolkitOption(firstArgument);
}

int Run(const std::vector<String>& args, std::istream& in, std::ostream& out, std::ostream& err,
        const String& socketPath) {
  if (args.empty()) return UsageError(err, String());
  if (args[0] == "--help" || args[0] == "-h") {
    PrintUsage(out);
    return kAllValid;
  }
  if (args[0] == "--version") {
    out << "Arbolet " << ARBOLET_VERSION_TEXT << '\n';
    return kAllValid;
  }
  if (args[0] != kValidate && args[0] != kValidateText)
    return UsageError(err, "unknown option '" + args[0] + "'");
  // Options end at "--"; after it every argument is a path, one beginning with "-" too.
  std::vector<String> paths;
  Boolean optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!optionsEnded && args[i] == "--")
      optionsEnded = true;
    else if (!optionsEnded && args[i].size() > 1 && args[i][0] == '-')
      return UsageError(err, "unknown option '" + args[i] + "'");
    else
      paths.push_back(args[i]);
  }
  if (args[0] == kValidate && paths.empty()) return UsageError(err, "no file to validate");
  if (args[0] == kValidateText && !paths.empty())
    return UsageError(err, "--validate-text reads the document from standard input");

  std::vector<Ref<AppleEvent>> events;
  if (args[0] == kValidateText) {
    Ref<AppleEvent> event = New<AppleEvent>();
    event->EventID = "vlst";
    event->HasTextParam = true;
    if (!ReadInput(in, event->TextParam)) {
      out << "The standard input is larger than "
          << EventSocket::SizeText(EventSocket::CurrentLimits().maxRequestBytes) << " and was not read.\n";
      out.flush();
      return kSomeNotValid;
    }
    events.push_back(event);
  } else {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      Ref<AppleEvent> event = New<AppleEvent>();
      event->EventID = "vlfp";
      event->HasTextParam = true;
      // The path as the user gave it, made absolute against the user's current folder.
      event->TextParam = paths[i].empty() ? String() : FileRef(paths[i]).NativePath();
      events.push_back(event);
    }
  }

  int status = kAllValid;
  Boolean serverAnswers = !socketPath.empty();
  Boolean serverFailed = false;
  Boolean setUp = false;
  Boolean toldWaiting = false;
  for (const Ref<AppleEvent>& event : events) {
    event->EventClass = "vmko";
    Boolean handled = false;
    if (serverAnswers) {
      String why;
      // The program may first ask its user (a DTD to locate): the terminal is told once.
      const EventSocket::Outcome outcome = EventSocket::Send(socketPath, *event, handled, why, [&] {
        if (toldWaiting) return;
        toldWaiting = true;
        err << kWaitingLine << '\n' << std::flush;
      });
      if (outcome == EventSocket::Outcome::kAnswered && !(handled && event->ReplySet)) {
        why = "the running program's answer carries no verdict";
        event->ReplySet = false;
        event->ReplyString.clear();
      }
      serverAnswers = outcome == EventSocket::Outcome::kAnswered && event->ReplySet;
      if (!serverAnswers && outcome != EventSocket::Outcome::kNoProgram) {
        // Never taken for a verdict: said on the error output, then answered here.
        err << "arbolet: " << EscapeLine(why) << "; answering without it\n";
        serverFailed = true;
      }
    }
    if (!serverAnswers) {
      if (!setUp && InProcessSetUp()) InProcessSetUp()();
      setUp = true;
      const Boolean asking = ValidationEvents::AskingAllowed;
      ValidationEvents::AskingAllowed = false;
      ValidationEvents::HandleAppleEvent(event, event->EventClass, event->EventID);
      ValidationEvents::AskingAllowed = asking;
    }
    // One line per file, whatever the reply holds.
    out << EscapeLine(event->ReplyString) << '\n';
    if (!event->ReplyString.empty() && event->ReplyString != "well-formed") status = kSomeNotValid;
  }
  out.flush();
  return serverFailed ? kFailed : status;
}

int Run(const std::vector<String>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  return Run(args, in, out, err, EventSocket::SocketPath());
}

int Run(int argc, char** argv) {
  const std::vector<String> args(argv + 1, argv + argc);
  ValidationEvents::LeaveLastTreeToExit = true;
#if defined(__GLIBC__)
  // One file after the other builds and frees the same tables: the C heap keeps what a file
  // freed for the next one rather than giving it back to the system and taking it again,
  // page fault by page fault (a DTD of each page's own, parsed per page, took a third of
  // its time so). Blocks of some megabytes and more (a large document's text) are mapped
  // on their own still, and go back when freed.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  return Run(args, std::cin, std::cout, std::cerr);
}

}  // namespace ValidationCommandLine
