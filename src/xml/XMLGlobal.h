// XMLGlobal: the fixed tables that every escape and unescape routine, the name checks and
// the serializer share: ten replacers, seven character sets and, through XML_Constants,
// the shared line-end scanner. One instance, XML_Constants::XMLGlobals, is made at start-up
// and only read afterwards.
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/MSR.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/TesselCharSet.h"
#include "xml/XMLResourceLocator.h"

class XMLGlobal : public RefObject {
 public:
  XMLGlobal() = default;

  // Escape tables.
  Ref<MSR> ECData;       // "]]>" in CDATA content
  Ref<MSR> EExComment;   // "-->" in comment content
  Ref<MSR> EWhiteSpace;  // space, CR, LF, TAB as hexadecimal references
  Ref<MSR> EAttrib;      // "&", "<", ">", "'" in attribute values
  Ref<MSR> EString;      // "&", "<", ">" in character data
  // Unescape tables (DWhiteSpace, DAttrib and DString also decode numeric references).
  Ref<MSR> DCData;
  Ref<MSR> DExComment;
  Ref<MSR> DWhiteSpace;
  Ref<MSR> DAttrib;
  Ref<MSR> DString;

  Ref<TesselCharSet> uXMLToEscapeTagName;     // may not occur in an element name
  Ref<TesselCharSet> uTriBracks;              // "<" and ">"
  Ref<TesselCharSet> uXMLToEscapeAttribName;  // may not occur in an attribute name
  Ref<TesselCharSet> uDTDWhiteAndBStart;      // white space and "(" around an enumeration
  Ref<TesselCharSet> uDTDWhiteAndBEnd;        // white space and ")" around an enumeration
  Ref<TesselCharSet> uXMLNameTokenChar;       // the characters of a name token
  Ref<TesselCharSet> uXMLToEscapeString;      // "<", "&", ">"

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
  Ref<MSR> munge;

 private:
  Ref<MSR> BuildTable(std::initializer_list<std::pair<const char*, const char*>> entries);
};

using XMLGlobalRef = Ref<XMLGlobal>;
