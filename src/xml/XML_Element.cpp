// XML_Element: kinds, names, attributes and new children.
#include "xml/XML_Element.h"

#include "platform/bytes/FastString.h"
#include "xml/XMLText.h"
#include "xml/XML_Commands.h"

// A parsed document holds a node per construct, millions for a large file: keep them small.
static_assert(sizeof(TreeVar) <= 56, "TreeVar grew");
static_assert(sizeof(XML_Element) <= 80, "XML_Element grew");

namespace {
// Scans from the end, so when a name was added twice the later entry wins; answers -1 when absent.
// Every attribute lookup by name or value goes through here.
Integer IndexFromLast(const Array<Tessel>& values, const TesselArg& wanted) {
  for (Integer i = values.Ubound(); i >= 0; --i)
    if (values[i].Equals(wanted)) return i;
  return -1;
}
}  // namespace

// The name is stored raw in Text, so a '?' or '!' prefix given here makes a processing instruction
// or declaration.
void XML_Element::Initialise(const Tessel& name, Boolean isEmpty) {
  Text = name;
  IsEmpty = isEmpty;
}

// A nil name answers -1, so tests against '?' and '!' simply fail.
Integer XML_Element::NameByte(Integer pos) const { return Text.IsNil() ? -1 : Text.ByteValue(pos); }

// The brace form is "![" + name + "["; requiring at least 4 bytes keeps the closing '[' apart from
// the opening one. "![INCLUDE[" (10 bytes) gives Name = Mid(3, 7) = "INCLUDE".
Boolean XML_Element::NameIsBrace() const {
  if (Text.IsNil()) return false;
  const Integer length = Text.Length();
  return length >= 4 && Text.ByteValue(1) == '!' && Text.ByteValue(2) == '[' && Text.ByteValue(length) == '[';
}

Boolean XML_Element::IsRoot() const { return ::IsEmpty(Text); }

Boolean XML_Element::IsNormal() const {
  if (Text.IsNil()) return false;
  const Integer first = Text.ByteValue(1);
  return first != '!' && first != '?';
}

Boolean XML_Element::IsPI() const { return NameByte(1) == '?'; }

Boolean XML_Element::IsExclam() const { return NameByte(1) == '!'; }

Boolean XML_Element::IsDTD() const { return !Text.IsNil() && Text.Equals("!DOCTYPE"); }

Boolean XML_Element::IsBrace() const { return NameIsBrace(); }

Boolean XML_Element::IsTextOnly() const {
  // A document node has no name: nil, or empty as the parser leaves it.
  if (Exists(Text)) return false;
  for (Integer i = UboundChild(); i >= 0; --i)
    if (IsA<XML_Element>(Child[i])) return false;
  return true;
}

// Strips the kind marker: "?xml" gives "xml", "!DOCTYPE" gives "DOCTYPE", and a normal name comes
// back as stored.
Tessel XML_Element::Name() const {
  if (Text.IsNil()) return Tessel::New();
  const Integer first = Text.ByteValue(1);
  if (first == '?') return Text.Mid(2, kToEnd);
  if (first != '!') return Text;
  if (NameIsBrace()) return Text.Mid(3, Text.Length() - 3);
  return Text.Mid(2, kToEnd);
}

void XML_Element::NameSet(const Tessel& name) {
  if (::IsEmpty(name)) {
    Text = name;
    return;
  }
  const Integer newFirst = name.ByteValue(1);
  const Integer oldFirst = NameByte(1);
  // A new name carrying its own marker, or any name on a normal element, replaces Text whole;
  // otherwise the old kind's marker is kept.
  if (newFirst == '!' || newFirst == '?' || (oldFirst != '!' && oldFirst != '?')) {
    Text = name;
    return;
  }
  // Three spare bytes cover the widest wrapper, "![" plus "[". Example: with Text "?xml",
  // NameSet("style") stores "?style".
  FastString out(name.Length() + 3);
  if (oldFirst == '?') {
    out.AppendByte('?');
    out.AppendData(name);
  } else if (NameIsBrace()) {
    out.AppendData("![");
    out.AppendData(name);
    out.AppendByte('[');
  } else {
    out.AppendByte('!');
    out.AppendData(name);
  }
  Text = out.GetResult(name);
}

Tessel XML_Element::AttribGet(const Tessel& name) const {
  const Integer i = AttribNameToNum(name);
  return i < 0 ? Tessel::New() : AttribVals[i];
}

Tessel XML_Element::AttribGet(const String& name) const {
  const Integer i = AttribNameToNum(name);
  return i < 0 ? Tessel::New() : AttribVals[i];
}

Integer XML_Element::AttribNameToNum(const Tessel& name) const { return IndexFromLast(AttribNames, name); }

Integer XML_Element::AttribNameToNum(const String& name) const { return IndexFromLast(AttribNames, name); }

Boolean XML_Element::AttribExists(const Tessel& name) const { return AttribNameToNum(name) >= 0; }

Integer XML_Element::AttribValToNum(const Tessel& value) const { return IndexFromLast(AttribVals, value); }

Integer XML_Element::AttribCount() const { return AttribNames.Count(); }

// Empty names are dropped. A repeated name is appended again and shadows the earlier one in
// lookups.
void XML_Element::AttribAdd(const Tessel& name, const Tessel& value) {
  if (::IsEmpty(name)) return;
  AttribNames.Append(name);
  AttribVals.Append(value);
}

void XML_Element::AttribAdd(const String& name, const String& value) {
  if (name.empty()) return;
  AttribAdd(Tessel(name), Tessel(value));
}

// Answers true only when the name is already present, in which case nothing is added. An empty
// name answers false and also adds nothing.
Boolean XML_Element::AttribAddNotValid(const Tessel& name, const Tessel& value) {
  if (::IsEmpty(name)) return false;
  if (AttribNameToNum(name) >= 0) return true;
  AttribNames.Append(name);
  AttribVals.Append(value);
  return false;
}

// The name gets the text escape and the value the attribute escape. AttribSafeGet unescapes only
// the value and matches the name as passed.
void XML_Element::AttribSafeAdd(const Tessel& name, const Tessel& value) {
  if (::IsEmpty(name)) return;
  AttribNames.Append(XML_Commands::EscapeXMLString(name));
  AttribVals.Append(XML_Commands::EscapeXMLAttrib(value));
}

void XML_Element::AttribSafeAdd(const String& name, const String& value) {
  if (name.empty()) return;
  AttribSafeAdd(Tessel(name), Tessel(value));
}

Tessel XML_Element::AttribSafeGet(const Tessel& name) const {
  const Integer i = AttribNameToNum(name);
  if (i < 0) return Tessel::New();
  return XML_Commands::UnEscapeXMLAttrib(AttribVals[i]);
}

void XML_Element::AttribAlter(const Tessel& name, const Tessel& value) {
  const Integer i = AttribNameToNum(name);
  if (i < 0)
    AttribAdd(name, value);
  else
    AttribVals[i] = value;
}

void XML_Element::AttribDelete(const Tessel& name) { AttribNumDelete(AttribNameToNum(name)); }

// A -1 from a failed lookup and any index past the end are ignored. Both arrays lose the same
// slot, so names and values stay paired.
void XML_Element::AttribNumDelete(Integer index) {
  if (index < 0 || index >= AttribCount()) return;
  AttribVals.Remove(index);
  AttribNames.Remove(index);
}

void XML_Element::AttribClearAll() {
  AttribNames.Clear();
  AttribVals.Clear();
}

// Declarations and processing instructions keep their raw body as the first attribute name, with
// an empty value.
Tessel XML_Element::UnparsedData() const {
  if ((IsExclam() || IsPI()) && AttribCount() > 0) return AttribNames[0];
  return Tessel::New();
}

// Replaces every attribute with that single entry. Empty data is dropped by AttribAdd, leaving no
// attributes; normal elements are left unchanged.
void XML_Element::UnParsedDataSet(const Tessel& data) {
  if (!IsExclam() && !IsPI()) return;
  AttribClearAll();
  AttribAdd(data, Tessel::New());
}

XMLTextRef XML_Element::AppendNewText(const XMLTextRef& node) {
  IsEmpty = false;
  AppendAsMyChild(node);
  // XMLStructureAnalyse is a no-op in this class, answering nullptr.
  XMLStructureAnalyse(true);
  return node;
}

XMLTextRef XML_Element::NewTextChild(const Tessel& text) {
  // Empty text adds no node and answers nullptr; the text goes in unescaped.
  if (::IsEmpty(text)) return nullptr;
  auto node = New<XMLText>();
  node->Constructor(text, XML_ElementRef(this));
  return AppendNewText(node);
}

XMLTextRef XML_Element::NewSafeTextChild(const Tessel& text) {
  if (::IsEmpty(text)) return nullptr;
  auto node = New<XMLText>();
  // The new node's Text is still nil here, so SetEscapedText sees neither CDATA nor comment and
  // uses the plain XML escape.
  node->Constructor();
  node->Parent = TreeVarRef(this);
  node->SetEscapedText(text);
  return AppendNewText(node);
}

void XML_Element::AddText(const Tessel& text) {
  const bool added = !NewTextChild(text).IsNil();
  // When nothing was added, the element counts as empty only if it has no children at all.
  IsEmpty = !added && !IsParent();
}

void XML_Element::AddSafeText(const Tessel& text) {
  const bool added = !NewSafeTextChild(text).IsNil();
  IsEmpty = !added && !IsParent();
}

XML_ElementRef XML_Element::NewElementChild(const Tessel& name) {
  auto child = New<XML_Element>();
  // A nil name is stored as an empty Tessel, and the child starts flagged empty.
  child->Initialise(name.IsNil() ? Tessel::New() : name, true);
  IsEmpty = false;
  AppendAsMyChild(child);
  XMLStructureAnalyse(true);
  return child;
}

XML_ElementRef XML_Element::NewElementChild(const String& name) { return NewElementChild(Tessel(name)); }

void XML_Element::AppendElement(const XML_ElementRef& element) {
  AppendAsMyChild(element);
  IsEmpty = false;
}

XML_ElementRef XML_Element::XMLParent() const { return Cast<XML_Element>(Parent); }

Tessel XML_Element::EntitytoNative(const Tessel& text) { return text; }

Tessel XML_Element::NativeToEntity(const Tessel& text) { return text; }

Boolean XML_Element::IsXMLEntities() const { return false; }

Double XML_Element::XML_ElementVers() const { return 3.0; }

void XML_Element::XMLUTF8Assert() {}

TreeVarRef XML_Element::XMLStructureAnalyse(Boolean) { return nullptr; }

void XML_Element::ChildAttached() {
  // Only normal elements drop the empty flag. Declarations, processing instructions and the
  // nameless root keep it.
  if (IsEmpty && IsNormal()) IsEmpty = false;
}
