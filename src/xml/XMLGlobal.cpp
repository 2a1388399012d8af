/*
 * Builds the shared escape and unescape replacers and character sets once, and passes the two
 * resource events on to handlers that subclasses can override. BuildTable points munge at a new
 * replacer and fills it through the virtual AddStr, so a subclass that overrides AddStr sees every
 * pair. Constructor checks Inited first, so a second call keeps the tables the first call built.
 */
#include "xml/XMLGlobal.h"

#include "platform/bytes/TesselDictionary.h"
#include "platform/bytes/TesselScanner.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Constants.h"

Ref<MSR> XMLGlobal::BuildTable(std::initializer_list<std::pair<const char*, const char*>> entries) {
  // munge is the one target of AddStr, so tables must be built one at a time. The table just built
  // stays referenced by munge until the next BuildTable call replaces it.
  munge = New<MSR>();
  for (const auto& [search, replacement] : entries) AddStr(search, replacement);
  return munge;
}

void XMLGlobal::Constructor() {
  if (Inited) return;
  // Each escape table has an unescape table to match. The unescape side also accepts the decimal
  // reference, so both ']]&gt;' and ']]&#62;' turn back into ']]>'.
  ECData = BuildTable({{"]]>", "]]&gt;"}});
  DCData = BuildTable({{"]]&gt;", "]]>"}, {"]]&#62;", "]]>"}});
  EExComment = BuildTable({{"-->", "--&gt;"}});
  DExComment = BuildTable({{"--&gt;", "-->"}, {"--&#62;", "-->"}});
  EWhiteSpace = BuildTable({{" ", "&#x20;"}, {"\r", "&#xD;"}, {"\n", "&#xA;"}, {"\t", "&#x9;"}});
  // DWhiteSpace holds no pairs: it decodes only through the XML-entity mode set on the next line.
  DWhiteSpace = New<MSR>();
  DWhiteSpace->SetXMLEntity(true);
  // EAttrib writes '<', '>' and the apostrophe as decimal references rather than named ones. The
  // double quote is not in this table.
  EAttrib = BuildTable({{"&", "&amp;"}, {"<", "&#60;"}, {">", "&#62;"}, {"'", "&#39;"}});
  DAttrib = BuildTable({{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}});
  DAttrib->SetXMLEntity(true);
  EString = BuildTable({{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}});
  DString = BuildTable({{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}});
  DString->SetXMLEntity(true);

  uTriBracks = XML_Commands::XMLStringToCharSet("<>");
  uXMLToEscapeAttribName = XML_Commands::XMLStringToCharSet(String("<' =\"\r\n\x03\t"));
  uXMLToEscapeTagName = XML_Commands::XMLStringToCharSet(String("<>? !'\"\r\n\x03\t"));
  uDTDWhiteAndBEnd = XML_Commands::XMLStringToCharSet(String(")\n\r \t\xC2\xA0"));
  uDTDWhiteAndBStart = XML_Commands::XMLStringToCharSet(String("(\n\r \t\xC2\xA0"));
  uXMLNameTokenChar =
      XML_Commands::XMLStringToCharSet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:_.-");
  uXMLToEscapeString = XML_Commands::XMLStringToCharSet("<&>");

  // lineEnds is handed to the scanner as a Ref, so the three line ends set after the scanner is
  // made are the ones it sees.
  auto lineEnds = New<TesselDictionary>();
  XML_Constants::XMLLineScanner = New<TesselScanner>(lineEnds);
  for (const char* lineEnd : {"\n", "\r", "\r\n"}) lineEnds->SetValue(lineEnd, Tessel(lineEnd));

  // Set only after every table and set exists, so an early return above never leaves a half-built
  // instance marked as done.
  Inited = true;
}

// These public entry points raise the protected events, so callers reach a subclass's handlers
// through virtual dispatch.
XMLResourceLocatorRef XMLGlobal::EventGetResource(const Tessel& a, const Tessel& b) {
  return GetResource(a, b);
}

Boolean XMLGlobal::EventIgnoreResourceModification(const Ref<RefObject>& o) {
  return IgnoreResourceModification(o);
}

void XMLGlobal::AddStr(const String& search, const String& replacement) {
  munge->Add(Tessel(search), Tessel(replacement));
}

// Default handlers: no resource is found and no modification is ignored.
XMLResourceLocatorRef XMLGlobal::GetResource(const Tessel&, const Tessel&) { return nullptr; }

Boolean XMLGlobal::IgnoreResourceModification(const Ref<RefObject>&) { return false; }
