// DTDManager: reading a document's DOCTYPE declaration: the root element name, the public
// and system identifiers, and the internal subset, which is parsed into the manager.
#include "dtd/DTDManager.h"
#include "dtd/DTDMessageError.h"
#include "platform/bytes/ByteSet.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

VerdictRef DTDManager::ExtractXMLDTD(const Ref<MarkupNode>& root, Tessel& publicId,
                                               Tessel& systemId) {
  publicId = Tessel::New();
  systemId = Tessel::New();
  pExternalSubset = false;
  const MarkupNodeRef declaration = root->ElementGet(Tessel("!DOCTYPE"));
  if (!declaration) return MessageError("No DOCTYPE element exists at the start of the XML.");

  // "<!DOCTYPE " + the declaration's text + ">": the text after the keyword, without ">".
  const Tessel rendered = declaration->Render();
  const Integer length = rendered.IsNil() ? 0 : rendered.Length();
  const Tessel text = length > 11 ? rendered.Mid(11, length - 11) : Tessel::New();

  Integer pos = 0;
  RuleRootName = XmlText::XMLGetWord(text, 1, pos);
  if (pos == 0) return MessageError("DTD is empty.");
  // The name ends at "[" or ">" as at white space ("<!DOCTYPE a[...]>").
  if (const Integer cut = RuleRootName.InCharSet(1, kToEnd, ByteSet("[>")); cut > 0) {
    pos -= RuleRootName.Length() - cut + 1;
    RuleRootName = RuleRootName.Left(cut - 1);
  }
  if (IsEmpty(RuleRootName)) return MessageError("Contains no name for the root.");

  const Integer afterRoot = pos;
  const Tessel keyword = XmlText::XMLGetWord(text, pos, pos);
  if (pos == 0) return nullptr;
  const Boolean isSystem = keyword.Equals("SYSTEM");
  const Boolean isPublic = keyword.Equals("PUBLIC");
  Tessel first;
  if (!isSystem && !isPublic) {
    pos = afterRoot;  // a "[" read as the keyword is found again below
  } else {
    first = XmlText::XMLGetWord(text, pos, pos);
  }
  if (isPublic) {
    const Integer remembered = pos;
    const Tessel second = XmlText::XMLGetWord(text, pos, pos);
    if (Exists(second) && second.ByteValue(1) != '[')
      systemId = XmlText::XMLTrimQuotes(second);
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
    if (VerdictRef e = ParseDTD(text.Range(open + 1, close), true)) return e;
  }
  if (isSystem)
    systemId = XmlText::XMLTrimQuotes(first);
  else
    publicId = XmlText::XMLTrimQuotes(first);
  pExternalSubset = Exists(systemId) || Exists(publicId);
  return nullptr;
}
