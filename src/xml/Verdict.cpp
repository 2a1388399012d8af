/*
 * Builds, updates and places error records. The constructors and ClearData reset the fields;
 * Prepend, AddExtraReason and ObjMsgSet edit the message; and the place helpers turn CharPos into
 * a line, a column and a phrase in Reason. NameThePlace does nothing while Line is 0, so
 * SetLineAndColumn must run before it.
 */
#include "xml/Verdict.h"

#include <algorithm>
#include <string>

Verdict::Verdict() { ClearData(); }

Verdict::Verdict(Integer pos, const String& text) { Constructor(pos, text); }

Verdict::Verdict(const String& text) { Constructor(text); }

Verdict::~Verdict() = default;

void Verdict::Constructor(Integer pos, const String& text) {
  ClearData();
  CharPos = pos;
  Reason = Tessel(text);
}

void Verdict::Constructor(const String& text) {
  ClearData();
  Reason = Tessel(text);
}

void Verdict::Constructor() { ClearData(); }

void Verdict::Prepend(const Tessel& text) { Reason = text + Reason; }

void Verdict::GetProgenyPos() {
  if (XML) GetProgenyPosRoot(XML->Root());
}

void Verdict::ClearData() {
  Reason = Tessel::New();
  CharPos = -1;
  ResourceLocator = nullptr;
  XML = nullptr;
  ErrCode = 0;
  ProgenyPos = -1;
  IsFromEntity = false;
  NotWellFormed = false;
  Line = 0;
  Column = 0;
}

void Verdict::GetProgenyPosRoot(const Ref<Node>& root) {
  if (!root) return;
  // FindInProgeny counts from 1, with 0 for root itself, so subtracting one gives a 0-based index.
  // When XML is root or absent the result is negative and ProgenyPos is left alone.
  Integer k = root->FindInProgeny(XML) - 1;
  if (k >= 0) ProgenyPos = k;
}

void Verdict::AddExtraReason(const Tessel& text) { Reason = Reason + "\r\r" + text; }

void Verdict::ObjMsgSet(const Tessel& text, const Ref<RefObject>& obj) {
  Reason = text;
  ErrObj = obj;
}

void Verdict::ReplaceObj(const RefObject* old, const Ref<RefObject>& replacement) {
  // Matched by identity, not by value.
  if (ErrObj.Get() != old) return;
  ErrObj = replacement;
  if (!replacement) Reason = Tessel::New();
}

void Verdict::Dispose() { ClearData(); }

void Verdict::LineAndColumnOf(std::string_view text, Integer pos, Integer& line, Integer& column) {
  line = 1;
  column = 1;
  const std::size_t end = std::min<std::size_t>(pos < 0 ? 0 : static_cast<std::size_t>(pos), text.size());
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  }
}

void Verdict::SetLineAndColumn(std::string_view text) {
  if (CharPos < 0) return;
  LineAndColumnOf(text, CharPos, Line, Column);
}

String Verdict::LineAndColumn() const {
  if (Line <= 0) return String();
  return "line " + std::to_string(Line) + ", column " + std::to_string(Column);
}

void Verdict::NameThePlace() {
  if (CharPos < 0 || Line <= 0 || Reason.IsNil()) return;
  const std::string_view reason = Reason.View();
  // A Reason that already names a place is left unchanged, so repeated calls add nothing.
  if (reason.find(" At byte ") != std::string_view::npos) return;
  // A note after a blank line stays last.
  const std::size_t noteAt = std::min(reason.find("\r\r"), reason.size());
  Reason = Tessel(String(reason.substr(0, noteAt)) + " At byte " + std::to_string(CharPos) + ", " +
                  LineAndColumn() + "." + String(reason.substr(noteAt)));
}
