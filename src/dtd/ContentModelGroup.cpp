#include "dtd/ContentModelGroup.h"

#include <optional>
#include <typeinfo>
#include <vector>

#include "dtd/ContentModelItem.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "dtd/DTDBytes.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/BusyCursorOff.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

constexpr ByteFlags kMarks("?+*");

void Record(const char* message) { Dtd::MakeNewVirtualException(Tessel(message)); }

// The error object of the quick pass, which only marks it: during a walk one object of the
// walk's serves the checks that pass, cleared before each, and a failure carries a new one
// out (CarryOut).
VerdictRef QuickError() {
  if (!Dtd::QuickErrorSlot) return New<Verdict>();
  VerdictRef& scratch = *Dtd::QuickErrorSlot;
  if (!scratch || scratch->RefCount() > 1) scratch = New<Verdict>();
  Verdict& e = *scratch;
  if (e.Reason.IsNil() || e.Reason.Length() > 0) e.Reason = Tessel::New();
  e.CharPos = -1;
  if (e.ResourceLocator) e.ResourceLocator = nullptr;
  if (e.XML) e.XML = nullptr;
  e.ErrCode = 0;
  e.ProgenyPos = -1;
  e.IsFromEntity = false;
  if (e.ErrObj) e.ErrObj = nullptr;
  if (e.Rule) e.Rule = nullptr;
  return scratch;
}

VerdictRef CarryOut(const Verdict& marked) {
  VerdictRef e = New<Verdict>();
  e->Reason = marked.Reason;
  e->CharPos = marked.CharPos;
  e->ResourceLocator = marked.ResourceLocator;
  e->XML = marked.XML;
  e->ErrCode = marked.ErrCode;
  e->ProgenyPos = marked.ProgenyPos;
  e->IsFromEntity = marked.IsFromEntity;
  e->ErrObj = marked.ErrObj;
  e->Rule = marked.Rule;
  return e;
}

}  // namespace

ContentModelGroup::~ContentModelGroup() {
  // Groups that only this tree still holds are taken out and emptied one by one, so no
  // destructor recurses; items and shared groups are released where they stand. A group
  // without such inner groups (most of them) needs no list at all.
  std::vector<ContentModelRef> pending;
  const auto takeGroups = [&pending](Array<ContentModelRef>& particles) {
    for (ContentModelRef& particle : particles)
      if (particle->RefCount() == 1 && particle->AsGroup()) pending.push_back(std::move(particle));
    particles.Clear();
  };
  takeGroups(SubGroups);
  while (!pending.empty()) {
    ContentModelRef group = std::move(pending.back());
    pending.pop_back();
    takeGroups(group->AsGroup()->SubGroups);
  }
}

// ---- Building ----------------------------------------------------------------------------

void ContentModelGroup::Constructor() {
  UboundSubGroups = -1;
  SubGroups.Clear();
}

void ContentModelGroup::AppendItem(std::string_view text) {
  const std::string_view s = DTDBytes::Trim(text);
  // The last mark of the segment ends the name. A segment that is only a mark belongs to the
  // group closed just before it (s starts with a byte that is not white: a mark at 0 has
  // nothing but white space before it).
  const std::size_t m = DTDBytes::FindLast(s, kMarks);
  if (s.empty() || m == 0) return;
  const std::string_view name = m == std::string_view::npos ? s : s.substr(0, m);
  if (DTDBytes::HasWhite(name)) {
    Record("Items can't have whitespace inside.");
    return;
  }
  Ref<ContentModelItem> item = New<ContentModelItem>();
  item->SetName(name);
  // The mark is read from the byte after the segment's first one that is not white.
  item->ParseExistsType(text, static_cast<Integer>(s.data() - text.data()) + 2);
  SubGroups.Append(item);
  UboundSubGroups = SubGroups.Ubound();
  if (item->IsText) {
    if (item->ExistsType != kMarkOnce)
      Record("#PCDATA can't have a modifier.");
    else if (IsMixed)
      Record("<!ELEMENT> can't contain two or more #PCDATA items.");
    else
      IsMixed = true;
  }
}

Ref<ContentModelGroup> ContentModelGroup::NewSubGroup() {
  if (IsMixed)
    Record(
        "<!ELEMENT> can't contain PCDATA and sub groups in it (bracketed items inside the main bracket "
        "pair).");
  Ref<ContentModelGroup> group = New<ContentModelGroup>();
  group->Constructor();
  SubGroups.Append(group);
  UboundSubGroups = SubGroups.Ubound();
  return group;
}

void ContentModelGroup::SetConnector(Integer c) {
  if (c != kConnectorSequence && c != kConnectorChoice) return;
  if (SubGroupConnectors != kConnectorNone && SubGroupConnectors != c) {
    Dtd::MakeNewVirtualException(
        "<!ELEMENT> can't have a bracket containing different connector types. Was '" +
        Tessel::ChrB(SubGroupConnectors) + "', and the next was '" + Tessel::ChrB(c) + "' .");
    return;
  }
  SubGroupConnectors = c;
}

void ContentModelGroup::AfterParse() {
  if (SubGroupConnectors == kConnectorNone) {
    if (UboundSubGroups < 0)
      Record("Can't have empty group.");
    else if (UboundSubGroups == 0)
      SubGroupConnectors = kConnectorChoice;
    else
      Record("Missing connector.");
  } else if (IsMixed && UboundSubGroups >= 0 && SubGroupConnectors != kConnectorChoice) {
    Record("<!ELEMENT> can't contain PCDATA and have a ',' connector.");
  }
}

Boolean ContentModelGroup::BadExistsType() {
  if (!IsMixed || ExistsType == kMarkZeroOrMore) return false;
  // Mixed content written without a mark is read as if it had "*".
  if (ExistsType == kMarkOnce) {
    ExistsType = kMarkZeroOrMore;
    return false;
  }
  return true;
}

// ---- Optimising and queries ------------------------------------------------------------

void ContentModelGroup::Optimise() {
  // An item optimises nothing and offers no child in its place (OptChild answers nil).
  for (Integer i = UboundSubGroups; i >= 0; --i) {
    ContentModelRef particle = SubGroups[i];
    particle->Optimise();
    if (ContentModelRef child = particle->OptChild()) SubGroups[i] = child;
  }
}

ContentModelRef ContentModelGroup::OptChild() {
  if (UboundSubGroups != 0) return ContentModelRef(this);
  ContentModelRef only = SubGroups[0];
  if (ExistsType == kMarkOnce) return only;
  if (only->ExistsType == kMarkOnce) {
    only->ExistsType = ExistsType;
    return only;
  }
  return ContentModelRef(this);
}

Boolean ContentModelGroup::IsAZero() {
  if (MarkAllowsNone()) return true;
  if (SubGroupConnectors == kConnectorChoice) {
    // A choice may be absent when one of its alternatives may be.
    if (UboundSubGroups < 0) return true;
    for (Integer i = UboundSubGroups; i >= 0; --i)
      if (SubGroups[i]->IsAZero()) return true;
    return false;
  }
  for (Integer i = UboundSubGroups; i >= 0; --i)
    if (!SubGroups[i]->IsAZero()) return false;
  return true;
}

Boolean ContentModelGroup::EleIsAllowedAtAll(const Tessel& name) {
  for (Integer i = UboundSubGroups; i >= 0; --i)
    if (SubGroups[i]->EleIsAllowedAtAll(name)) return true;
  return false;
}

Boolean ContentModelGroup::HoldsText() {
  for (Integer i = UboundSubGroups; i >= 0; --i)
    if (SubGroups[i]->HoldsText()) return true;
  return false;
}

// ---- Rendering -------------------------------------------------------------------------

Boolean ContentModelGroup::NeedsBracket() {
  // A group's own mark is kept even when its one particle has the same: "(a*)*" reads back
  // as the same tree.
  if (UboundSubGroups == 0 && (IsMixed || ExistsType == kMarkOnce)) return false;
  return true;
}

void ContentModelGroup::FSRender(FastString& fs) {
  const Boolean bracket = NeedsBracket();
  const char* separator = SubGroupConnectors == kConnectorSequence ? ", " : " | ";
  if (bracket) fs.AppendByte('(');
  for (Integer i = 0; i <= UboundSubGroups; ++i) {
    if (i > 0) fs.AppendData(separator);
    SubGroups[i]->FSRender(fs);
  }
  if (bracket) {
    fs.AppendByte(')');
    FSRenderExistsType(fs);
  }
}

Boolean ContentModelGroup::FullyBracketed(FastString& fs) {
  if (!NeedsBracket()) return false;
  const Integer before = fs.Length();
  FSRenderExistsType(fs);
  if (fs.Length() != before) {
    fs.SetLength(before);
    return false;
  }
  return true;
}

// ---- Matching --------------------------------------------------------------------------

void ContentModelGroup::ItemSet::Clear() {
  text = false;
  names.Clear();
}

void ContentModelGroup::ItemSet::Add(const ContentModelItem& item) {
  if (item.IsText) text = true;
  if (Exists(item.Name)) names.Insert(item.Name.View(), 0);
}

bool ContentModelGroup::ItemSet::Fits(Node* node) {
  if (DTDNodeTests::IsText(node)) return text;
  const Tessel& name = node->Text;
  return !name.IsNil() && name.Length() > 0 && names.FindName(name) >= 0 && DTDNodeTests::AsElement(node);
}

ContentModelGroup::QuickChoice& ContentModelGroup::RebuildQuick() {
  QuickChoice& q = pQuick;
  q.epoch = Dtd::CheckEpoch;
  q.usable = SubGroupConnectors == kConnectorChoice && UboundSubGroups <= SubGroups.Ubound();
  q.zero = false;
  q.items.Clear();
  for (Integer i = 0; q.usable && i <= UboundSubGroups; ++i) {
    const ContentModel* particle = SubGroups[i].Get();
    q.usable = particle && DTDNodeTests::IsExactly<ContentModelItem>(*particle) &&
               particle->ExistsType != kMarkOneOrMore && particle->ExistsType != kMarkZeroOrMore;
    if (!q.usable) break;
    q.items.Add(static_cast<const ContentModelItem&>(*particle));
    if (SubGroups[i]->IsAZero()) q.zero = true;
  }

  std::vector<const ContentModelItem*> items;
  q.anyOrder = AnyOrderItems(items);
  q.anyOrderItems.Clear();
  for (const ContentModelItem* item : items) q.anyOrderItems.Add(*item);
  return q;
}

bool ContentModelGroup::AnyOrderItems(std::vector<const ContentModelItem*>& items) const {
  items.clear();
  const ContentModel* only =
      SubGroupConnectors == kConnectorChoice && UboundSubGroups == 0 && !SubGroups.Empty()
          ? SubGroups[0].Get()
          : nullptr;
  if (!only || only->ExistsType != kMarkZeroOrMore) return false;
  if (DTDNodeTests::IsExactly<ContentModelItem>(*only)) {
    items.push_back(static_cast<const ContentModelItem*>(only));
    return true;
  }
  if (!DTDNodeTests::IsExactly<ContentModelGroup>(*only)) return false;
  const auto& inner = static_cast<const ContentModelGroup&>(*only);
  if (inner.SubGroupConnectors != kConnectorChoice || inner.UboundSubGroups > inner.SubGroups.Ubound())
    return false;
  for (Integer i = 0; i <= inner.UboundSubGroups; ++i) {
    const ContentModel* particle = inner.SubGroups[i].Get();
    if (!particle || !DTDNodeTests::IsExactly<ContentModelItem>(*particle)) {
      items.clear();
      return false;
    }
    items.push_back(static_cast<const ContentModelItem*>(particle));
  }
  return true;
}

bool ContentModelGroup::AllFitAnyOrder(const MarkupNode& el, Integer last, QuickChoice& q) {
  const NodeRef* children = el.Child.data();
  for (Integer p = DTDNodeTests::NextCounting(el, 0); p <= last; p = DTDNodeTests::NextCounting(el, p + 1))
    if (!q.anyOrderItems.Fits(children[p].Get())) return false;
  return true;
}

Boolean ContentModelGroup::FollowsRule(const Ref<MarkupNode>& el, Integer last, Integer& pos,
                                     const VerdictRef& err) {
  if (Dtd::QuickTablesUsable() && SubGroupConnectors == kConnectorChoice) {
    // What the walk below answers for such a choice without reasons: the first item that
    // fits consumes the child, and none fitting fails unless an item may be absent.
    QuickChoice& q = Quick();
    if (q.usable) {
      if (pos <= last && q.items.Fits(el->Child[pos].Get())) {
        pos = DTDNodeTests::NextCounting(*el, pos + 1);
        return true;
      }
      if (q.zero) return true;
      err->ErrCode = pos;
      return false;
    }
  }
  const Boolean detailed = Dtd::DTDVldAnswerReasonMode;
  const Boolean choice = SubGroupConnectors == kConnectorChoice;
  const Boolean sequence = SubGroupConnectors == kConnectorSequence;
  Integer i = 0;
  Integer p = pos;
  Integer start = p;
  Boolean matched = false;  // particle i has matched since the walk reached it
  Boolean zeroOK = false;   // a choice has met an alternative that may be absent
  Boolean stopped = false;  // the loop ended before passing the last particle

  while (i <= UboundSubGroups) {
    const ContentModelRef& particle = SubGroups[i];
    const Integer mark = particle->ExistsType;
    Boolean ok = false;
    if (p <= last) {
      start = p;
      ok = particle->FollowsRule(el, last, p, err);
    }
    if (!ok) {
      if (sequence) {
        // A required particle that never matched ends the sequence, unless the children
        // have run out and the particle may occur zero times.
        if (!matched && mark != kMarkOptional && mark != kMarkZeroOrMore &&
            !(p > last && particle->IsAZero())) {
          stopped = true;
          break;
        }
      } else if (choice) {
        if (matched) {
          stopped = true;
          break;
        }
        if (!zeroOK) zeroOK = particle->IsAZero();
      }
      if (detailed) err->ReplaceObj(particle.Get(), nullptr);
      ++i;
      matched = false;
      continue;
    }
    if (choice && p == pos) {
      // An alternative that matched without consuming a child may be empty: the choice goes
      // on to one that consumes the next child, and is absent when none does.
      zeroOK = true;
      ++i;
      continue;
    }
    matched = true;
    if (mark != kMarkOneOrMore && mark != kMarkZeroOrMore) {
      if (choice) {
        stopped = true;
        break;
      }
      ++i;
      matched = false;
    } else if (p == start) {
      // A repeatable particle that consumed nothing is not tried again; in a choice, the
      // alternative that consumed children before is the one taken.
      if (choice) {
        stopped = true;
        break;
      }
      ++i;
      matched = false;
    }
  }

  const Boolean failed = (sequence && stopped) || (choice && !matched && !zeroOK);
  if (!failed) {
    if (detailed) VldErrReplaceChildrenWith(err, nullptr);
    pos = p;
    return true;
  }
  if (detailed) VldErrReplaceChildrenWith(err, Ref<RefObject>(this));
  err->ErrCode = p;
  return false;
}

void ContentModelGroup::VldErrReplaceChildrenWith(const VerdictRef& err, const Ref<RefObject>& obj) {
  for (Integer i = UboundSubGroups; i >= 0; --i) err->ReplaceObj(SubGroups[i].Get(), obj);
}

VerdictRef ContentModelGroup::FollowsRuleMain(const Ref<MarkupNode>& el) {
  if (ExistsType != kMarkOnce) {
    MsgBox("Error!: DTDEleDataGroup.FollowsRuleMain was created wrong.");
    return New<Verdict>(String("-1"));
  }
  // The busy cursor stays off while children are inspected (a validation keeps it off for
  // its whole walk).
  std::optional<BusyCursorOff> busyOff;
  if (Dtd::CheckEpoch == 0) busyOff.emplace();
  const Integer last = el->UboundChild();
  if (Dtd::QuickTablesUsable()) {
    // The walk below answers nil for such a group exactly when every child fits.
    QuickChoice& q = Quick();
    if (q.anyOrder && AllFitAnyOrder(*el, last, q)) return nullptr;
  }
  const Boolean quick = !Dtd::DTDVldAnswerReasonMode;
  VerdictRef err = quick ? QuickError() : New<Verdict>();
  Integer pos = DTDNodeTests::NextCounting(*el, 0);
  if (FollowsRule(el, last, pos, err))
    err = nullptr;
  else if (quick)
    err = CarryOut(*err);

  if (!err && pos != last + 1) {
    const NodeRef node = el->Child[pos];
    const Ref<MarkupNode> element = TryCast<MarkupNode>(node);
    const Tessel desc = element ? "element " + Dtd::NamedElePreview(element)
                                : "text '" + XmlText::ElementPreview(node) + "'";
    err = New<Verdict>();
    err->Reason = "contained the " + desc +
                  ", which shouldn't have been at that position. Probably an 'out of order' / 'too few' / "
                  "'too many' error.";
    err->XML = node;
    err->ErrCode = 9;
  }

  if (err) {
    // A child that may not stand in el at all is the clearest thing to report.
    for (Integer p = DTDNodeTests::NextCounting(*el, 0); p <= last;
         p = DTDNodeTests::NextCounting(*el, p + 1)) {
      const NodeRef node = el->Child[p];
      Tessel reason;
      if (const Ref<MarkupNode> element = TryCast<MarkupNode>(node)) {
        if (EleIsAllowedAtAll(element->Text)) continue;
        reason = "contained the element " + Dtd::NamedElePreview(element) +
                 ", which shouldn't have been in '";
      } else if (IsA<TextNode>(node) && !HoldsText()) {
        reason =
            "contained the text '" + XmlText::ElementPreview(node) + "', which shouldn't have been in '";
      } else {
        continue;
      }
      err = New<Verdict>();
      err->Reason = reason + el->Text + "' at any position.";
      err->XML = node;
      break;
    }
  }
  return err;
}
