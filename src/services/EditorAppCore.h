// The application object's share of settings and routines that need no window of its
// own: the settings EditorApp keeps, loading and saving every setting through the preference
// store, the free-memory checks, the Entities folder and the encoding and text checks
// that the file routines call. All members are static (there is one application
// object); the application object derives from EditorAppCore, so the members are reached as
// EditorApp's, and they work before it exists (at start-up and in tests).
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class EntityConv;
class Verdict;

struct EditorAppCore {
  // ---- Settings kept by the application object -----------------------------------------

  // Most entries of the recent-files list ("rmenusize").
  static Integer MaxRMenuSize;
  // What start-up does when no document was handed over: 0 nothing, 1 the open dialog,
  // 2 a new document ("onstartup"). Start-up then makes an untitled document whenever
  // none is open.
  static Integer OnStartUp;
  // The recent files, stored as their paths under "recentfiles".
  static Array<Ref<FileRef>> RecentFiles;
  // Titles of the holder windows open at quit, stored under "openctags" last first.
  static Array<String> OpenTagHolders;
  // Text read from files is not checked for valid UTF-8 ("SkipUTF8Val"); the file
  // routines read the same variable.
  static Boolean& SkipUTF8Validation;
  // ReadPrefFile ran to its end; only then may WritePrefs write the file.
  static Boolean PrefsRead;

  // ---- Loading and saving the settings ---------------------------------------------------

  // The name of the preference file in the Preferences folder.
  static const char* const kPrefFileName;
  // Loads every setting from the preference store, or sets the defaults when no usable file
  // was read (and stores them, without writing the file yet). A run-time exception stops
  // the loading, is reported, and keeps the file from being written at quit.
  static void ReadPrefFile();
  // Stores every setting into the preference document in its fixed order and, when the
  // settings were read completely, writes the file.
  static void WritePrefs();
  // The default colours of the tree lists and the coloured source view.
  static void DefaultColors();

  // ---- Free memory ---------------------------------------------------------------------

  // The free-memory figure in KB (a fixed 2,000,000: the system is not asked).
  static Integer FreeMemoryKB();
  // Whether an action needing amountKB may go ahead; shows nothing.
  static Boolean FreeMemoryKBProceed(Integer amountKB);
  // Whether an action may go ahead: refuses with a message below minimumKB, asks between
  // minimumKB and recommendedKB + 30. action names it ("open a file").
  static Boolean AskUserFreeMemoryKBProceed(Integer minimumKB, Integer recommendedKB, const String& action);

  // ---- The Entities folder --------------------------------------------------------------

  // The folder "Entities" beside the application; set by BuildISOEntities.
  static Ref<FileRef> EntitiesFolder;
  // The program's entity converter: made on first use, loaded from the Entities folder by
  // BuildISOEntities (and again whenever the holder folder is rescanned).
  static Ref<EntityConv> gEntityConv;
  // Makes sure the folder exists (quitting when a file stands in its place or no item can
  // be had) and loads its entity maps into EditorAppCore::gEntityConv.
  static void BuildISOEntities();
  // The handlers of the commands FileShowEntitiesFolder and EntitiesRebuildEntities.
  static Boolean _FileShowEntitiesFolder_Action();
  static Boolean _EntitiesRebuildEntities_Action();

  // ---- Encodings and text checks (the file routines call these) -------------------------

  // Fills the encoding registry with the program's list; first thing at start.
  static void BuildDefaultEncodings();
  static void NewSep();
  // nil, or the error at the first byte that is not UTF-8 (unless the check is off).
  static Ref<Verdict> ValidateUTF8ByPrefs(const String& text);
  // The line-ending kind of text: 0 CR, 1 LF, 2 CR LF, -1 mixed; the save setting for none.
  static Integer DetectLineType(const Tessel& text);
};
