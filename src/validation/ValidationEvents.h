// The validation events: other programs and scripts ask the running program for a
// document's verdict without opening a window. Class "vmko": "vlfp" validates the file
// at an absolute path, "vlfo" a file, "vlst" XML text carried in the event; each gets a
// reply text. Class "aevt" event "pref" brings the preferences window forward.
//
// EditorApp's event handler forwards to HandleAppleEvent. The events arrive through a local
// socket served by the running program (EventServer) and are sent by the command line
// of the same executable (ValidationCommandLine), which answers them in-process when no
// program is running.
#pragma once

#include <functional>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Verdict.h"

class Encoding;
class ParseObserver;
class OffsetTable;
class MarkupNode;

// One event as the handler sees it: its class and ID, its direct parameter ("----") as
// text or as a file, and the reply string.
class AppleEvent : public RefObject {
 public:
  String EventClass;
  String EventID;
  Boolean HasTextParam = false;
  String TextParam;
  Ref<FileRef> FileParam;
  Boolean ReplySet = false;
  String ReplyString;

  // The text parameter of that keyword; empty when the event carries none.
  String StringParam(const String& keyword) const;
  // The file parameter of that keyword; nil when the parameter is not a file.
  Ref<FileRef> FileRefParam(const String& keyword) const;
  void SetReplyString(const String& text) {
    ReplySet = true;
    ReplyString = text;
  }
};

namespace ValidationEvents {

inline constexpr const char* kFileDoesNotExist = "File doesn't exist";
inline constexpr const char* kNoXML = "No XML to validate";

// False while events are answered where nobody can be asked (the command line answering
// in-process): missing DTD and entity files are then taken as declined at once.
extern Boolean AskingAllowed;

// The application's handler of the events that are not validation events (documents
// handed over by a second start); nil: such events are not handled.
extern std::function<Boolean(const Ref<AppleEvent>& event)> OtherEvents;

// True in a process that ends once it has answered (the command line): the tree of the
// document validated last is then left to the exit instead of being torn down node by
// node, which costs about as much as building it. The next validation disposes of it, so
// that a run over many files holds one tree at a time. A validation job never leaves its
// tree: this is for the command line answering in-process, on its own thread.
extern Boolean LeaveLastTreeToExit;

// EditorApp.Event_HandleAppleEvent: true for every event of class "vmko" (replied to) and for
// "aevt"/"pref"; any other event goes to OtherEvents (false without it). Class and ID
// ignore letter case.
Boolean HandleAppleEvent(const Ref<AppleEvent>& event, const String& eventClass, const String& eventID);

// Whether events of the class are validation events ("vmko", any letter case).
Boolean IsValidationEvent(const String& eventClass);
// Sets the reply of a validation event of that ID: its verdict, or the exception met on
// the way. Callable on a validation job's thread: it touches nothing but the event and the
// validation's own state.
void AnswerValidationEvent(const Ref<AppleEvent>& event, const String& eventID);

// The verdict on a document's text (UTF-8, as read from file in encoding): nil when the
// document is valid, else the verdict with its reason, the one every way of validating a
// whole document gives. With tree, the parsed document is handed over (nil when the parse
// failed) for the caller to locate the verdict in and dispose of; positions (optional)
// receives the parse's byte offsets of its nodes; progress hears the parse; useDTD false
// stops at well-formedness ("well-formed" for a well-formed document). The text is let go
// once parsed: a text moved in is freed before the checks.
VerdictRef SourceVerdict(Tessel text, const Ref<FileRef>& file,
                                   const Ref<Encoding>& encoding, Boolean dontAsk,
                                   Ref<MarkupNode>* tree = nullptr,
                                   const Ref<OffsetTable>& positions = nullptr,
                                   const Ref<ParseObserver>& progress = nullptr, Boolean useDTD = true);

// The reply that an event of class "vmko" gets, as HandleAppleEvent sets it.
String Reply(const String& eventID, const Ref<AppleEvent>& event);

}  // namespace ValidationEvents
