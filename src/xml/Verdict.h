// Verdict: the one error record of the XML and DTD layer. It travels as a
// value (returned, or handed back through a by-reference argument; nil means success)
// and is never thrown. Every field is public: producers fill what they know.
#pragma once

#include <string_view>

#include "platform/runtime/Ref.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Disposable.h"
#include "platform/bytes/Tessel.h"
#include "xml/Node.h"

class Verdict : public RefObject, public RuntimeException, public Disposable {
 public:
  // Constructor(): every field cleared.
  Verdict();
  // Constructor(pos, text): CharPos := pos, Reason := text.
  Verdict(Integer pos, const String& text);
  // Constructor(text): Reason := text, CharPos stays -1.
  explicit Verdict(const String& text);
  ~Verdict() override;

  const char* KindName() const override { return "XMLParse"; }

  // The message shown to the user (UTF-8).
  Tessel Reason;
  // Byte position of the error in the source text; -1 when none was recorded.
  Integer CharPos = -1;
  // The resource holding the error when it is not the document itself.
  Ref<RefObject> ResourceLocator;
  // The node the error is about.
  Ref<Node> XML;
  // A producer's classification code; 0 = none.
  Integer ErrCode = 0;
  // Index of XML among the descendants of a root in document order; -1 when none.
  Integer ProgenyPos = -1;
  // XML lies in a tree parsed from an entity's replacement text.
  Boolean IsFromEntity = false;
  // The error breaks well-formedness, though it was found while the document was checked
  // against its DTD (in the text of an entity the document refers to).
  Boolean NotWellFormed = false;
  // The object whose check produced Reason (kept by ClearData).
  Ref<RefObject> ErrObj;
  // The DTD rule whose check failed (kept by ClearData).
  Ref<RefObject> Rule;

  virtual void Constructor(Integer pos, const String& text);
  virtual void Constructor(const String& text);
  virtual void Constructor();
  // Reason := text + Reason. A nil text raises NilObjectException.
  virtual void Prepend(const Tessel& text);
  // GetProgenyPosRoot(XML.Root) when XML is set.
  virtual void GetProgenyPos();
  // Resets every field but ErrObj and Rule.
  virtual void ClearData();
  // ProgenyPos := the document-order index of XML below root (root excluded); unchanged
  // when root is nil or XML is not below it.
  virtual void GetProgenyPosRoot(const Ref<Node>& root);
  // Reason := Reason + CR CR + text.
  virtual void AddExtraReason(const Tessel& text);
  virtual void ObjMsgSet(const Tessel& text, const Ref<RefObject>& obj);
  // Hands the claim on Reason from old to replacement; a nil replacement withdraws it.
  virtual void ReplaceObj(const RefObject* old, const Ref<RefObject>& replacement);
  // Disposable: ClearData.
  void Dispose() override;

  // The line and column (1-based, the column in characters) of CharPos in the text the
  // error was found in; 0 when not known.
  Integer Line = 0;
  Integer Column = 0;
  // Line and Column from the text CharPos counts in.
  void SetLineAndColumn(std::string_view text);
  // "line L, column C"; empty when not known.
  String LineAndColumn() const;
  // Reason names the place: " At byte N, line L, column C." is added to its first
  // paragraph when CharPos and Line are known and Reason names no place yet.
  void NameThePlace();
  // The line and column (1-based; the column in characters, a line ending at CR LF, CR or
  // LF) of byte position pos (from 0) of UTF-8 text.
  static void LineAndColumnOf(std::string_view text, Integer pos, Integer& line, Integer& column);

  Integer BytePos() const { return CharPos; }
  void SetBytePos(Integer pos) { CharPos = pos; }
};

using VerdictRef = Ref<Verdict>;
