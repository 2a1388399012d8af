#include "widgets/CommonWindows.h"

#include "services/AppShellHost.h"
#include "services/AppRequests.h"
#include "widgets/AskDialog.h"
#include "widgets/QuestionWindow.h"
#include "widgets/WindowPlacement.h"
#include "widgets/MessageWindow.h"
#include "widgets/RenderViewWindow.h"
#include "widgets/DocumentContextMenu.h"
#include "widgets/TextField.h"
#include "validation/BatchValidateWindow.h"
#include "validation/ProgressFeedBackWindow.h"

namespace {

String JoinCaptions(const std::vector<String>& buttons) {
  String joined;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i) joined += '~';
    joined += buttons[i];
  }
  return joined;
}

// The application shell's questions, message window and text viewer, now the real ones.
class CommonShellHost : public AppShellHost {
 public:
  Boolean BeepYesNo(const String& text) override { return AskDialog::BeepYesNo(text); }
  String Ask2ButtonsAlert(const String& message, const String& a, const String& b) override {
    const String answer = AskDialog::Ask2ButtonsAlert(message, a, b);
    return answer.empty() ? b : answer;  // dismissed: the cancel button's caption
  }
  void ShowInMessageWindow(const Ref<Window>& window, const String& title, const String& text) override {
    MessageWindow::Get()->ShowMainSub(window, title, text);
  }
  String MessageWindowText() override {
    Ref<MessageWindow> w = MessageWindow::Existing();
    return w ? w->MainMsg->Text() : String();
  }
  String MessageWindowTitle() override {
    Ref<MessageWindow> w = MessageWindow::Existing();
    return w ? w->Title() : String();
  }
  void ViewXMLInViewer(const Ref<Window>& documentWindow, const NodeRef& node) override {
    if (!node) return;
    NewWindow<RenderViewWindow>()->ShowEle(documentWindow, node);
  }
};

void ShowReport(const String& text, const String& title, const Ref<Window>& owner) {
  Ref<RenderViewWindow> viewer = NewWindow<RenderViewWindow>();
  viewer->SetTextAndTitle(text, title);
  viewer->MyOwner = owner;
}

}  // namespace

DialogAnswer CommonDialogHost::Present(const DialogRequest& original) {
  // A message is a question with the one button "OK": its text is selected and copied as a
  // question's is.
  DialogRequest request = original;
  if (request.kind == DialogRequest::Kind::Message) {
    request.kind = DialogRequest::Kind::Question;
    if (request.buttons.empty()) {
      request.buttons = {"OK"};
      request.defaultButton = request.cancelButton = 1;
    }
  }
  const bool buttons = request.kind == DialogRequest::Kind::Question;
  if (!buttons && request.kind != DialogRequest::Kind::TextInput) return desktop_.Present(request);
  // A job that stopped before its question came up asks nothing.
  if (JobQuestionUp::Late(request)) return DialogAnswer::Cancel();
  Ref<QuestionWindow> w = NewWindow<QuestionWindow>();
  const String message =
      buttons ? request.message : (request.title.empty() ? request.message : request.title);
  const Integer icon =
      request.icon == DialogRequest::kCaution || request.icon == DialogRequest::kStop ? 1 : -1;
  // A question with buttons shows its title (a job's names the window it is for).
  if (buttons && !request.title.empty()) w->SetTitle(request.title);
  // A job's question goes when its job stops, unanswered, and drops the keys of its first moments.
  const JobQuestionUp job(w->Widget(), request, [w] {
    w->Answer = 0;
    w->Hide();
  });
  const String answer =
      w->AskUser(message, icon, buttons, buttons ? JoinCaptions(request.buttons) : request.text,
                 request.defaultButton, request.cancelButton);
  w->Close();
  if (job.Dismissed()) return DialogAnswer::Cancel();
  if (buttons) return w->Answer >= 1 ? DialogAnswer::Button(w->Answer) : DialogAnswer::Cancel();
  return w->Answer == 1 ? DialogAnswer::Text(answer) : DialogAnswer::Cancel();
}

void InstallCommonWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  static CommonShellHost shell;
  static CommonDialogHost dialogs;
  InstallAppShellHost(&shell);
  // A host put behind the seam before start-up (the scripted answers of the program's
  // tests) keeps answering.
  if (DialogHost* earlier = InstallDialogHost(&dialogs)) InstallDialogHost(earlier);
  // The document contextual menu is made of the shared menu classes; a text field's
  // "Open File From Selection" opens through the application object, whose enabling pass
  // puts the item's caption back once no field has changed it.
  DocumentContextMenu::UseForDocumentMenu();
  TextField::OpenDocumentFile = [](const Ref<FileRef>& file) {
    return CurrentAppRequests() && CurrentAppRequests()->OpenFileWorked(file, OpenAs::kDocument);
  };
  AppRequests::SelOpenFileCaptionChanged = &TextField::efChangedSelOpenMenu;
  BatchValidateWindowHooks::ShowText = ShowReport;
  // The validation windows are placed under the docked tool bar like every other window.
  ProgressFeedBackWindowPlacement::PlaceWindow = [](Window& w) {
    WindowPlacement::PlaceWindow(Ref<Window>(&w));
  };
  ProgressFeedBackWindowPlacement::PlaceWindowAsOld = [](Window& w) {
    WindowPlacement::PlaceWindowAsOld(Ref<Window>(&w));
  };
}
