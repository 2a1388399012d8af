/*
 * Finds, opens and creates holder windows by scanning the application's window list.
 * FindHolderWindow and FrontHolder look only at HolderWindows that are not closed. FrontHolder
 * also needs a File, and FindHolderWindow's match needs one too, so a window whose load failed
 * never counts. OpenHolder reuses a match before making a new window. NewHolder asks for a name,
 * writes an empty file into the Holders folder and opens it. InstallHolderWindows registers the
 * two window kinds with the application's window host.
 */
#include "holders/HolderWindows.h"

#include "services/AppDataFolders.h"
#include "services/AppWindowsHost.h"
#include "services/HolderFileNames.h"
#include "services/AppRequests.h"
#include "holders/HolderFile.h"
#include "holders/DTDToHolderWindow.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/SafeFileWriter.h"
#include "platform/runtime/StandardFolders.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"

namespace HolderWindows {

namespace {

const char* const kAskNewHolder = "What name for the new Element holder?";
const char* const kDefaultNewHolder = "New Element holder";
const char* const kNewHolderExists =
    "You can't choose that as a name because an Element holder file with that name already exists.";

// Two files match when both are non-nil and either share a native path or Files::FilesAreSame says
// they are the same.
bool SameFile(const Ref<FileRef>& a, const Ref<FileRef>& b) {
  return a && b && (a->NativePath() == b->NativePath() || Files::FilesAreSame(a, b));
}

}  // namespace

Ref<HolderWindow> FindHolderWindow(const Ref<FileRef>& file) {
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    auto* holder = dynamic_cast<HolderWindow*>(w.Get());
    if (holder && !holder->IsClosed() && SameFile(holder->File, file)) return Ref<HolderWindow>(holder);
  }
  return nullptr;
}

Ref<HolderWindow> MakeNewCustomTagWindow(const Ref<FileRef>& file) {
  Ref<HolderWindow> w = NewWindow<HolderWindow>();
  // When the file did not load, LoadFile has already closed the window, so nil is returned.
  if (!w->LoadFile(file)) return nullptr;
  return w;
}

Boolean OpenHolder(const Ref<FileRef>& file) {
  if (!file) return false;
  if (Ref<HolderWindow> w = FindHolderWindow(file)) {
    w->Show();
    return true;
  }
  return static_cast<bool>(MakeNewCustomTagWindow(file));
}

Ref<HolderWindow> FrontHolder() {
  // Window 0 is checked first, and windows without a File are skipped.
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    auto* holder = dynamic_cast<HolderWindow*>(w.Get());
    if (holder && !holder->IsClosed() && holder->File) return Ref<HolderWindow>(holder);
  }
  return nullptr;
}

Array<String> OpenHolderTitles() {
  Array<String> titles;
  // The walk runs from the last index down. For example, with windows A at index 0 and B at index
  // 1, the list is B, A.
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    auto* holder = dynamic_cast<HolderWindow*>(WindowAt(i).Get());
    if (holder && !holder->IsClosed() && holder->File) titles.Append(holder->Title());
  }
  return titles;
}

Ref<FileRef> HoldersFolder() {
  if (AppRequests* app = CurrentAppRequests()) {
    // With an application object, its holder file list is rebuilt when its Holders folder is
    // missing or not a directory. The result is nil if the folder still isn't a directory.
    if (!app->HoldersFolder() || !app->HoldersFolder()->Directory()) app->BuildCustomTagFiles();
    Ref<FileRef> folder = app->HoldersFolder();
    return folder && folder->Directory() ? folder : nullptr;
  }
  Ref<FileRef> folder = AppDataFolders::Item("Holders");
  if (!folder) return nullptr;
  if (!folder->Exists()) SpecialFolder::MakeFolders(folder);
  return folder->Directory() ? folder : nullptr;
}

String NewHolderName(const String& answer) {
  String name;
  // For example, the answer a/b:c becomes abc before ctfName.
  for (const char c : answer)
    if (c != '\\' && c != '/' && c != ':') name += c;
  return HolderFileNames::ctfName(name);
}

Boolean NewHolder() {
  const String answer = AskDialog::AskString(kAskNewHolder, kDefaultNewHolder);
  if (AskDialog::IsCancelAnswer(answer)) return false;
  const String name = NewHolderName(answer);
  if (name.empty()) return false;
  Ref<FileRef> folder = HoldersFolder();
  Ref<FileRef> file = folder ? folder->Child(name + HolderFileNames::kSuffix) : nullptr;
  if (!file) return false;
  if (file->Exists()) {
    Files::BeepBox(kNewHolderExists);
    return false;
  }
  // An empty file loads as an empty holder; it is written out in full on its first close.
  if (!WriteWholeFile(file, String(), "Arbolet Holder")) {
    Files::BeepBox("The holder file '" + file->Name() + "' could not be created.");
    return false;
  }
  // The application rescans the folder before opening the window. Without an application object,
  // OpenHolder opens the file directly.
  if (AppRequests* app = CurrentAppRequests()) {
    app->BuildCustomTagFiles();
    app->MakeNewCustomTagWindow(file);
  } else {
    OpenHolder(file);
  }
  return true;
}

void InstallHolderWindows() {
  // The static flag makes later calls return at once, so each kind is registered only once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  AppWindowsHost::AddWindowKind(
      "WinDTDToHolder", [] { return Ref<Window>(DTDToHolderWindow::Get()); },
      [](const Ref<Window>& w) { return dynamic_cast<DTDToHolderWindow*>(w.Get()) != nullptr; });
  AppWindowsHost::AddWindowKind(
      "WinCustomTags", [] { return Ref<Window>(FrontHolder()); },
      [](const Ref<Window>& w) { return dynamic_cast<HolderWindow*>(w.Get()) != nullptr; });
}

}  // namespace HolderWindows
