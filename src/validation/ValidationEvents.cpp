#include "validation/ValidationEvents.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>

#include "platform/runtime/RuntimeException.h"
#include "text/AppEditorEncodingServices.h"
#include "text/BetterEncoding.h"
#include "text/FolderStuff.h"
#include "validation/AppEditorValidation.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "xml/XMLCallBack.h"
#include "xml/XMLIntegerArray.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

String AppleEvent::StringParam(const String& keyword) const {
  return keyword == "----" && HasTextParam ? TextParam : String();
}

Ref<FolderItem> AppleEvent::FolderItemParam(const String& keyword) const {
  return keyword == "----" ? FileParam : nullptr;
}

namespace ValidationEvents {

Boolean AskingAllowed = true;
Boolean LeaveLastTreeToExit = false;

namespace {

// The tree left to the exit. The holder is never destroyed, so the tree stays reachable
// until the process ends and nothing walks it on the way out.
XML_ElementRef& TreeLeftToExit() {
  static auto* held = new XML_ElementRef();
  return *held;
}

// Disposes of the tree left to the exit when another document comes.
void DisposeTreeLeft() {
  XML_ElementRef& held = TreeLeftToExit();
  if (!held) return;
  held->Dispose();
  held = nullptr;
}

// Done with a validated document's tree.
void DropTree(const XML_ElementRef& root) {
  if (LeaveLastTreeToExit)
    TreeLeftToExit() = root;
  else
    root->Dispose();
}

String Lower(String s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// An absolute path as a file item; nil for anything else.
Ref<FolderItem> FileAtAbsolutePath(const String& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != String::npos) return nullptr;
  return New<FolderItem>(path);
}

String ValidateSource(Tessel text, const Ref<FolderItem>& file, const Ref<BetterEncoding>& encoding) {
  DisposeTreeLeft();
  const Boolean dontAsk = !AskingAllowed || !CurrentValidationHost().CanAsk();
  XML_ElementRef root;
  const XMLParseExceptionRef verdict = SourceVerdict(std::move(text), file, encoding, dontAsk, &root);
  if (root) DropTree(root);
  return verdict ? TextOf(verdict->Reason) : String();
}

}  // namespace

XMLParseExceptionRef SourceVerdict(Tessel text, const Ref<FolderItem>& file,
                                   const Ref<BetterEncoding>& encoding, Boolean dontAsk, Ref<XML_Element>* tree,
                                   const Ref<XMLIntegerArray>& positions, const Ref<XMLCallBack>& progress,
                                   Boolean useDTD) {
  if (tree) *tree = nullptr;
  if (IsEmpty(text)) return New<XMLParseException>(String(kNoXML));
  XML_ElementRef root;
  XMLParseExceptionRef error;
  if (!XML_Commands::ParseXMLSource(text, root, error, positions, progress))
    return error ? error : New<XMLParseException>(String(kNoXML));
  // The tree holds copies of what it needs: a text handed over is freed before the checks.
  text = Tessel();
  XMLParseExceptionRef verdict = AppEditorModule::ValidateRoot(root, useDTD, false, file, positions, dontAsk, encoding);
  if (tree)
    *tree = root;
  else
    root->Dispose();
  return verdict;
}

String Reply(const String& eventID, const Ref<AppleEvent>& event) {
  const String id = Lower(eventID);
  if (id == "vlst") {
    // The text's bytes go through the guess, check and conversion a file's bytes go through.
    Ref<BetterEncoding> encoding;
    XMLParseExceptionRef error;
    Tessel text(FolderStuff::DocumentBytesToUTF8(event->StringParam("----"), "text", encoding, error));
    if (error) return TextOf(error->Reason);
    return ValidateSource(std::move(text), nullptr, encoding);
  }

  Ref<FolderItem> file;
  if (id == "vlfp")
    file = FileAtAbsolutePath(event->StringParam("----"));
  else if (id == "vlfo")
    file = event->FolderItemParam("----");
  if (!file) return kFileDoesNotExist;
  // A FIFO, a device, a file too large or a path too long is refused, saying why.
  if (const String refusal = FolderStuff::ReadRefusal(file); !refusal.empty()) return refusal;
  if (!file->Exists()) return kFileDoesNotExist;

  // A file that cannot be opened holds no XML to validate.
  if (!FolderStuff::CanReadFile(file)) return kNoXML;
  Ref<BetterEncoding> encoding;
  XMLParseExceptionRef error;
  Tessel text = FolderStuff::ReadDocumentText(file, encoding, error);
  if (error) return TextOf(error->Reason);
  return ValidateSource(std::move(text), file, encoding);
}

std::function<Boolean(const Ref<AppleEvent>& event)> OtherEvents;

Boolean HandleAppleEvent(const Ref<AppleEvent>& event, const String& eventClass, const String& eventID) {
  const String cls = Lower(eventClass);
  if (cls == "vmko") {
    try {
      event->SetReplyString(Reply(eventID, event));
    } catch (const RuntimeException& failure) {
      XML_Commands::XMLMsgException(failure, "App.HandleAppleEvent");
      event->SetReplyString(String(failure.KindName()) + " exception in: App.HandleAppleEvent");
    } catch (const std::exception& failure) {
      // Whatever a request does, the program answers it and goes on serving.
      XML_Commands::XMLMsgException(failure, "App.HandleAppleEvent");
      const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
      event->SetReplyString(String(memory ? "OutOfMemory" : "Runtime") +
                            " exception in: App.HandleAppleEvent");
    }
    return true;
  }
  if (cls == "aevt" && Lower(eventID) == "pref") {
    CurrentValidationHost().ShowPreferences();
    return true;
  }
  return OtherEvents ? OtherEvents(event) : false;
}

}  // namespace ValidationEvents
