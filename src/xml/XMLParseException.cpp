/*
 * Carries one parse error: a reason text, a character position, an error code, the object at fault
 * and the XML node it belongs to. Every constructor and Dispose starts from ClearData, so unset
 * fields read as -1, null, zero or false.
 */
#include "xml/XMLParseException.h"

XMLParseException::XMLParseException() { ClearData(); }

XMLParseException::XMLParseException(Integer pos, const String& text) { Constructor(pos, text); }

XMLParseException::XMLParseException(const String& text) { Constructor(text); }

XMLParseException::~XMLParseException() = default;

void XMLParseException::Constructor(Integer pos, const String& text) {
  ClearData();
  CharPos = pos;
  Reason = Tessel(text);
}

void XMLParseException::Constructor(const String& text) {
  ClearData();
  Reason = Tessel(text);
}

void XMLParseException::Constructor() { ClearData(); }

void XMLParseException::Prepend(const Tessel& text) { Reason = text + Reason; }

// ProgenyPos is looked up only when an XML node is attached; otherwise it keeps -1.
void XMLParseException::GetProgenyPos() {
  if (XML) GetProgenyPosRoot(XML->Root());
}

void XMLParseException::ClearData() {
  Reason = Tessel::New();
  CharPos = -1;
  ResourceLocator = nullptr;
  XML = nullptr;
  ErrCode = 0;
  ProgenyPos = -1;
  IsFromEntity = false;
}

void XMLParseException::GetProgenyPosRoot(const Ref<TreeVar>& root) {
  if (!root) return;
  // k >= 0 needs FindInProgeny to answer at least 1. Any lower answer leaves ProgenyPos as it was.
  Integer k = root->FindInProgeny(XML) - 1;
  if (k >= 0) ProgenyPos = k;
}

void XMLParseException::AddExtraReason(const Tessel& text) { Reason = Reason + "\r\r" + text; }

void XMLParseException::ObjMsgSet(const Tessel& text, const Ref<RefObject>& obj) {
  Reason = text;
  ErrObj = obj;
}

void XMLParseException::ReplaceObj(const RefObject* old, const Ref<RefObject>& replacement) {
  if (ErrObj.Get() != old) return;
  ErrObj = replacement;
  // Clearing the object also clears the reason that described it.
  if (!replacement) Reason = Tessel::New();
}

void XMLParseException::Dispose() { ClearData(); }
