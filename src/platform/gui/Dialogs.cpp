/*
 * Shows the program's dialogs through a replaceable dialog host. The public helpers (MsgBox,
 * MessageDialog, the file and folder choosers, the colour picker) build a DialogRequest, hand it
 * to CurrentDialogHost and read the DialogAnswer back. QtDialogHost shows Qt dialogs, QuietDialogs
 * cancels everything, and ScriptedDialogs replays queued answers and records each request.
 * JobQuestions and DialogTeller install themselves as the host for their lifetime, change or note
 * each request, and pass it on to the host that was in force before them through PresentBefore.
 * JobQuestionUp ties a shown dialog to a job's stop token, so that stopping the job closes the
 * dialog, and can swallow keys typed in its first moments.
 */
#include "platform/gui/Dialogs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QPointer>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>

#include "platform/gui/FileTypes.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/StandardFolders.h"

namespace {

// Converts between the program's UTF-8 strings and QString by byte count rather than by
// terminator, so embedded NUL bytes survive in both directions.
QString Q(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
String S(const QString& s) {
  QByteArray b = s.toUtf8();
  return String(b.constData(), static_cast<size_t>(b.size()));
}

// Icon codes that are not listed show no icon.
QMessageBox::Icon QtIcon(Integer icon) {
  switch (icon) {
    case DialogRequest::kNote:
      return QMessageBox::Information;
    case DialogRequest::kCaution:
      return QMessageBox::Warning;
    case DialogRequest::kStop:
      return QMessageBox::Critical;
    case DialogRequest::kQuestion:
      return QMessageBox::Question;
    default:
      return QMessageBox::NoIcon;
  }
}

DialogAnswer AskWithButtons(const DialogRequest& r) {
  if (JobQuestionUp::Late(r)) return DialogAnswer::Cancel();
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(Q(r.title));
  box.setText(Q(r.message));
  if (!r.explanation.empty()) box.setInformativeText(Q(r.explanation));
  box.setIcon(QtIcon(r.icon));
  // With no captions a single OK button is shown and serves as both default and escape (def and
  // cancel are 1). Otherwise the request's 1-based indices apply, and an index out of range leaves
  // that role unset.
  std::vector<String> captions = r.buttons.empty() ? std::vector<String>{"OK"} : r.buttons;
  std::vector<QPushButton*> buttons;
  // One role for all keeps the captions in the order given.
  for (const String& c : captions)
    buttons.push_back(box.addButton(Q(c).replace('&', "&&"), QMessageBox::ActionRole));
  // Ampersands in the captions are doubled in the loop above so Qt shows them as text instead of
  // taking them as mnemonic markers.
  Integer def = r.buttons.empty() ? 1 : r.defaultButton;
  Integer cancel = r.buttons.empty() ? 1 : r.cancelButton;
  if (def >= 1 && def <= static_cast<Integer>(buttons.size())) box.setDefaultButton(buttons[def - 1]);
  if (cancel >= 1 && cancel <= static_cast<Integer>(buttons.size())) box.setEscapeButton(buttons[cancel - 1]);
  // The job guard lives through exec, so stopping the job rejects the box; Dismissed then turns
  // the result into Cancel, whatever button was clicked.
  const JobQuestionUp job(&box, r, [&box] { box.reject(); });
  // A modal question's own loop: input reaches the question only.
  box.exec();
  if (job.Dismissed()) return DialogAnswer::Cancel();
  // Maps the clicked button back to its 1-based position. A close that leaves no listed button
  // clicked gives Cancel.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return DialogAnswer::Button(static_cast<Integer>(i + 1));
  return DialogAnswer::Cancel();
}

// The folder, with the suggested name appended after '/' when one is given; for example, folder
// /home/a with text x.txt gives /home/a/x.txt, and no folder gives x.txt alone.
QString StartPath(const DialogRequest& r) {
  QString folder = Q(r.folder);
  if (r.text.empty()) return folder;
  return folder.isEmpty() ? Q(r.text) : folder + '/' + Q(r.text);
}

QString Filters(const DialogRequest& r) {
  QStringList list;
  for (const String& f : FileTypes::DialogFilters(r.fileTypes)) list << Q(f);
  // Qt file dialogs expect ';;' between filters.
  return list.join(";;");
}

// A host that stands between the program and the host in force before it hands the dialog to
// that one, standing aside meanwhile.
DialogAnswer PresentBefore(DialogHost* previous, const DialogRequest& request) {
  // InstallDialogHost returns the host it displaces, which is the calling host when called from
  // the current one. While the dialog is up, previous is the current host, so a nested request
  // goes straight to it instead of back through the caller. Back's destructor reinstates the
  // caller even if Present throws.
  DialogHost* self = InstallDialogHost(previous);
  struct Back {
    DialogHost* self;
    ~Back() { InstallDialogHost(self); }
  } back{self};
  return CurrentDialogHost().Present(request);
}

// The open dialog of a job's question (the search for a missing file).
DialogAnswer OpenAsJob(QWidget* parent, const DialogRequest& r) {
  if (JobQuestionUp::Late(r)) return DialogAnswer::Cancel();
  // A dialog object is used instead of the static helper so that JobQuestionUp can watch it and
  // reject it when the job stops.
  QFileDialog dialog(parent, Q(r.message), StartPath(r), Filters(r));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const JobQuestionUp job(&dialog, r, [&dialog] { dialog.reject(); });
  const bool chosen = dialog.exec() == QDialog::Accepted;
  if (job.Dismissed() || !chosen || dialog.selectedFiles().isEmpty()) return DialogAnswer::Cancel();
  return DialogAnswer::Path(S(dialog.selectedFiles().first()));
}

}  // namespace

// Each factory leaves cancelled false and fills only its own field, leaving the others empty or
// zero; a button answer carries the 1-based position of the button.
DialogAnswer DialogAnswer::Button(Integer number) { return {false, number, {}, {}, {}}; }
DialogAnswer DialogAnswer::Text(const String& text) { return {false, 0, text, {}, {}}; }
DialogAnswer DialogAnswer::Path(const String& path) { return {false, 0, {}, path, {}}; }
DialogAnswer DialogAnswer::Pick(::Color color) { return {false, 0, {}, {}, color}; }
// A scripted answer that holds the request until its job stops (see ScriptedDialogs::Present).
DialogAnswer DialogAnswer::UntilDismissed() {
  DialogAnswer a;
  a.untilDismissed = true;
  return a;
}

DialogAnswer QuietDialogs::Present(const DialogRequest&) { return DialogAnswer::Cancel(); }

DialogAnswer QtDialogHost::Present(const DialogRequest& r) {
  // Dialogs come up over whatever window is active; a message and a question share the same button
  // box.
  QWidget* parent = QApplication::activeWindow();
  switch (r.kind) {
    case DialogRequest::Kind::Message:
    case DialogRequest::Kind::Question:
      return AskWithButtons(r);
    case DialogRequest::Kind::TextInput: {
      bool ok = false;
      QString text =
          QInputDialog::getText(parent, Q(r.title), Q(r.message), QLineEdit::Normal, Q(r.text), &ok);
      return ok ? DialogAnswer::Text(S(text)) : DialogAnswer::Cancel();
    }
    case DialogRequest::Kind::OpenFile: {
      // A request that can be dismissed, or must drop early keys, needs a dialog object to hook,
      // so it goes to OpenAsJob; otherwise the static helper is enough.
      if (r.dismiss.stop_possible() || r.dropsEarlyKeys) return OpenAsJob(parent, r);
      QString path = QFileDialog::getOpenFileName(parent, Q(r.message), StartPath(r), Filters(r));
      return path.isEmpty() ? DialogAnswer::Cancel() : DialogAnswer::Path(S(path));
    }
    case DialogRequest::Kind::SaveFile: {
      QString path = QFileDialog::getSaveFileName(parent, Q(r.message), StartPath(r), Filters(r));
      return path.isEmpty() ? DialogAnswer::Cancel() : DialogAnswer::Path(S(path));
    }
    case DialogRequest::Kind::SelectFolder: {
      QString path = QFileDialog::getExistingDirectory(parent, Q(r.message), Q(r.folder));
      return path.isEmpty() ? DialogAnswer::Cancel() : DialogAnswer::Path(S(path));
    }
    case DialogRequest::Kind::Color: {
      QColor c = QColorDialog::getColor(r.color.ToQColor(), parent, Q(r.message));
      return c.isValid() ? DialogAnswer::Pick(::Color::FromQColor(c)) : DialogAnswer::Cancel();
    }
  }
  return DialogAnswer::Cancel();
}

DialogAnswer ScriptedDialogs::Present(const DialogRequest& request) {
  // Every request is recorded and whileShown sees it before any answer is taken. With the queue
  // empty the request counts as unanswered and is cancelled.
  requests.push_back(request);
  if (whileShown) whileShown(request);
  if (answers.empty()) {
    ++unanswered;
    return DialogAnswer::Cancel();
  }
  DialogAnswer a = answers.front();
  answers.pop_front();
  if (a.untilDismissed && !request.dismiss.stop_possible()) {
    // No job could ever close it.
    ++unanswered;
    return DialogAnswer::Cancel();
  }
  if (a.untilDismissed) {
    // Up until the job stops, whichever thread stops it, with the events and the posted work
    // of the main thread running meanwhile, as under a modal dialog.
    QAbstractEventDispatcher* events =
        QCoreApplication::instance() ? QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())
                                     : nullptr;
    // The callback runs on whichever thread stops the token. It wakes both the posted-work queue
    // and the Qt dispatcher, so the wait below notices the stop instead of sleeping on.
    const std::stop_callback wake(request.dismiss, [events] {
      MainThread::Wake();
      if (events) events->wakeUp();
    });
    // Each pass runs the posted work, then blocks for Qt events; without a Qt application it waits
    // on posted work until the stop instead.
    while (!request.dismiss.stop_requested()) {
      MainThread::RunPosted();
      if (events)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      else
        MainThread::RunPostedUntil([&] { return request.dismiss.stop_requested(); });
    }
    // Counted as dismissed and answered as Cancel, as a real dialog closed by its job would be.
    ++dismissed;
    return DialogAnswer::Cancel();
  }
  return a;
}

// Drops the keys typed into a dialog in its first moments: they were on their way to the
// window the person typed in before the dialog came up.
class JobQuestionUp::EarlyKeys : public QObject {
 public:
  explicit EarlyKeys(QWidget* dialog)
      : dialog_(dialog), until_(JobQuestions::Clock() + JobQuestions::kDeafSeconds) {
    // Installed on the whole application because key events go to the focused child widget, not to
    // the dialog itself.
    qApp->installEventFilter(this);
  }
  ~EarlyKeys() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
      return false;
    // Only key events for widgets whose top-level window is this dialog are considered. Once the
    // dialog is destroyed, the QPointer reads null and nothing matches.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != dialog_) return false;
    // true swallows the event; after the deadline keys pass as usual, although the filter stays
    // installed until the guard goes.
    return JobQuestions::Clock() < until_;
  }

 private:
  QPointer<QWidget> dialog_;
  double until_;
};

JobQuestionUp::JobQuestionUp(QWidget* dialog, const DialogRequest& r, std::function<void()> close)
    : state_(std::make_shared<State>()) {
  state_->close = std::move(close);
  if (r.dropsEarlyKeys) early_ = std::make_unique<EarlyKeys>(dialog);
  // A request whose token can never be stopped needs no callback, only the optional key filter.
  if (!r.dismiss.stop_possible()) return;
  // Called on the thread that stops the job: the dialog is closed on its own thread, if it is
  // still up then.
  dismiss_ = std::make_unique<std::stop_callback<std::function<void()>>>(
      r.dismiss, std::function<void()>([state = state_, target = QPointer<QWidget>(dialog)] {
        // The stop may come from any thread, so the close is posted to the dialog's thread as a
        // queued call instead of touching the widget here.
        QMetaObject::invokeMethod(
            target.data(),
            [state] {
              // The queued call may run after the guard is gone; with up cleared it neither marks
              // the question dismissed nor calls close.
              if (!state->up) return;
              state->dismissed = true;
              if (state->close) state->close();
            },
            Qt::QueuedConnection);
      }));
}

JobQuestionUp::~JobQuestionUp() {
  // Destroying a stop_callback waits for a callback already running on another thread, so no new
  // close is posted after this; clearing up then neuters any close already queued.
  dismiss_.reset();
  state_->up = false;
}

// Seconds on the steady clock; being a std::function variable, it can be replaced, and EarlyKeys
// reads whatever it holds.
std::function<double()> JobQuestions::Clock = [] {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
};

JobQuestions::JobQuestions(std::stop_token dismiss, String forWindow)
    : dismiss_(std::move(dismiss)), forWindow_(std::move(forWindow)), previous_(InstallDialogHost(this)) {}

JobQuestions::~JobQuestions() { InstallDialogHost(previous_); }

DialogAnswer JobQuestions::Present(const DialogRequest& request) {
  // Every request made during the job gets the job's stop token, drops early keys, and takes the
  // window name as its title when it has none; then the host that was in force before this one
  // shows it.
  DialogRequest question = request;
  question.dismiss = dismiss_;
  question.dropsEarlyKeys = true;
  if (question.title.empty()) question.title = forWindow_;
  return PresentBefore(previous_, question);
}

void ShowMessage(const String& message) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::Message;
  r.message = message;
  CurrentDialogHost().Present(r);
}

// Decodes the MsgBox flags: the low three bits pick the button set, bits 4 to 6 the icon, and bits
// 8 and 9 the default button. The answer is the code listed for the clicked button.
Integer MsgBox(const String& message, Integer buttons, const String& title) {
  struct Set {
    std::vector<String> captions;
    std::vector<Integer> codes;
    Integer cancel;  // 1-based, 0 none
  };
  static const Set sets[] = {
      {{"OK"}, {1}, 1},
      {{"OK", "Cancel"}, {1, 2}, 2},
      {{"Abort", "Retry", "Ignore"}, {3, 4, 5}, 0},
      {{"Yes", "No", "Cancel"}, {6, 7, 2}, 3},
      {{"Yes", "No"}, {6, 7}, 0},
      {{"Retry", "Cancel"}, {4, 2}, 2},
  };
  Integer kind = buttons & 7;
  // Kinds 6 and 7 fall back to the first set.
  const Set& set = sets[kind <= 5 ? kind : 0];
  DialogRequest r;
  r.kind = DialogRequest::Kind::Question;
  r.title = title;
  r.message = message;
  // 16 stop, 32 question, 48 caution, 64 note.
  static const Integer icons[] = {DialogRequest::kNoIcon, DialogRequest::kStop, DialogRequest::kQuestion,
                                  DialogRequest::kCaution, DialogRequest::kNote};
  // For example, buttons = 36: 36 & 7 is 4, the Yes/No set, and (36 & 0x70) >> 4 is 2, the
  // question icon.
  Integer iconCode = (buttons & 0x70) >> 4;
  r.icon = iconCode <= 4 ? icons[iconCode] : DialogRequest::kNoIcon;
  r.buttons = set.captions;
  // For example, 256 gives default 2; a default past the size of the set falls back to 1.
  Integer def = ((buttons >> 8) & 3) + 1;
  r.defaultButton = def <= static_cast<Integer>(set.captions.size()) ? def : 1;
  r.cancelButton = set.cancel;
  DialogAnswer a = CurrentDialogHost().Present(r);
  if (a.button >= 1 && a.button <= static_cast<Integer>(set.codes.size())) return set.codes[a.button - 1];
  // A cancelled or out-of-range answer returns the code of the set's cancel button, or 0 for sets
  // that have none, such as Yes/No.
  return set.cancel ? set.codes[set.cancel - 1] : 0;
}

MessageDialog::MessageDialog()
    : ActionButton(New<MessageDialogButton>("OK", true)),
      CancelButton(New<MessageDialogButton>("Cancel", false)),
      AlternateActionButton(New<MessageDialogButton>("Don't Save", false)) {}

Ref<MessageDialogButton> MessageDialog::ShowModal() {
  DialogRequest r;
  r.kind = DialogRequest::Kind::Question;
  r.title = Title;
  r.message = Message;
  r.explanation = Explanation;
  r.icon = Icon;
  // Left to right: the alternate action, then cancel, then the action.
  std::vector<Ref<MessageDialogButton>> shown;
  // Only visible buttons are offered, and the default and cancel indices are their positions in
  // that list; for example, with the alternate hidden the list is Cancel then OK, and OK is
  // default 2.
  for (const auto& b : {AlternateActionButton, CancelButton, ActionButton})
    if (b && b->Visible) shown.push_back(b);
  for (size_t i = 0; i < shown.size(); ++i) {
    r.buttons.push_back(shown[i]->Caption);
    if (shown[i] == ActionButton) r.defaultButton = static_cast<Integer>(i + 1);
    if (shown[i] == CancelButton) r.cancelButton = static_cast<Integer>(i + 1);
  }
  DialogAnswer a = CurrentDialogHost().Present(r);
  if (a.button >= 1 && a.button <= static_cast<Integer>(shown.size())) return shown[a.button - 1];
  // A close without a listed button counts as the cancel button when it is visible, else as
  // nullptr.
  return CancelButton && CancelButton->Visible ? CancelButton : nullptr;
}

// One folder for the whole process, shared by the file dialogs and updated by Answered.
Ref<FileRef>& LastDialogFolder() {
  static Ref<FileRef> folder;
  return folder;
}

namespace {
// The answered file, whose folder the next dialog starts in.
Ref<FileRef> Answered(const DialogAnswer& a) {
  // The parent is remembered only when it is a directory. The answered file itself is returned
  // even when it has no usable parent.
  if (a.cancelled || a.path.empty()) return nullptr;
  Ref<FileRef> file = FileRef::At(a.path);
  if (file)
    if (Ref<FileRef> parent = file->Parent(); parent && parent->Directory()) LastDialogFolder() = parent;
  return file;
}

// Where a file dialog starts when the caller names no place: the folder of the last file a
// dialog answered, else the home folder (never the working folder the program was started
// in, which a launcher may leave at "/"); nil when neither is a folder.
Ref<FileRef> StartFolder() {
  if (LastDialogFolder() && LastDialogFolder()->Directory()) return LastDialogFolder();
  Ref<FileRef> home = SpecialFolder::Home();
  return home && home->Directory() ? home : nullptr;
}
}  // namespace

Ref<FileRef> GetOpenFileRef(const String& fileTypes, const Ref<FileRef>& startAt) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::OpenFile;
  r.fileTypes = fileTypes;
  // No startAt uses StartFolder; a directory starts inside it; a file starts in its parent with
  // its name preselected through text.
  if (!startAt) {
    if (Ref<FileRef> in = StartFolder()) r.folder = in->NativePath();
  } else if (startAt->Directory()) {
    r.folder = startAt->NativePath();
  } else if (startAt) {
    Ref<FileRef> parent = startAt->Parent();
    if (parent && parent->Directory()) {
      r.folder = parent->NativePath();
      r.text = startAt->Name();
    }
  }
  return Answered(CurrentDialogHost().Present(r));
}

Ref<FileRef> GetSaveFileRef(const String& fileTypes, const String& defaultName,
                                  const Ref<FileRef>& folder) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::SaveFile;
  r.fileTypes = fileTypes;
  r.text = defaultName;
  // A given folder that is not a directory is passed over in favour of StartFolder.
  const Ref<FileRef> in = folder && folder->Directory() ? folder : StartFolder();
  if (in) r.folder = in->NativePath();
  return Answered(CurrentDialogHost().Present(r));
}

Ref<FileRef> SelectFolder(const String& prompt) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::SelectFolder;
  r.message = prompt;
  DialogAnswer a = CurrentDialogHost().Present(r);
  // Unlike the file dialogs, the chosen folder does not update LastDialogFolder.
  return a.cancelled || a.path.empty() ? nullptr : FileRef::At(a.path);
}

bool SelectColor(::Color& color, const String& prompt) {
  DialogRequest r;
  r.kind = DialogRequest::Kind::Color;
  r.message = prompt;
  r.color = color;
  DialogAnswer a = CurrentDialogHost().Present(r);
  // color is changed only when the dialog was not cancelled.
  if (a.cancelled) return false;
  color = a.color;
  return true;
}

DialogTeller::DialogTeller(std::function<void()> told)
    : told_(std::move(told)), previous_(InstallDialogHost(this)) {}

DialogTeller::~DialogTeller() { InstallDialogHost(previous_); }

DialogAnswer DialogTeller::Present(const DialogRequest& request) {
  // told is called for each request before the request goes, unchanged, to the previous host.
  if (told_) told_();
  return PresentBefore(previous_, request);
}
