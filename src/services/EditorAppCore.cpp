// EditorAppCore's free-memory checks, Entities folder and encoding services.
#include "services/EditorAppCore.h"

#include "services/AppDataFolders.h"
#include "services/SystemFlags.h"
#include "services/Numbers.h"
#include "services/AppShellHost.h"
#include "text/EncodingServices.h"
#include "text/EntityConv.h"
#include "text/Files.h"
#include "xml/Verdict.h"

Ref<FileRef> EditorAppCore::EntitiesFolder;

Ref<EntityConv> EditorAppCore::gEntityConv;

// ---- Free memory ------------------------------------------------------------------------

Integer EditorAppCore::FreeMemoryKB() { return 2000000; }

// Passes when the memory checks are switched off; otherwise amountKB must be strictly below the
// fixed 2,000,000, so exactly 2,000,000 is refused.
Boolean EditorAppCore::FreeMemoryKBProceed(Integer amountKB) {
  return SystemFlags::MemoryChecksPass || amountKB < FreeMemoryKB();
}

Boolean EditorAppCore::AskUserFreeMemoryKBProceed(Integer minimumKB, Integer recommendedKB, const String& action) {
  using Numbers::IntStr;
  if (SystemFlags::MemoryChecksPass) return true;
  const Integer free = FreeMemoryKB();
  // With the checks on and the fixed figure, the refusal comes only when minimumKB exceeds
  // 2,000,000.
  if (free < minimumKB) {
    Files::BeepBox("You don't have enough memory to " + action + ".");
    return false;
  }
  // Widened to Int64 so that recommendedKB + 30 cannot overflow; with 2,000,000 free, the question
  // is asked only when recommendedKB is at least 1,999,970.
  if (static_cast<Int64>(free) > static_cast<Int64>(recommendedKB) + 30) return true;
  const String pressed = CurrentAppShellHost().Ask2ButtonsAlert(
      "You are low on memory to " + action + ". The recommended amount free is " + IntStr(recommendedKB) +
          ", but you only have " + IntStr(free) + ".\r\r",
      "Proceed", "Cancel");
  // Any answer other than Proceed, in whatever letter case, counts as Cancel.
  return Tessel(pressed).CompareIgnoringCase("proceed") == 0;
}

// ---- The Entities folder ------------------------------------------------------------------

void EditorAppCore::BuildISOEntities() {
  // On a first start the maps are read from the shipped folder while the user's copy of it is
  // made on a worker; the user's folder is the one kept for what is added later.
  const Ref<FileRef> readFrom = AppDataFolders::FolderToRead("Entities");
  // Set before the checks, so it names the user's item even when start-up quits below.
  EntitiesFolder = AppDataFolders::UserItem("Entities");
  if (!EntitiesFolder || !readFrom) {
    Files::BeepBox("Can't create the entities folder. This folder is necessary for Arbolet to run.");
    CurrentAppShellHost().QuitApplication();
    return;
  }
  // On a first start the user's folder differs from the one read and is made by the copy, so
  // creation and the file-in-place check are skipped.
  const bool copying = readFrom->NativePath() != EntitiesFolder->NativePath();  // the copy makes it
  if (!copying && !EntitiesFolder->Exists()) {
    EntitiesFolder->CreateAsFolder();
  } else if (!copying && !EntitiesFolder->Directory()) {
    Files::BeepBox(
        "There is a file existing in place of the entities folder, please remove this file.");
    CurrentAppShellHost().QuitApplication();
    return;
  }
  // The wait cursor covers only the loading of the maps.
  CurrentAppShellHost().SetWaitCursor(true);
  // Made only on the first call; a rebuild reloads the same converter.
  if (!EditorAppCore::gEntityConv) EditorAppCore::gEntityConv = New<EntityConv>();
  EditorAppCore::gEntityConv->LoadFol(readFrom);
  CurrentAppShellHost().SetWaitCursor(false);
}

Boolean EditorAppCore::_FileShowEntitiesFolder_Action() {
  Files::ShowFolder(EntitiesFolder);
  return true;
}

// Rebuilds by running the whole start-up routine again, quit paths included.
Boolean EditorAppCore::_EntitiesRebuildEntities_Action() {
  BuildISOEntities();
  return true;
}

// ---- Encodings and text checks ------------------------------------------------------------

void EditorAppCore::BuildDefaultEncodings() { EncodingServices::BuildDefaultEncodings(); }

void EditorAppCore::NewSep() { EncodingServices::NewSep(); }

Ref<Verdict> EditorAppCore::ValidateUTF8ByPrefs(const String& text) {
  return EncodingServices::ValidateUTF8ByPrefs(text);
}

Integer EditorAppCore::DetectLineType(const Tessel& text) { return EncodingServices::DetectLineType(text); }
