#include "validation/ValidationEvents.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>

#include "platform/runtime/RuntimeException.h"
#include "text/EncodingServices.h"
#include "text/Encoding.h"
#include "text/Files.h"
#include "platform/runtime/RuntimeHost.h"
#include "validation/DocumentValidation.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "validation/ValidationJob.h"
#include "xml/ParseObserver.h"
#include "xml/OffsetTable.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

String AppleEvent::StringParam(const String& keyword) const {
  return keyword == "----" && HasTextParam ? TextParam : String();
}

Ref<FileRef> AppleEvent::FileRefParam(const String& keyword) const {
  return keyword == "----" ? FileParam : nullptr;
}

namespace ValidationEvents {

Boolean AskingAllowed = true;
Boolean LeaveLastTreeToExit = false;

namespace {

// The tree left to the exit. The holder is never destroyed, so the tree stays reachable
// until the process ends and nothing walks it on the way out.
MarkupNodeRef& TreeLeftToExit() {
  static auto* held = new MarkupNodeRef();
  return *held;
}

// Trees are left to the exit by the command line's own thread alone; a validation job
// (the running program answering over the socket) tears its trees down itself.
Boolean LeavesTrees() { return LeaveLastTreeToExit && !ValidationJobs::Current(); }

// Disposes of the tree left to the exit when another document comes.
void DisposeTreeLeft() {
  if (!LeavesTrees()) return;
  MarkupNodeRef& held = TreeLeftToExit();
  if (!held) return;
  held->Dispose();
  held = nullptr;
}

// Done with a validated document's tree.
void DropTree(const MarkupNodeRef& root) {
  if (LeavesTrees())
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
Ref<FileRef> FileAtAbsolutePath(const String& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != String::npos) return nullptr;
  return New<FileRef>(path);
}

String ValidateSource(Tessel text, const Ref<FileRef>& file, const Ref<Encoding>& encoding) {
  DisposeTreeLeft();
  const Boolean dontAsk = !AskingAllowed || !CurrentValidationHost().CanAsk();
  MarkupNodeRef root;
  const VerdictRef verdict = SourceVerdict(std::move(text), file, encoding, dontAsk, &root);
  if (root) DropTree(root);
  return verdict ? TextOf(verdict->Reason) : String();
}

}  // namespace

VerdictRef SourceVerdict(Tessel text, const Ref<FileRef>& file,
                                   const Ref<Encoding>& encoding, Boolean dontAsk, Ref<MarkupNode>* tree,
                                   const Ref<OffsetTable>& positions, const Ref<ParseObserver>& progress,
                                   Boolean useDTD) {
  if (tree) *tree = nullptr;
  if (IsEmpty(text)) return New<Verdict>(String(kNoXML));
  MarkupNodeRef root;
  VerdictRef error;
  if (!XmlText::ParseXMLSource(text, root, error, positions, progress)) {
    // A parse cut short because its job was told to stop judged nothing.
    if (WorkStopRequested()) return New<Verdict>(String(DocumentValidation::kUserCancelled));
    if (!error) return New<Verdict>(String(kNoXML));
    // Where the parse stopped, as every other break of form says it.
    error->NameThePlace();
    return error;
  }
  // The tree holds copies of what it needs: a text handed over is freed before the checks.
  text = Tessel();
  VerdictRef verdict =
      DocumentValidation::ValidateRoot(root, useDTD, false, file, positions, dontAsk, encoding);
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
    Ref<Encoding> encoding;
    VerdictRef error;
    Tessel text(Files::DocumentBytesToUTF8(event->StringParam("----"), "text", encoding, error));
    if (error) return TextOf(error->Reason);
    return ValidateSource(std::move(text), nullptr, encoding);
  }

  Ref<FileRef> file;
  if (id == "vlfp")
    file = FileAtAbsolutePath(event->StringParam("----"));
  else if (id == "vlfo")
    file = event->FileRefParam("----");
  if (!file) return kFileDoesNotExist;
  // A FIFO, a device, a file too large or a path too long is refused, saying why.
  if (const String refusal = Files::ReadRefusal(file); !refusal.empty()) return refusal;
  if (!file->Exists()) return kFileDoesNotExist;

  // A file that cannot be opened holds no XML to validate.
  if (!Files::CanReadFile(file)) return kNoXML;
  Ref<Encoding> encoding;
  VerdictRef error;
  Tessel text = Files::ReadDocumentText(file, encoding, error);
  if (error) return TextOf(error->Reason);
  return ValidateSource(std::move(text), file, encoding);
}

std::function<Boolean(const Ref<AppleEvent>& event)> OtherEvents;

Boolean IsValidationEvent(const String& eventClass) { return Lower(eventClass) == "vmko"; }

void AnswerValidationEvent(const Ref<AppleEvent>& event, const String& eventID) {
  try {
    event->SetReplyString(Reply(eventID, event));
  } catch (const RuntimeException& failure) {
    XmlText::XMLMsgException(failure, "App.HandleAppleEvent");
    event->SetReplyString(String(failure.KindName()) + " exception in: App.HandleAppleEvent");
  } catch (const std::exception& failure) {
    // Whatever a request does, the program answers it and goes on serving.
    XmlText::XMLMsgException(failure, "App.HandleAppleEvent");
    const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    event->SetReplyString(String(memory ? "OutOfMemory" : "Runtime") + " exception in: App.HandleAppleEvent");
  }
}

Boolean HandleAppleEvent(const Ref<AppleEvent>& event, const String& eventClass, const String& eventID) {
  const String cls = Lower(eventClass);
  if (IsValidationEvent(cls)) {
    AnswerValidationEvent(event, eventID);
    return true;
  }
  if (cls == "aevt" && Lower(eventID) == "pref") {
    CurrentValidationHost().ShowPreferences();
    return true;
  }
  return OtherEvents ? OtherEvents(event) : false;
}

}  // namespace ValidationEvents
