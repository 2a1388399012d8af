// Every modal dialog of the program goes through one seam, DialogHost: message
// boxes, questions with captioned buttons, one-line text questions, the open,
// save and choose-folder dialogs and the colour picker. The program installs its host
// (the common windows' questions, else QtDialogHost's real Qt dialogs) on the main
// thread at start-up; tests install ScriptedDialogs, which answers from a queue and
// records what was asked, so no test waits on a modal window. A thread that installed
// none (a worker, a test that scripts nothing) gets every dialog cancelled unshown.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/gui/Color.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class QWidget;

struct DialogRequest {
  enum class Kind { Message, Question, TextInput, OpenFile, SaveFile, SelectFolder, Color };
  enum Icon { kNoIcon = -1, kNote = 0, kCaution = 1, kStop = 2, kQuestion = 3 };

  Kind kind = Kind::Message;
  String title;
  // The message, question, prompt or dialog caption.
  String message;
  // Smaller text under the message.
  String explanation;
  Integer icon = kNote;
  // Question: the button captions, first leftmost; default and cancel button
  // as 1-based numbers, 0 for none.
  std::vector<String> buttons;
  Integer defaultButton = 0;
  Integer cancelButton = 0;
  // TextInput: the text the field starts with. SaveFile, OpenFile: the proposed name.
  String text;
  // OpenFile / SaveFile: names of registered file types, separated by ";".
  String fileTypes;
  // The folder the file dialogs start in; empty for the desktop's choice.
  String folder;
  // Color: the colour the picker starts from.
  ::Color color;
  // A job's question: it closes, answered as cancelled, once a stop is requested here (the
  // job stopped), and it drops the keys of its first moments (JobQuestions::kDeafSeconds),
  // which were typed for a window before it came up.
  std::stop_token dismiss;
  bool dropsEarlyKeys = false;
};

struct DialogAnswer {
  bool cancelled = true;
  // Question / Message: the 1-based number of the button pushed, 0 for none.
  Integer button = 0;
  // TextInput: the text confirmed.
  String text;
  // File dialogs: the absolute path chosen.
  String path;
  ::Color color;

  static DialogAnswer Cancel() { return DialogAnswer(); }
  static DialogAnswer Button(Integer number);
  static DialogAnswer Text(const String& text);
  static DialogAnswer Path(const String& path);
  static DialogAnswer Pick(::Color color);
  // For ScriptedDialogs: the question stays up, what is posted to the main thread running as a
  // modal dialog's loop runs it, until the request's dismiss token stops; then it is cancelled
  // (at once, and counted as unanswered, when the request has no token to stop).
  static DialogAnswer UntilDismissed();
  bool untilDismissed = false;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Shows the dialog modally and answers when the user has.
  virtual DialogAnswer Present(const DialogRequest& request) = 0;
};

// The seam's quiet default: every dialog is cancelled, nothing shows.
class QuietDialogs : public DialogHost {
 public:
  DialogAnswer Present(const DialogRequest& request) override;
};

using DialogHostSeam = HostSeam<DialogHost, QuietDialogs>;
// The calling thread's host (QuietDialogs when it installed none).
inline DialogHost& CurrentDialogHost() { return DialogHostSeam::Current(); }
// Installs a host for the calling thread (nullptr: the quiet default); answers the previous one.
inline DialogHost* InstallDialogHost(DialogHost* host) { return DialogHostSeam::Install(host); }

// While it lives, told runs before each dialog, which then goes to the host in force before it
// (someone waiting on the dialog's owner is told that it waits for the person).
class DialogTeller : public DialogHost {
 public:
  explicit DialogTeller(std::function<void()> told);
  ~DialogTeller() override;
  DialogTeller(const DialogTeller&) = delete;
  DialogTeller& operator=(const DialogTeller&) = delete;
  DialogAnswer Present(const DialogRequest& request) override;

 private:
  std::function<void()> told_;
  DialogHost* previous_;
};

// While it lives, each dialog is a job's question: it goes to the host in force before it with
// the job's stop token, closing when the job stops, dropping the keys of its first moments,
// and titled for the window the job is for when it has no title of its own.
class JobQuestions : public DialogHost {
 public:
  // How long a job's question drops the keys typed into it.
  static constexpr double kDeafSeconds = 0.5;
  // Seconds on a monotonic clock; tests replace it.
  static std::function<double()> Clock;

  JobQuestions(std::stop_token dismiss, String forWindow);
  ~JobQuestions() override;
  JobQuestions(const JobQuestions&) = delete;
  JobQuestions& operator=(const JobQuestions&) = delete;
  DialogAnswer Present(const DialogRequest& request) override;

 private:
  std::stop_token dismiss_;
  String forWindow_;
  DialogHost* previous_;
};

// What a job's question adds to the dialog that shows it (dialog, the window of the question)
// while it is up: with the request's dropsEarlyKeys the keys typed into it in its first moments
// are dropped; with a dismiss token, close runs on the main thread once the job stops. The
// dialog hosts make one around their modal loop.
class JobQuestionUp {
 public:
  JobQuestionUp(QWidget* dialog, const DialogRequest& request, std::function<void()> close);
  ~JobQuestionUp();
  JobQuestionUp(const JobQuestionUp&) = delete;
  JobQuestionUp& operator=(const JobQuestionUp&) = delete;
  // The job stopped while the question was up.
  bool Dismissed() const { return state_->dismissed; }
  // The job stopped before its question came up: it is not shown.
  static bool Late(const DialogRequest& request) { return request.dismiss.stop_requested(); }

 private:
  class EarlyKeys;
  // Shared with a close on its way to the main thread, which does nothing once the question is down.
  struct State {
    bool up = true;
    bool dismissed = false;
    std::function<void()> close;
  };
  std::shared_ptr<State> state_;
  std::unique_ptr<EarlyKeys> early_;
  std::unique_ptr<std::stop_callback<std::function<void()>>> dismiss_;
};

// Qt's dialogs. File dialogs filter by the registered file types.
class QtDialogHost : public DialogHost {
 public:
  DialogAnswer Present(const DialogRequest& request) override;
};

// Answers queued by a test; records every request. A request with no queued
// answer is answered as cancelled and counted in `unanswered`.
class ScriptedDialogs : public DialogHost {
 public:
  ScriptedDialogs() : previous_(InstallDialogHost(this)) {}
  ~ScriptedDialogs() override { InstallDialogHost(previous_); }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  ScriptedDialogs& Queue(const DialogAnswer& answer) {
    answers.push_back(answer);
    return *this;
  }
  DialogAnswer Present(const DialogRequest& request) override;

  std::deque<DialogAnswer> answers;
  std::vector<DialogRequest> requests;
  int unanswered = 0;
  // Questions that stayed up until their job stopped (an UntilDismissed answer).
  int dismissed = 0;
  // Runs when a request comes, before it is answered: what happens while the dialog is up.
  std::function<void(const DialogRequest&)> whileShown;

 private:
  DialogHost* previous_;
};

// A message with an OK button, through the seam (the run time's MsgBox, when
// the GUI runs, comes here).
void ShowMessage(const String& message);

// The framework's MsgBox with a button and icon code: buttons 0 OK, 1 OK
// Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel;
// plus 16 stop, 32 question, 48 caution or 64 note icon; plus 256 or 512 to
// make the second or third button the default. Answers 1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No. (The one-argument MsgBox is the run time's.)
Integer MsgBox(const String& message, Integer buttons, const String& title = String());

// A question with up to three buttons: the action button (the default, at the
// right), the cancel button and the alternate action button.
class MessageDialogButton : public RefObject {
 public:
  explicit MessageDialogButton(const String& caption, bool visible) : Caption(caption), Visible(visible) {}
  String Caption;
  bool Visible;
};

class MessageDialog : public RefObject {
 public:
  MessageDialog();
  String Title;
  String Message;
  String Explanation;
  Integer Icon = DialogRequest::kNote;
  Ref<MessageDialogButton> ActionButton;           // "OK", shown
  Ref<MessageDialogButton> CancelButton;           // "Cancel", hidden
  Ref<MessageDialogButton> AlternateActionButton;  // "Don't Save", hidden
  // Shows the question and answers the button pushed, or the cancel button
  // when the dialog was dismissed otherwise (nil when that button is hidden).
  Ref<MessageDialogButton> ShowModal();
};

// The open dialog for files of the named types (";"-separated; "any" or an
// empty text shows every file); nil when cancelled. With startAt, the dialog
// opens on that folder, or on a file's folder with the file's name proposed;
// without, on the folder of the last file an open or save dialog answered, else on the
// home folder.
Ref<FileRef> GetOpenFileRef(const String& fileTypes, const Ref<FileRef>& startAt = nullptr);
// The save dialog proposing defaultName in folder (nil: the folder of the last
// file an open or save dialog answered, else the home folder); nil when cancelled.
Ref<FileRef> GetSaveFileRef(const String& fileTypes, const String& defaultName,
                                  const Ref<FileRef>& folder = nullptr);
// That last folder (nil before any dialog answered a file); tests may set it.
Ref<FileRef>& LastDialogFolder();
// The choose-folder dialog; nil when cancelled.
Ref<FileRef> SelectFolder(const String& prompt = String());
// The colour picker, starting from color; true and color changed when the
// user confirmed, false and color untouched when cancelled.
bool SelectColor(::Color& color, const String& prompt);
