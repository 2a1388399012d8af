#include "validation/ValidationCommandLine.h"

#include <iostream>
#include <iterator>

#include "platform/runtime/StandardFolders.h"
#include "platform/runtime/TextEncoding.h"
#include "text/AppEditorEncodingServices.h"
#include "text/BetterEncodingStuff.h"
#include "text/FolderStuff.h"
#include "validation/EventSocket.h"
#include "validation/MainDTD.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidationHost.h"
#include "xml/XMLParseException.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Constants.h"
#include "xml/XML_Element.h"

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
String PrefText(const Ref<XML_Element>& prefs, const char* key, Boolean& present) {
  Ref<XML_Element> element = prefs->ElementGet(key);
  present = static_cast<bool>(element);
  if (!element) return String();
  const Tessel text = element->FirstText();
  return Exists(text) ? XML_Commands::UnEscapeXMLString(text).ToString() : String();
}

void PrintUsage(std::ostream& err) {
  err << "usage: arbolet --validate PATH...\n"
         "       arbolet --validate-text < FILE\n";
}

}  // namespace

std::function<void()>& InProcessSetUp() {
  static std::function<void()> setUp = DefaultInProcessSetUp;
  return setUp;
}

void DefaultInProcessSetUp() {
  XML_Constants::CreateXMLGlobals();
  if (BetterEncodingStuff::Count() <= 0) AppEditorModule::BuildDefaultEncodings();

  Ref<XML_Element> matches;
  String defaultEncoding;
  InProcessHost& host = Host();
  Ref<FolderItem> folder = SpecialFolder::Preferences();
  Ref<FolderItem> file = folder ? folder->Child("Arbolet") : nullptr;
  if (FolderStuff::CanReadFile(file)) {
    XMLParseExceptionRef error;
    const String text = FolderStuff::ReadFileUTF8(file, error);
    Ref<XML_Element> prefs = New<XML_Element>();
    XMLParseExceptionRef parseError;
    if (!error && !text.empty()) prefs->ParseWhiteLoose(Tessel(text), parseError);
    if (!error && !parseError && prefs->UboundChild() >= 0) {
      Boolean present = false;
      const String fast = PrefText(prefs, "fastdtd", present);
      host.fastDTD = !present || Lower(fast) == "true";
      host.ignoreWhite = Lower(PrefText(prefs, "ignorewhite", present)) == "true";
      AppEditorModule::SkipUTF8Validation = Lower(PrefText(prefs, "SkipUTF8Val", present)) == "true";
      matches = prefs->ElementGet("DTDMatches");
      defaultEncoding = PrefText(prefs, "defenc", present);
    }
  }
  // Files are read with the default encoding the running program would take: the one the
  // preferences name, else Mac Roman.
  Ref<BetterEncoding> encoding =
      defaultEncoding.empty() ? nullptr : BetterEncodingStuff::Get(defaultEncoding);
  EncodingStuff::AssumedUTFIn = encoding ? encoding : BetterEncodingStuff::Get(Encodings::MacRoman());
  MainDTD::BuildDTDMatching(matches);
  InstallValidationHost(&host);
}

Boolean Wanted(const String& firstArgument) {
  return firstArgument == kValidate || firstArgument == kValidateText;
}

int Run(const std::vector<String>& args, std::istream& in, std::ostream& out, std::ostream& err,
        const String& socketPath) {
  if (args.empty() || !Wanted(args[0]) || (args[0] == kValidate && args.size() < 2) ||
      (args[0] == kValidateText && args.size() != 1)) {
    PrintUsage(err);
    return kUsage;
  }

  std::vector<Ref<AppleEvent>> events;
  if (args[0] == kValidateText) {
    Ref<AppleEvent> event = New<AppleEvent>();
    event->EventID = "vlst";
    event->HasTextParam = true;
    event->TextParam.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    events.push_back(event);
  } else {
    for (std::size_t i = 1; i < args.size(); ++i) {
      Ref<AppleEvent> event = New<AppleEvent>();
      event->EventID = "vlfp";
      event->HasTextParam = true;
      // The path as the user gave it, made absolute against the user's current folder.
      event->TextParam = args[i].empty() ? String() : FolderItem(args[i]).NativePath();
      events.push_back(event);
    }
  }

  int status = kAllValid;
  Boolean serverAnswers = !socketPath.empty();
  Boolean setUp = false;
  for (const Ref<AppleEvent>& event : events) {
    event->EventClass = "vmko";
    Boolean handled = false;
    if (serverAnswers) serverAnswers = EventSocket::Send(socketPath, *event, handled);
    if (!serverAnswers) {
      if (!setUp && InProcessSetUp()) InProcessSetUp()();
      setUp = true;
      const Boolean asking = ValidationEvents::AskingAllowed;
      ValidationEvents::AskingAllowed = false;
      ValidationEvents::HandleAppleEvent(event, event->EventClass, event->EventID);
      ValidationEvents::AskingAllowed = asking;
    }
    out << event->ReplyString << '\n';
    if (!event->ReplyString.empty() && event->ReplyString != "well-formed") status = kSomeNotValid;
  }
  out.flush();
  return status;
}

int Run(const std::vector<String>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  return Run(args, in, out, err, EventSocket::SocketPath());
}

}  // namespace ValidationCommandLine
