// DTDManager: reading a document's DOCTYPE declaration: the root element name, the public
// and system identifiers, and the internal subset, which is parsed into the manager.
#include "dtd/DTDManager.h"
#include "dtd/DTDMessageError.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

XMLParseExceptionRef DTDManager::ExtractXMLDTD(const Ref<XML_Element>& root, Tessel& publicId,
                                               Tessel& systemId) {
  publicId = Tessel::New();
  systemId = Tessel::New();
  const XML_ElementRef declaration = root->ElementGet(Tessel("!DOCTYPE"));
  if (!declaration) return MessageError("No DOCTYPE element exists at the start of the XML.");

  // "<!DOCTYPE " + the declaration's text + ">": the text after the keyword, without ">".
  const Tessel rendered = declaration->Render();
  const Integer length = rendered.IsNil() ? 0 : rendered.Length();
  const Tessel text = length > 11 ? rendered.Mid(11, length - 11) : Tessel::New();

  Integer pos = 0;
  RuleRootName = XML_Commands::XMLGetWord(text, 1, pos);
  if (pos == 0) return MessageError("DTD is empty.");
  if (IsEmpty(RuleRootName)) return MessageError("Contains no name for the root.");

  const Integer afterRoot = pos;
  const Tessel keyword = XML_Commands::XMLGetWord(text, pos, pos);
  if (pos == 0) return nullptr;
  const Boolean isSystem = keyword.Equals("SYSTEM");
  const Boolean isPublic = keyword.Equals("PUBLIC");
  Tessel first;
  if (!isSystem && !isPublic) {
    pos = afterRoot;  // a "[" read as the keyword is found again below
  } else {
    first = XML_Commands::XMLGetWord(text, pos, pos);
  }
  if (isPublic) {
    const Integer remembered = pos;
    const Tessel second = XML_Commands::XMLGetWord(text, pos, pos);
    if (Exists(second) && second.ByteValue(1) != '[')
      systemId = XML_Commands::XMLTrimQuotes(second);
    else if (Exists(second))
      pos = remembered;
  }

  const Integer open = text.InByte(pos, kToEnd, '[');
  InBuiltDTD = open > 0;
  if (open > 0) {
    // The subset ends at the last "]" of the declaration: nothing but white space follows
    // it, while a "]" inside an entity value or a comment of the subset does not end it.
    const Integer close = text.InByte(open, kToEnd, ']', false);
    if (close == 0) return MessageError(" ' [ ' type brace didn't close.");
    if (XMLParseExceptionRef e = ParseDTD(text.Range(open + 1, close), true)) return e;
  }
  if (isSystem)
    systemId = XML_Commands::XMLTrimQuotes(first);
  else
    publicId = XML_Commands::XMLTrimQuotes(first);
  return nullptr;
}
