/*
 * Parses an element declaration into a tree of ContentModelGroup particles and checks elements
 * against it. DTDAfterNameParse recognises ANY and EMPTY; otherwise it hands the bracketed text to
 * ParseElementContainedData, which walks it bracket by bracket and recurses with a new subgroup
 * for each opening bracket, and then it optimises the tree. FollowsRule matches an element's
 * children through the root group, adds a check for CDATA sections in element-only content, and
 * puts the element's description in front of any error. FSRender writes the declaration back, with
 * mixed content flattened into one list of names.
 */
#include "dtd/DTDElement.h"

#include <string>

#include "dtd/ContentModelItem.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "dtd/DTDBytes.h"
#include "xml/XMLSourceDocument.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

constexpr ByteFlags kBrackets("()");
constexpr ByteFlags kConnectors(",|");

// Counts the brackets open while a content model is parsed.
class DepthGuard {
 public:
  // Incrementing on construction and decrementing on destruction keeps pDepth right on every way
  // out of ParseElementContainedData, exceptions included.
  explicit DepthGuard(Integer& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Integer& depth_;
};

}  // namespace

// The root starts as a fresh group, so checking and rendering have a group to work on before any
// parse.
DTDElement::DTDElement() : SubGroupsRoot(New<ContentModelGroup>()) {}

void DTDElement::DTDAfterNameParse(const Tessel& data, Integer afterName) {
  SubGroupsRoot = New<ContentModelGroup>();
  SubGroupsRoot->Constructor();
  Tessel rest = XmlText::XMLTrimWhiteSpace(data.Mid(afterName + 1));
  const Tessel keyword = XmlText::XMLTrimBrackets(rest);
  IsAny = keyword.Equals("ANY");
  IsEmpty = keyword.Equals("EMPTY");
  if (!IsAny && !IsEmpty) {
    if (rest.ByteValue(1) != '(') {
      Dtd::MakeNewVirtualException(
          "<!ELEMENT data must be contained in a bracket, like '<!ELEMENT x (y)>'");
      return;
    }
    // A main group with a mark, as (a|b)*, or one whose final bracket is missing, is read
    // inside one more pair of brackets.
    if (rest.ByteValue(rest.Length()) != ')') rest = "(" + rest + ")";
    // Position 2 is just inside the opening bracket; the result is the position after the main
    // bracket and its mark.
    const Integer end = ParseElementContainedData(rest, 2, SubGroupsRoot);
    if (rest.OutWhite(end, kToEnd) > 0) {
      Dtd::MakeNewVirtualException("Unexpected characters after the main bracket.");
      return;
    }
    // Any "#PCDATA" in the text makes the root the single particle of a new choice group marked
    // once.
    if (rest.InStr(1, kToEnd, "#PCDATA") > 0) {
      Ref<ContentModelGroup> mixed = New<ContentModelGroup>();
      mixed->Constructor();
      mixed->SubGroupConnectors = kConnectorChoice;
      mixed->ExistsType = kMarkOnce;
      mixed->SubGroups.Append(SubGroupsRoot);
      mixed->UboundSubGroups = 0;
      SubGroupsRoot = mixed;
    }
  }
  Optimise();
}

Integer DTDElement::ParseElementContainedData(const Tessel& data, Integer pos,
                                              const Ref<ContentModelGroup>& group) {
  const Integer len = data.Length();
  // Past the depth limit the result is len + 1, so the callers find no more brackets, close their
  // groups and unwind.
  if (pDepth >= kMaxContentModelDepth) {
    Dtd::MakeNewVirtualException(Tessel("<!ELEMENT> brackets are nested more than " +
                                              std::to_string(kMaxContentModelDepth) + " deep."));
    return len + 1;
  }
  DepthGuard guard(pDepth);
  // Positions from 1, as in data; v is read from 0.
  const std::string_view v = data.View();
  Integer start = pos;
  // Tracing "(a,(b|c))" from 2: segment a ends at the comma, and the "(" at 4 opens a subgroup
  // read from 5. That subgroup takes b and c with "|" and returns 9, and the ")" at 9 closes the
  // root, which returns 10.
  for (;;) {
    // When no bracket is left, it counts as a closing one at len + 1, as if the final bracket were
    // present.
    const std::size_t bracket = start >= 1 && start - 1 < len
                                    ? DTDBytes::Find(v, kBrackets, static_cast<std::size_t>(start - 1))
                                    : std::string_view::npos;
    const Boolean closing = bracket == std::string_view::npos || v[bracket] == ')';
    const Integer b = bracket == std::string_view::npos ? len + 1 : static_cast<Integer>(bracket) + 1;
    const Integer after = b + 1;

    // The stretch before the bracket, cut into segments at the connectors.
    Integer s = start;
    for (;;) {
      // Connectors are searched only in the stretch before the bracket.
      const std::size_t connector = s <= b - 1 ? DTDBytes::Find(v.substr(0, static_cast<std::size_t>(b - 1)),
                                                                kConnectors, static_cast<std::size_t>(s - 1))
                                               : std::string_view::npos;
      const Integer c = connector == std::string_view::npos ? 0 : static_cast<Integer>(connector) + 1;
      const Integer segEnd = c > 0 ? c : b;
      const Integer segLen = segEnd - s;
      if (c > 0) group->SetConnector(static_cast<unsigned char>(v[connector]));
      const std::string_view segment =
          segLen > 0 ? v.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(segLen))
                     : std::string_view();
      const Boolean words = DTDBytes::HasNonWhite(segment);
      // Words directly before an opening bracket, with no connector between them, as in "a(b)",
      // raise an exception.
      if (c == 0 && !closing && words) Dtd::MakeNewVirtualException("Unexpected character found");
      if (words) group->AppendItem(segment);
      if (c == 0) break;
      s = c + 1;
    }

    if (closing) {
      // The mark is read from just after the closing bracket, before the group checks itself.
      group->ParseExistsType(v, after);
      group->AfterParse();
      return after;
    }
    start = ParseElementContainedData(data, after, group->NewSubGroup());
  }
}

VerdictRef DTDElement::FollowsRule(const Ref<MarkupNode>& el) {
  if (IsAny) return nullptr;
  VerdictRef e;
  if (IsEmpty) {
    // An EMPTY element passes only when it has no children and no content that
    // XMLSourceDocument::HeldUnseenContent reports.
    if (!el->IsParent() && !XMLSourceDocument::HeldUnseenContent(*el)) return nullptr;
    e = New<Verdict>(String(" was not empty."));
  } else {
    e = SubGroupsRoot->FollowsRuleMain(el);
    // Element-only content holds no CDATA section, not even one of white space.
    if (!e && !SubGroupsRoot->HoldsText())
      for (const NodeRef& child : el->Child)
        if (DTDNodeTests::IsText(child.Get()) && !child->Text.IsNil() &&
            child->Text.View().substr(0, 9) == "<![CDATA[") {
          e = New<Verdict>(
              String(" contained a CDATA section, which an element declared to hold only elements can't."));
          e->XML = child;
          break;
        }
  }
  if (!e) return nullptr;
  if (::IsEmpty(e->Reason)) e->Reason = Tessel(" didn't contain the right elements / text.");
  e->Prepend(Dtd::NameElement(el));
  return e;
}

void DTDElement::Optimise() {
  if (SubGroupsRoot) SubGroupsRoot->Optimise();
}

namespace {

// The element names of a mixed content model, in order, each once.
void CollectMixedNames(const ContentModelGroup& group, Array<Tessel>& names) {
  // The loop is bounded by both UboundSubGroups and the array, descends into nested groups and
  // skips the text item; a linear search keeps each repeated name only once.
  for (Integer i = 0; i <= group.UboundSubGroups && i <= group.SubGroups.Ubound(); ++i) {
    const ContentModel* particle = group.SubGroups[i].Get();
    if (const ContentModelGroup* inner = particle->AsGroup()) {
      CollectMixedNames(*inner, names);
    } else if (const ContentModelItem* item = particle->AsItem(); item && !item->IsText) {
      Boolean known = false;
      for (const Tessel& name : names) known = known || name.Equals(item->Name);
      if (!known) names.Append(item->Name);
    }
  }
}

}  // namespace

void DTDElement::FSRender(FastString& fs) {
  fs.AppendData("<!ELEMENT ");
  fs.AppendData(Name);
  fs.AppendByte(' ');
  if (IsAny) {
    fs.AppendData("ANY");
  } else if (IsEmpty) {
    fs.AppendData("EMPTY");
  } else if (SubGroupsRoot && SubGroupsRoot->HoldsText()) {
    // Mixed content has one form (production 51), whatever groups the parse made of it.
    Array<Tessel> names;
    CollectMixedNames(*SubGroupsRoot, names);
    fs.AppendData("(#PCDATA");
    for (const Tessel& name : names) {
      fs.AppendData(" | ");
      fs.AppendData(name);
    }
    // For example, names a and b give "(#PCDATA | a | b)*", and no names give "(#PCDATA)".
    fs.AppendData(names.Empty() ? ")" : ")*");
  } else if (SubGroupsRoot) {
    // The main group is the declaration's outer brackets: a model that ends in a mark, as
    // "(a | b)*", is a main group of one marked group and is written "((a | b)*)".
    const Boolean bracketed = SubGroupsRoot->FullyBracketed(fs);
    if (!bracketed) fs.AppendByte('(');
    SubGroupsRoot->FSRender(fs);
    if (!bracketed) fs.AppendByte(')');
  }
  fs.AppendByte('>');
}
