// MarkupNode: kinds, names, attributes and new children.
#include "xml/MarkupNode.h"

#include <algorithm>

#include "platform/bytes/FastString.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

// A parsed document holds a node per construct, millions for a large file: keep them small.
static_assert(sizeof(Node) <= 40, "Node grew");
static_assert(sizeof(TextNode) <= 40, "TextNode grew");
static_assert(sizeof(MarkupNode) <= 48, "MarkupNode grew");

namespace {
// Scans from the last entry down, so of equal entries the last one's index is answered; -1 when
// there is no match or no entry.
template <class Side>
Integer IndexFromLast(const Side& values, const TesselArg& wanted) {
  for (Integer i = values.Ubound(); i >= 0; --i)
    if (values[i].Equals(wanted)) return i;
  return -1;
}
}  // namespace

void MarkupNode::ClearSpan() noexcept {
  // Source number 0 is how being bound to no text is stored.
  Span.Clear();
  SetSourceNumber(0);
}

void MarkupNode::Initialise(const Tessel& name, Boolean isEmpty) {
  Text = name;
  IsEmpty = isEmpty;
}

// pos is 1-based, as for every Tessel byte access here.
Integer MarkupNode::NameByte(Integer pos) const { return Text.IsNil() ? -1 : Text.ByteValue(pos); }

Boolean MarkupNode::NameIsBrace() const {
  if (Text.IsNil()) return false;
  const Integer length = Text.Length();
  // Example: "![CDATA[" has 8 bytes, with '!' and '[' at bytes 1 and 2 and '[' at byte 8, so it is
  // a brace. The length of at least 4 requires a keyword byte, which rules out "![[".
  return length >= 4 && Text.ByteValue(1) == '!' && Text.ByteValue(2) == '[' && Text.ByteValue(length) == '[';
}

Boolean MarkupNode::IsRoot() const { return ::IsEmpty(Text); }

Boolean MarkupNode::IsNormal() const {
  if (Text.IsNil()) return false;
  const Integer first = Text.ByteValue(1);
  return first != '!' && first != '?';
}

Boolean MarkupNode::IsPI() const { return NameByte(1) == '?'; }

Boolean MarkupNode::IsExclam() const { return NameByte(1) == '!'; }

Boolean MarkupNode::IsDTD() const { return !Text.IsNil() && Text.Equals("!DOCTYPE"); }

Boolean MarkupNode::IsBrace() const { return NameIsBrace(); }

Boolean MarkupNode::IsTextOnly() const {
  // A document node has no name: nil, or empty as the parser leaves it.
  if (Exists(Text)) return false;
  for (Integer i = UboundChild(); i >= 0; --i)
    if (IsA<MarkupNode>(Child[i])) return false;
  return true;
}

// Examples: "?xml" gives xml, "!DOCTYPE" gives DOCTYPE, and "![INCLUDE[" (10 bytes) gives Mid(3,
// 7), which is INCLUDE; nil gives a new empty tessel.
Tessel MarkupNode::Name() const {
  if (Text.IsNil()) return Tessel::New();
  const Integer first = Text.ByteValue(1);
  if (first == '?') return Text.Mid(2, kToEnd);
  if (first != '!') return Text;
  if (NameIsBrace()) return Text.Mid(3, Text.Length() - 3);
  return Text.Mid(2, kToEnd);
}

void MarkupNode::NameSet(const Tessel& name) {
  // An empty name is stored as given, which makes the node a document node for IsRoot.
  if (::IsEmpty(name)) {
    Text = name;
    return;
  }
  const Integer newFirst = name.ByteValue(1);
  const Integer oldFirst = NameByte(1);
  // A new name that brings its own prefix, or a node that had none, takes the name unchanged.
  if (newFirst == '!' || newFirst == '?' || (oldFirst != '!' && oldFirst != '?')) {
    Text = name;
    return;
  }
  // The 3 extra bytes cover the longest wrapping, "![" plus "[".
  FastString out(name.Length() + 3);
  // Example: "?xml" renamed foo becomes "?foo", and "![INCLUDE[" renamed IGNORE becomes
  // "![IGNORE[".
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

Tessel MarkupNode::AttribGet(const Tessel& name) const {
  const Integer i = AttribNameToNum(name);
  return i < 0 ? Tessel::New() : AttribVals()[i];
}

Tessel MarkupNode::AttribGet(const String& name) const {
  const Integer i = AttribNameToNum(name);
  return i < 0 ? Tessel::New() : AttribVals()[i];
}

Integer MarkupNode::AttribNameToNum(const Tessel& name) const { return IndexFromLast(AttribNames(), name); }

Integer MarkupNode::AttribNameToNum(const String& name) const { return IndexFromLast(AttribNames(), name); }

Boolean MarkupNode::AttribExists(const Tessel& name) const { return AttribNameToNum(name) >= 0; }

Integer MarkupNode::AttribValToNum(const Tessel& value) const { return IndexFromLast(AttribVals(), value); }

// Each attribute takes two entries of the block, its name and its value.
Integer MarkupNode::AttribCount() const { return attribs_.Count() / 2; }

void MarkupNode::AttribAdd(const Tessel& name, const Tessel& value) {
  if (::IsEmpty(name)) return;
  AttribAppend(name, value);
}

void MarkupNode::AttribAdd(const String& name, const String& value) {
  if (name.empty()) return;
  AttribAdd(Tessel(name), Tessel(value));
}

Boolean MarkupNode::AttribAddNotValid(const Tessel& name, const Tessel& value) {
  if (::IsEmpty(name)) return false;
  // An existing name leaves the attributes unchanged.
  if (AttribNameToNum(name) >= 0) return true;
  AttribAppend(name, value);
  return false;
}

void MarkupNode::AttribSafeAdd(const Tessel& name, const Tessel& value) {
  if (::IsEmpty(name)) return;
  // The name is escaped as text and the value as an attribute value, so both are stored in source
  // form.
  AttribAppend(XmlText::EscapeXMLString(name), XmlText::EscapeXMLAttrib(value));
}

void MarkupNode::AttribSafeAdd(const String& name, const String& value) {
  if (name.empty()) return;
  AttribSafeAdd(Tessel(name), Tessel(value));
}

Tessel MarkupNode::AttribSafeGet(const Tessel& name) const {
  const Integer i = AttribNameToNum(name);
  if (i < 0) return Tessel::New();
  return XmlText::UnEscapeXMLAttrib(AttribVals()[i]);
}

void MarkupNode::AttribAlter(const Tessel& name, const Tessel& value) {
  const Integer i = AttribNameToNum(name);
  // A missing name goes through AttribAdd, so an empty name adds nothing.
  if (i < 0)
    AttribAdd(name, value);
  else
    AttribVals()[i] = value;
}

void MarkupNode::AttribDelete(const Tessel& name) { AttribNumDelete(AttribNameToNum(name)); }

void MarkupNode::AttribNumDelete(Integer index) {
  if (index < 0 || index >= AttribCount()) return;
  // The value goes first so that the name still stands at 2 × index.
  attribs_.Remove(2 * index + 1);
  attribs_.Remove(2 * index);
}

void MarkupNode::AttribMove(Integer from, Integer to) {
  const Integer count = AttribCount();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  Tessel* pairs = attribs_.data();
  // Example with attributes A B C: moving 0 to 2 rotates the first six entries so that B's pair
  // comes first, giving B C A; moving 2 to 0 gives C A B.
  if (from < to)
    std::rotate(pairs + 2 * from, pairs + 2 * from + 2, pairs + 2 * to + 2);
  else
    std::rotate(pairs + 2 * to, pairs + 2 * from, pairs + 2 * from + 2);
}

void MarkupNode::AttribInsert(Integer index, const Tessel& name, const Tessel& value) {
  if (index < 0 || index > AttribCount()) throw OutOfBoundsException();
  // The value is inserted first; the name, inserted at the same slot, then pushes the value right
  // behind it.
  attribs_.Insert(2 * index, value);
  attribs_.Insert(2 * index, name);
}

void MarkupNode::AttribClearAll() { attribs_.Clear(); }

Tessel MarkupNode::UnparsedData() const {
  // Other kinds, or a node with no attributes, answer a new empty tessel.
  if ((IsExclam() || IsPI()) && AttribCount() > 0) return AttribNames()[0];
  return Tessel::New();
}

void MarkupNode::UnParsedDataSet(const Tessel& data) {
  if (!IsExclam() && !IsPI()) return;
  AttribClearAll();
  // The data is stored as the only attribute's name; an empty data leaves no attributes at all.
  AttribAdd(data, Tessel::New());
}

TextNodeRef MarkupNode::AppendNewText(const TextNodeRef& node) {
  // Adding a child means the node is no longer written as an empty-element tag.
  IsEmpty = false;
  AppendAsMyChild(node);
  XMLStructureAnalyse(true);
  return node;
}

TextNodeRef MarkupNode::NewTextChild(const Tessel& text) {
  // An empty or nil text adds no child and leaves IsEmpty as it was.
  if (::IsEmpty(text)) return nullptr;
  auto node = New<TextNode>();
  node->Constructor(text, MarkupNodeRef(this));
  return AppendNewText(node);
}

TextNodeRef MarkupNode::NewSafeTextChild(const Tessel& text) {
  if (::IsEmpty(text)) return nullptr;
  auto node = New<TextNode>();
  node->Constructor();
  // The no-argument Constructor does not attach the node, so the parent is set here before the
  // escaped text goes in.
  node->Parent = NodeRef(this);
  node->SetEscapedText(text);
  return AppendNewText(node);
}

void MarkupNode::AddText(const Tessel& text) {
  const bool added = !NewTextChild(text).IsNil();
  // IsEmpty ends up true only when nothing was added and the node has no children.
  IsEmpty = !added && !IsParent();
}

void MarkupNode::AddSafeText(const Tessel& text) {
  const bool added = !NewSafeTextChild(text).IsNil();
  IsEmpty = !added && !IsParent();
}

MarkupNodeRef MarkupNode::NewElementChild(const Tessel& name) {
  auto child = New<MarkupNode>();
  // A nil name is stored as an empty one; the child starts as an empty element until something is
  // added to it.
  child->Initialise(name.IsNil() ? Tessel::New() : name, true);
  IsEmpty = false;
  AppendAsMyChild(child);
  XMLStructureAnalyse(true);
  return child;
}

MarkupNodeRef MarkupNode::NewElementChild(const String& name) { return NewElementChild(Tessel(name)); }

void MarkupNode::AppendElement(const MarkupNodeRef& element) {
  AppendAsMyChild(element);
  IsEmpty = false;
}

MarkupNodeRef MarkupNode::XMLParent() const { return Cast<MarkupNode>(Parent); }




Double MarkupNode::MarkupNodeVers() const { return 3.0; }

void MarkupNode::XMLUTF8Assert() {}

// Answers nil whatever the flag.
NodeRef MarkupNode::XMLStructureAnalyse(Boolean) { return nullptr; }

