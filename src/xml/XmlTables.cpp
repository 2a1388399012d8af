/*
 * Builds, once, the shared escape and unescape replacers, the character sets and the line-end
 * scanner, and routes two resource events to overridable handlers. Constructor fills each replacer
 * through BuildTable, which points munge at a fresh MultiReplace and feeds every pair to AddStr,
 * so AddStr writes only into the table being built. Inited makes later Constructor calls return at
 * once. The two Event methods call the protected GetResource and IgnoreResourceModification, whose
 * defaults answer nil and false.
 */
#include "xml/XmlTables.h"

#include "platform/bytes/ByteKeyTable.h"
#include "platform/bytes/TesselScanner.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"

Ref<MultiReplace> XmlTables::BuildTable(std::initializer_list<std::pair<const char*, const char*>> entries) {
  // AddStr adds to munge, so munge must point at the new replacer before the first pair; after
  // Constructor it is left holding DString's replacer.
  munge = New<MultiReplace>();
  for (const auto& [search, replacement] : entries) AddStr(search, replacement);
  return munge;
}

void XmlTables::Constructor() {
  if (Inited) return;
  ECData = BuildTable({{"]]>", "]]&gt;"}});
  DCData = BuildTable({{"]]&gt;", "]]>"}, {"]]&#62;", "]]>"}});
  EExComment = BuildTable({{"-->", "--&gt;"}});
  DExComment = BuildTable({{"--&gt;", "-->"}, {"--&#62;", "-->"}});
  EWhiteSpace = BuildTable({{" ", "&#x20;"}, {"\r", "&#xD;"}, {"\n", "&#xA;"}, {"\t", "&#x9;"}});
  // Gets no pairs at all, only the SetXMLEntity setting.
  DWhiteSpace = New<MultiReplace>();
  DWhiteSpace->SetXMLEntity(true);
  EAttrib = BuildTable({{"&", "&amp;"}, {"<", "&#60;"}, {">", "&#62;"}, {"'", "&#39;"}});
  DAttrib = BuildTable({{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}});
  DAttrib->SetXMLEntity(true);
  EString = BuildTable({{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}});
  DString = BuildTable({{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}});
  DString->SetXMLEntity(true);

  uTriBracks = XmlText::XMLStringToCharSet("<>");
  uXMLToEscapeAttribName = XmlText::XMLStringToCharSet(String("<' =\"\r\n\x03\t"));
  uXMLToEscapeTagName = XmlText::XMLStringToCharSet(String("<>? !'\"\r\n\x03\t"));
  uDTDWhiteAndBEnd = XmlText::XMLStringToCharSet(String(")\n\r \t\xC2\xA0"));
  uDTDWhiteAndBStart = XmlText::XMLStringToCharSet(String("(\n\r \t\xC2\xA0"));
  uXMLToEscapeString = XmlText::XMLStringToCharSet("<&>");

  auto lineEnds = New<ByteKeyTable>();
  XML_Constants::XMLLineScanner = New<TesselScanner>(lineEnds);
  for (const char* lineEnd : {"\n", "\r", "\r\n"}) lineEnds->SetValue(lineEnd, Tessel(lineEnd));

  // Set only after every table is made, so a call that fails midway leaves a later call to build
  // everything again.
  Inited = true;
}

XMLResourceLocatorRef XmlTables::EventGetResource(const Tessel& a, const Tessel& b) {
  return GetResource(a, b);
}

Boolean XmlTables::EventIgnoreResourceModification(const Ref<RefObject>& o) {
  return IgnoreResourceModification(o);
}

void XmlTables::AddStr(const String& search, const String& replacement) {
  munge->Add(Tessel(search), Tessel(replacement));
}

XMLResourceLocatorRef XmlTables::GetResource(const Tessel&, const Tessel&) { return nullptr; }

Boolean XmlTables::IgnoreResourceModification(const Ref<RefObject>&) { return false; }
