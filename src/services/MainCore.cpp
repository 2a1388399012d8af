// MainCore's free-memory checks, Entities folder and encoding services.
#include "services/MainCore.h"

#include "services/AppDataFolders.h"
#include "services/AppEditorModuleMedia.h"
#include "services/AppEditorModuleValues.h"
#include "services/AppShellHost.h"
#include "text/AppEditorEncodingServices.h"
#include "text/EntityConv.h"
#include "text/FolderStuff.h"
#include "xml/XMLParseException.h"

// Set on every BuildISOEntities call; it stays nil until the first one, and is nil again after a
// call in which AppDataFolders gave no item.
Ref<FolderItem> MainCore::EntitiesFolder;

namespace AppEditorModule {
// Made on the first BuildISOEntities and kept afterwards, so a rebuild reloads the folder into the
// same converter.
Ref<EntityConv> gEntityConv;
}  // namespace AppEditorModule

// ---- Free memory ------------------------------------------------------------------------

Integer MainCore::FreeMemoryKB() { return 2000000; }

Boolean MainCore::FreeMemoryKBProceed(Integer amountKB) {
  // The comparison is strict: asking for exactly the free amount fails unless MemoryChecksPass is
  // set.
  return AppEditorModule::MemoryChecksPass || amountKB < FreeMemoryKB();
}

Boolean MainCore::AskUserFreeMemoryKBProceed(Integer minimumKB, Integer recommendedKB, const String& action) {
  using AppEditorModule::IntStr;
  if (AppEditorModule::MemoryChecksPass) return true;
  const Integer free = FreeMemoryKB();
  if (free < minimumKB) {
    FolderStuff::BeepBox("You don't have enough memory to " + action + ".");
    return false;
  }
  // Widened to Int64 so adding the 30 KB margin cannot overflow Integer. With 2000000 free, a
  // recommendedKB of 1999969 (sum 1999999) passes quietly, while 1999970 (sum 2000000) leads to
  // the alert.
  if (static_cast<Int64>(free) > static_cast<Int64>(recommendedKB) + 30) return true;
  const String pressed = CurrentAppShellHost().Ask2ButtonsAlert(
      "You are low on memory to " + action + ". The recommended amount free is " + IntStr(recommendedKB) +
          ", but you only have " + IntStr(free) + ".\r\r",
      "Proceed", "Cancel");
  // Only a reply that compares equal to "proceed" lets the action go on; Cancel, or any other
  // answer, declines.
  return Tessel(pressed).Operator_Compare("proceed") == 0;
}

// ---- The Entities folder ------------------------------------------------------------------

void MainCore::BuildISOEntities() {
  EntitiesFolder = AppDataFolders::Item("Entities");
  // Without the folder item the application quits, and returning keeps the rest of the set-up from
  // running on a nil folder.
  if (!EntitiesFolder) {
    FolderStuff::BeepBox("Can't create the entities folder. This folder is necessary for Arbolet to run.");
    CurrentAppShellHost().QuitApplication();
    return;
  }
  if (!EntitiesFolder->Exists()) {
    EntitiesFolder->CreateAsFolder();
  } else if (!EntitiesFolder->Directory()) {
    FolderStuff::BeepBox(
        "There is a file existing in place of the entities folder, please remove this file.");
    CurrentAppShellHost().QuitApplication();
    return;
  }
  CurrentAppShellHost().SetWaitCursor(true);
  if (!AppEditorModule::gEntityConv) AppEditorModule::gEntityConv = New<EntityConv>();
  AppEditorModule::gEntityConv->LoadFol(EntitiesFolder);
  CurrentAppShellHost().SetWaitCursor(false);
}

Boolean MainCore::_FileShowEntitiesFolder_Action() {
  FolderStuff::ShowFolder(EntitiesFolder);
  return true;
}

Boolean MainCore::_EntitiesRebuildEntities_Action() {
  BuildISOEntities();
  return true;
}

// ---- Encodings and text checks ------------------------------------------------------------

void MainCore::BuildDefaultEncodings() { AppEditorModule::BuildDefaultEncodings(); }

// NewSep, ValidateUTF8ByPrefs and DetectLineType pass straight to the AppEditorModule functions of
// the same names.
void MainCore::NewSep() { AppEditorModule::NewSep(); }

Ref<XMLParseException> MainCore::ValidateUTF8ByPrefs(const String& text) {
  return AppEditorModule::ValidateUTF8ByPrefs(text);
}

Integer MainCore::DetectLineType(const Tessel& text) { return AppEditorModule::DetectLineType(text); }
