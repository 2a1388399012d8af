// XmlTables: the fixed tables that every escape and unescape routine, the name checks and
// the serializer share: ten replacers, seven character sets and, through XML_Constants,
// the shared line-end scanner. One instance, XML_Constants::TheXmlTables, is made at start-up
// and only read afterwards.
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteSet.h"
#include "xml/XMLResourceLocator.h"

class XmlTables : public RefObject {
 public:
  XmlTables() = default;

  // Escape tables.
  Ref<MultiReplace> ECData;       // "]]>" in CDATA content
  Ref<MultiReplace> EExComment;   // "-->" in comment content
  Ref<MultiReplace> EWhiteSpace;  // space, CR, LF, TAB as hexadecimal references
  Ref<MultiReplace> EAttrib;      // "&", "<", ">", "'" in attribute values
  Ref<MultiReplace> EString;      // "&", "<", ">" in character data
  // Unescape tables (DWhiteSpace, DAttrib and DString also decode numeric references).
  Ref<MultiReplace> DCData;
  Ref<MultiReplace> DExComment;
  Ref<MultiReplace> DWhiteSpace;
  Ref<MultiReplace> DAttrib;
  Ref<MultiReplace> DString;

  Ref<ByteSet> uXMLToEscapeTagName;     // may not occur in an element name
  Ref<ByteSet> uTriBracks;              // "<" and ">"
  Ref<ByteSet> uXMLToEscapeAttribName;  // may not occur in an attribute name
  Ref<ByteSet> uDTDWhiteAndBStart;      // white space and "(" around an enumeration
  Ref<ByteSet> uDTDWhiteAndBEnd;        // white space and ")" around an enumeration
  Ref<ByteSet> uXMLToEscapeString;      // "<", "&", ">"

  // Builds every table, every set and XML_Constants::XMLLineScanner; a second call changes
  // nothing.
  virtual void Constructor();
  // Raise the events below.
  virtual XMLResourceLocatorRef EventGetResource(const Tessel& a, const Tessel& b);
  virtual Boolean EventIgnoreResourceModification(const Ref<RefObject>& o);
  // Adds the pair (as UTF-8 bytes) to the table being built.
  virtual void AddStr(const String& search, const String& replacement);

 protected:
  // Events; the defaults answer nil and false.
  virtual XMLResourceLocatorRef GetResource(const Tessel& a, const Tessel& b);
  virtual Boolean IgnoreResourceModification(const Ref<RefObject>& o);

  Boolean Inited = false;
  // The table that AddStr adds to while the constructor builds the tables.
  Ref<MultiReplace> munge;

 private:
  Ref<MultiReplace> BuildTable(std::initializer_list<std::pair<const char*, const char*>> entries);
};

using XmlTablesRef = Ref<XmlTables>;
