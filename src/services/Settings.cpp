/*
 * Defines the storage for the settings that Settings.h declares. Colours start
 * default-constructed, Booleans false and numbers 0, all placeholders until the rows of
 * SettingsTable.cpp overwrite them. CanSaveNonUTF8 starts true, and each address starts as its
 * default constant.
 */
#include "services/Settings.h"

namespace Settings {

Color MainTextColor;
Color MainTextBackColor;
const char* const kDefaultWebAddress = "https://arbolet.example.org/";
// Each address string starts as a copy of its constant, so the two compare equal until the
// preferences give another value.
String WebAddress = kDefaultWebAddress;
const char* const kDefaultSupportAddress = "support@arbolet.example.org";
String SupportAddress = kDefaultSupportAddress;
const char* const kDefaultDownloadPage = "https://arbolet.example.org/download/";
String DownloadPage = kDefaultDownloadPage;
String MainTextFont;
// This 0 lasts only until the preferences are read; a first start takes the desktop's monospace
// size instead.
Integer MainTextSize = 0;

Color cListWhiteText;
Color cListDarkBlue;
Color cListSelBorder;
Color cListWhite;
Color cListLightBlue;
Color cListBlack;
Color cListAttrib;
Color cListSelAttrib;
Color cDragLine;
Color cListSelEle;
Color cListEle;
Color cDropLine;

Color cTextAttrib;
Color cTextCData;
Color cTextComment;
Color cTextElement;
Color cTextExclam;
Color cTextPI;

Boolean ShowHelpDescs = false;
Boolean TreeViewAttributes = false;
Boolean TreeViewText = false;
Boolean ViewIgnoreWhiteSpace = false;
Boolean ViewHideComments = false;
Boolean ViewHideNameSpaces = false;
Boolean StyleSourceEditor = false;
Boolean MainMapTyping = false;
Boolean FastDTDParse = false;
Boolean OpenFileInTree = false;
Boolean TreeViewInlineElements = false;
Boolean SelectInsertedElement = false;
Boolean SourceIndentIsTab = false;
Boolean TreeViewKeepSelection = false;
Boolean AutoRePosWindows = false;
Boolean SourceIndentTabTrick = false;
// Only a placeholder; a first start takes 50 from the rows.
Integer MaxXMLUndos = 0;
Integer SourceViewIndent = 0;
Integer InsertWhere = 0;
Boolean ToolTipsEnabled = false;
Integer SourceValPeriod = 0;
// The only Boolean here that starts true, matching both of its row's defaults.
Boolean CanSaveNonUTF8 = true;

}  // namespace Settings
