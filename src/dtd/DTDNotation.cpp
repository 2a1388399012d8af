/*
 * Reads a notation declaration's keyword and identifiers after its name, and writes the
 * declaration back as text; FSRender chooses its keyword and quoted values by the flags and
 * identifiers that DTDAfterNameParse sets.
 */
#include "dtd/DTDNotation.h"

#include "dtd/DtdEngine.h"
#include "xml/XmlText.h"

void DTDNotation::DTDAfterNameParse(const Tessel& data, Integer afterName) {
  using XmlText::XMLGetWord;
  using XmlText::XMLTrimQuotes;
  Integer end = 0;
  // The keyword is the word after the name; end becomes where that word stops, so the next read
  // starts after it.
  Data = XMLTrimQuotes(XMLGetWord(data, afterName + 1, end));
  IsPublic = Data.Equals("PUBLIC");
  IsSystem = !IsPublic && Data.Equals("SYSTEM");
  if (!IsPublic && !IsSystem) return;  // no identifiers; not an error

  const Tessel value = XMLTrimQuotes(XMLGetWord(data, end + 1, end));
  if (IsEmpty(value)) {
    Dtd::MakeNewVirtualException("Badly formed NOTATION");
    return;
  }
  if (value.OutWhite(1, kToEnd) == 0) {
    Dtd::MakeNewVirtualException("No value in the notation existed.");
    return;
  }
  if (IsPublic) {
    ExternalRef = value;
    // For PUBLIC, the word after the public identifier (if any) is the system identifier.
    ExternalUrl = XMLTrimQuotes(XMLGetWord(data, end, end));
  } else {
    ExternalUrl = value;
  }
}

void DTDNotation::FSRender(FastString& fs) {
  fs.AppendData("<!NOTATION ");
  fs.AppendData(Name);
  if (IsSystem) {
    fs.AppendData(" SYSTEM ");
  } else if (IsPublic) {
    fs.AppendData(" PUBLIC ");
    if (Exists(ExternalRef)) {
      fs.AppendByte(' ');
      fs.AppendData(XmlText::XMLQuoteString(ExternalRef));
    }
  } else {
    // Neither keyword was read, so only a space stands between the name and any identifier.
    fs.AppendByte(' ');
  }
  if (Exists(ExternalUrl)) {
    fs.AppendByte(' ');
    fs.AppendData(XmlText::XMLQuoteString(ExternalUrl));
  }
  fs.AppendByte('>');
}
