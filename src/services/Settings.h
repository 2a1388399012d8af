// The program's settings. Every part of the program reads them directly;
// EditorAppCore::ReadPrefFile loads them from the preference store at start and
// EditorAppCore::WritePrefs stores them back at quit. Their defaults (on a first start, and
// for a key the preference file lacks) and the ranges of the numbers are the rows of
// SettingsTable.cpp; the values here are only those before the preferences are read.
#pragma once

#include <cstddef>

#include "platform/gui/Color.h"
#include "platform/runtime/Types.h"

namespace Settings {

// The program's addresses, one set, each a setting with one default (kept in the preference
// file only when the user put it there): the web site ("webaddress", named in batch
// reports), the support mail ("supportaddress": "Arbolet Support", batch reports, internal
// error messages) and the download page ("downloadpage", offered by the update check).
extern const char* const kDefaultWebAddress;
extern String WebAddress;
extern const char* const kDefaultSupportAddress;
extern String SupportAddress;
extern const char* const kDefaultDownloadPage;
extern String DownloadPage;

// Text fields.
extern Color MainTextColor;
extern Color MainTextBackColor;
extern String MainTextFont;
extern Integer MainTextSize;

// Tree lists.
extern Color cListWhiteText;  // text of selected rows
extern Color cListDarkBlue;   // background of selected rows
extern Color cListSelBorder;  // border of selected rows
extern Color cListWhite;      // odd rows
extern Color cListLightBlue;  // even rows
extern Color cListBlack;      // text of rows
extern Color cListAttrib;     // attributes in rows
extern Color cListSelAttrib;  // attributes in selected rows
extern Color cDragLine;
extern Color cListSelEle;  // element names in selected rows
extern Color cListEle;     // element names in rows
extern Color cDropLine;

// The coloured source view.
extern Color cTextAttrib;
extern Color cTextCData;
extern Color cTextComment;
extern Color cTextElement;
extern Color cTextExclam;
extern Color cTextPI;

// Views and editing.
extern Boolean ShowHelpDescs;
extern Boolean TreeViewAttributes;
extern Boolean TreeViewText;
extern Boolean ViewIgnoreWhiteSpace;
extern Boolean ViewHideComments;
extern Boolean ViewHideNameSpaces;
extern Boolean StyleSourceEditor;
extern Boolean MainMapTyping;
extern Boolean FastDTDParse;
extern Boolean OpenFileInTree;
extern Boolean TreeViewInlineElements;
extern Boolean SelectInsertedElement;
extern Boolean SourceIndentIsTab;
// Spaces in the source view, saved as one tab per indent: kept for the session only (not in
// the preference file); false at start.
extern Boolean SourceIndentTabTrick;
extern Boolean TreeViewKeepSelection;
extern Boolean AutoRePosWindows;
// Undo levels of the tree view; -1: no limit but free memory. Snapshots also stay within
// a memory budget (kUndoBudgetBytes), the oldest going first.
extern Integer MaxXMLUndos;
inline constexpr std::size_t kUndoBudgetBytes = 256u << 20;
// The source view's indent unit, in characters.
extern Integer SourceViewIndent;
// Where tree-view insertions go: 0 inside at the start, 1 inside at the end, 2 before,
// 3 after the selection.
extern Integer InsertWhere;
extern Boolean ToolTipsEnabled;
// Period of a document window's source-validation timer, in milliseconds.
extern Integer SourceValPeriod;
// A document is saved in the encoding it declares (Document::SaveEncoding); false: saving
// asks to make it UTF-8.
extern Boolean CanSaveNonUTF8;

}  // namespace Settings
