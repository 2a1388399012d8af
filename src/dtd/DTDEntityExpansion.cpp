// The entity references of a document during a validation: text nodes cut at the
// references of the document's entity map, copies of their elements holding the entities'
// parsed markup in the list of nodes to check, and the trace of a failure inside them.
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "dtd/AttributeList.h"
#include "dtd/DTDAttribute.h"
#include "dtd/ContentModelGroup.h"
#include "dtd/ContentModelItem.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDEntitySplitter.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "dtd/DTDRuleCollection.h"
#include "platform/bytes/ByteSet.h"
#include "xml/DTDEntity.h"
#include "xml/Dtd.h"
#include "xml/XMLEntities.h"
#include "xml/XMLSourceDocument.h"
#include "xml/XmlText.h"

namespace {

// The characters that end the name of a reference after its "&".
const ByteSet& ReferenceTerminators() {
  static const ByteSet set = [] {
    ByteSet s(";%&\n\r \t");
    s.AddCodePoint(0xA0);
    return s;
  }();
  return set;
}

// A detached text node holding one plain piece of a cut text. Apply gives it its parent through
// place.
Ref<TextNode> NewPiece(const Tessel& text) {
  Ref<TextNode> piece = New<TextNode>();
  piece->Constructor(text, nullptr);
  return piece;
}

// Appends one record to the three parallel arrays. Index j of each array describes the same new
// node, so they must grow together: Trace and the destructor read them by one shared index.
void Record(Array<Ref<Node>>& newNodes, Array<NodeOrigin>& oldNodes, Array<Ref<Node>>& contexts,
            const Ref<Node>& node, const NodeOrigin& old, const Ref<Node>& context) {
  newNodes.Append(node);
  oldNodes.Append(old);
  contexts.Append(context);
}

// The top-level nodes of holder (a tree parsed from an entity's text) go into the copy
// through place and are recorded; the holder joins the disposal list, and its subtree in
// post-order without the holder is appended to list, last first (a flat text needs no list
// of its own).
template <class Place>
void AddEntityNodes(const Ref<MarkupNode>& holder, const Ref<OffsetTable>& offsets,
                    const Ref<DTDEntity>& entity, const Ref<Node>& list, Place place,
                    Array<Ref<Node>>& newNodes, Array<NodeOrigin>& oldNodes,
                    Array<Ref<Node>>& contexts, Array<Ref<Node>>& holders,
                    Array<Ref<OffsetTable>>& holderOffsets) {
  // An empty holder also counts as flat. Only a tree with a nested element needs the whole progeny
  // list.
  Boolean flat = true;
  for (const NodeRef& top : holder->Child) flat = flat && !top->IsParent();
  NodeRef progeny;
  if (!flat) {
    // ListAllProgeny ends with the holder itself in post-order, so dropping its last entry leaves
    // only the parsed nodes.
    progeny = holder->ListAllProgeny();
    progeny->ChildrenToChange().Remove(progeny->UboundChild());  // the holder itself
  }
  holders.Append(holder);
  holderOffsets.Append(offsets);
  const Integer last = holder->UboundChild();
  // Top-level nodes go through place in their parsed order, so they take consecutive slots in the
  // copy's content in the order of the entity's text.
  for (Integer k = 0; k <= last; ++k) {
    const NodeRef top = holder->Child[k];
    place(top);
    // An entity record: the old side is the entity, and the context is the holder tree that Trace
    // hands back for external entities.
    Record(newNodes, oldNodes, contexts, top, entity, holder);
  }
  // For a flat tree, the top-level nodes are appended last first. For example, children A, B, C
  // are appended as C, B, A, matching the order in which the progeny list is appended.
  if (progeny)
    list->AppendScatteredList(progeny);
  else
    for (Integer k = last; k >= 0; --k) list->AppendToChildren(holder->Child[k]);
}

// The verdict for an expansion the map refused. It is worded from the map's current limit and
// marked as coming from the entity.
VerdictRef ExpansionRefused(const Ref<XMLEntities>& mapper, const Ref<DTDEntity>& entity) {
  VerdictRef refused = New<Verdict>();
  refused->Reason = EntityExpansionMessage(mapper->ExpansionLimit);
  refused->IsFromEntity = true;
  refused->ResourceLocator = entity;
  return refused;
}

// Whether an element model accepts its children whatever the runs of text among them
// look like: ANY, or a main group that takes its children in any order with "#PCDATA"
// among its items (mixed content).
bool TextBlindModel(const DTDElement& element) {
  // ANY accepts any children. EMPTY, or a model with no root group, cannot ignore text.
  if (element.IsAny) return true;
  if (element.IsEmpty || !element.SubGroupsRoot) return false;
  const ContentModelGroup& root = *element.SubGroupsRoot;
  // Only a root of exactly ContentModelGroup, not a subclass, with ExistsType kMarkOnce qualifies.
  // AnyOrderItems answers false when the group does not take its items in any order.
  if (!DTDNodeTests::IsExactly<ContentModelGroup>(root) || root.ExistsType != kMarkOnce) return false;
  std::vector<const ContentModelItem*> items;
  if (!root.AnyOrderItems(items)) return false;
  for (const ContentModelItem* item : items)
    if (item->IsText) return true;
  return false;
}

}  // namespace

// holders is kept by reference, so the caller's disposal list must outlive the splitter.
DTDEntitySplitter::DTDEntitySplitter(DTDManager& manager, Array<Ref<Node>>& holders)
    : m_(manager), holders_(holders) {}

DTDEntitySplitter::~DTDEntitySplitter() {
  // The map's count and limit are restored only if BeginBatch saved them. Later validations then
  // start from the values this one found.
  if (batchStarted_ && m_.XMLMapper) {
    m_.XMLMapper->ExpandedBytes = savedExpanded_;
    m_.XMLMapper->ExpansionLimit = savedLimit_;
  }
  // Each copy record, whose old node is an element, holds a copy made by CopyWithRefs. The records
  // are walked from newest to oldest.
  for (Integer j = newNodes_.Ubound(); j >= 0; --j)
    if (IsA<MarkupNode>(oldNodes_[j].node) && newNodes_[j]) newNodes_[j]->UnReference();
  // Each distinct entity text was parsed once into parsed_. References only point into it, so each
  // tree is disposed of here.
  for (auto& [text, parsed] : parsed_) parsed.tree->Dispose();
}

void DTDEntitySplitter::BeginBatch(Int64 documentBytes) {
  batchStarted_ = true;
  // The list's size before any change. removed_ has one flag per original entry. Entries appended
  // past originalUbound_, such as entity progeny, are always kept by EndBatch.
  originalUbound_ = list_->UboundChild();
  removed_.assign(static_cast<std::size_t>(originalUbound_ + 1), false);
  // Entity texts may add so many bytes in this validation, whatever the map spent before.
  savedExpanded_ = m_.XMLMapper->ExpandedBytes;
  savedLimit_ = m_.XMLMapper->ExpansionLimit;
  // The new limit is what the map had already spent plus an allowance derived from the document's
  // size. For example, with 1000 bytes spent before, entity texts may add exactly the allowance
  // beyond 1000.
  m_.XMLMapper->ExpansionLimit = savedExpanded_ + EntityExpansionLimitFor(documentBytes);
}

// Rebuilds the copy's children, replacing each text node found in content_ with its nodes in
// order. A text node whose entry is empty simply disappears from the copy.
void DTDEntitySplitter::FinishCopy(const Ref<MarkupNode>& copy) {
  Array<NodeRef> children;
  children.Reserve(copy->Child.Count());
  for (const NodeRef& child : copy->Child) {
    const auto found = content_.find(child.Get());
    if (found == content_.end()) {
      children.Append(child);
      continue;
    }
    for (const NodeRef& node : found->second) children.Append(node);
  }
  copy->Child = std::move(children);
}

void DTDEntitySplitter::EndBatch(const Ref<Node>& list) {
  // All copies get their content first. The list is then rebuilt, moving out every entry not
  // flagged as removed.
  for (const Ref<MarkupNode>& copy : copies_) FinishCopy(copy);
  Array<NodeRef> entries;
  entries.Reserve(list->Children().Count());
  for (Integer i = 0; i <= list->UboundChild(); ++i)
    if (i > originalUbound_ || !removed_[static_cast<std::size_t>(i)])
      entries.Append(std::move(list->Children()[i]));
  list->ChildrenToChange() = std::move(entries);
}

Integer DTDEntitySplitter::ReferenceAt(const Tessel& t, Integer start, Integer length) {
  // start is 1-based, hence start - 1 in the view. For example, in "a&x;b", start 2 and length 3
  // give "&x;". A repeated text returns its cached index without asking the map again.
  const std::string_view bytes =
      t.View().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
  if (const Integer known = referenceOf_.Find(bytes); known >= 0) return known;
  Reference reference;
  // When the range covers the whole of t, t itself is reused instead of taking a Mid.
  reference.text = start == 1 && length == t.Length() ? t : t.Mid(start, length);
  reference.known = m_.XMLMapper->HasEntity(reference.text);
  const Integer index = static_cast<Integer>(references_.size());
  references_.push_back(std::move(reference));
  referenceOf_.Insert(references_.back().text.View(), index);
  return index;
}

VerdictRef DTDEntitySplitter::SplitTexts(DTDNameTable& collectionOf) {
  const Ref<Node> list = m_.DocProgenyList;
  // With no list or no entity map there is nothing to split, and no error.
  if (!list || !m_.XMLMapper) return nullptr;
  list_ = list;

  // One pass over the list: the bytes of the document, on which the expansion limit
  // depends, and the text nodes that may refer to entities.
  Int64 documentBytes = 0;
  std::vector<Integer> candidates;
  for (Integer i = 0; i <= list->UboundChild(); ++i) {
    Node* entry = list->Children()[i].Get();
    // Every entry with text adds to documentBytes, including elements. Only non-element entries
    // containing an '&' become candidates.
    if (entry->Text.IsNil()) continue;
    documentBytes += entry->Text.Length();
    if (entry->AsMarkupNode()) continue;
    const std::string_view text = entry->Text.View();
    if (!text.empty() && std::memchr(text.data(), '&', text.size())) candidates.push_back(i);
  }

  // First pass, from the last text to the first, as the copies are to be made.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    // Candidates are walked from the last to the first, so texts_ ends up in reverse list order.
    Node* entry = list->Children()[*it].Get();
    // A candidate that is not a text node is skipped.
    if (!DTDNodeTests::IsText(entry)) continue;
    const Ref<TextNode> node(static_cast<TextNode*>(entry));
    // A comment or a CDATA section holds no references.
    if (node->Text.ByteValue(1) == '<' && (node->IsExComment() || node->IsCData())) continue;
    if (VerdictRef error = Plan(*it, list, node, documentBytes)) return error;
  }
  // No text held a reference the map knows. Nothing was planned, and the map's limit was never
  // changed.
  if (!batchStarted_) return nullptr;

  // An element is copied unless its checks cannot tell and its references stand for
  // plain text only.
  for (Parent& parent : parents_) {
    // An element is deferred only if its rules ignore text and each of its references is either
    // empty (nothing parsed) or parsed into text nodes only.
    Boolean plain = TextBlind(parent.element, collectionOf);
    for (Integer t = parent.lastText; plain && t >= 0;
         t = texts_[static_cast<std::size_t>(t)].previousOfParent) {
      const PlannedText& text = texts_[static_cast<std::size_t>(t)];
      for (std::size_t k = 0; plain && k < text.pieceCount; ++k) {
        const Piece& piece = pieces_[text.firstPiece + k];
        // Plain pieces never affect the decision.
        if (piece.reference < 0) continue;
        const ParsedText* parsed = references_[static_cast<std::size_t>(piece.reference)].parsed;
        plain = !parsed || parsed->plain;
      }
    }
    parent.deferred = plain;
  }

  // Second pass: the copies, in the order of the first.
  Boolean copied = false;
  // Copies are built in the order of the first pass, which matters because each copy lands at the
  // element's original position.
  for (const PlannedText& text : texts_) {
    const Parent& parent = parents_[static_cast<std::size_t>(text.parent)];
    if (parent.deferred) continue;
    Apply(text, parent.element, parent.position);
    copied = true;
  }
  // EndBatch runs only when some copy was made. Otherwise the list is left as it was.
  if (copied) EndBatch(list);
  return nullptr;
}

VerdictRef DTDEntitySplitter::Plan(Integer index, const Ref<Node>& list,
                                             const Ref<TextNode>& node, Int64 documentBytes) {
  const Tessel t = node->Text;
  const Integer len = t.Length();
  const std::size_t firstPiece = pieces_.size();
  Integer start = 1, p = 0;
  for (;;) {
    // InByte answers a 1-based position, or 0 when there is no match. Each search resumes just
    // after the last '&' found.
    p = t.InByte(p + 1, kToEnd, '&');
    if (p == 0) break;
    // No terminator after the '&' means the rest of the text holds no complete reference, so the
    // search stops.
    const Integer q = t.InCharSet(p + 1, kToEnd, ReferenceTerminators());
    if (q == 0) break;
    // Character references ("&#") and names not ended by ';' stay in the text. For a name ended by
    // '&', the next search starts at that '&'.
    if (t.ByteValue(q) != ';' || t.ByteValue(p + 1) == '#') continue;
    const Integer reference = ReferenceAt(t, p, q + 1 - p);
    if (!references_[static_cast<std::size_t>(reference)].known) continue;
    // For example, in "a &b; c" (7 bytes): p = 3 and q = 5, giving the plain piece 1..2, the
    // reference 3..5 ("&b;"), and then start = 6. The tail piece 6..7 (" c") is added after the
    // loop.
    if (start < p) pieces_.push_back(Piece{start, p - start, -1});
    pieces_.push_back(Piece{p, q + 1 - p, reference});
    start = q + 1;
  }
  // A text with no known reference gets no pieces and stays as it is.
  if (pieces_.size() == firstPiece) return nullptr;
  if (start <= len) pieces_.push_back(Piece{start, len + 1 - start, -1});
  // A piece counts as a reference whenever the map holds its whole text.
  for (std::size_t k = firstPiece; k < pieces_.size(); ++k) {
    Piece& piece = pieces_[k];
    if (piece.reference >= 0 || t.InByte(piece.start, piece.start + piece.length - 1, '&') == 0) continue;
    const Integer reference = ReferenceAt(t, piece.start, piece.length);
    if (references_[static_cast<std::size_t>(reference)].known) piece.reference = reference;
  }
  // The batch starts lazily at the first text that has references, using the document size
  // computed before the loop.
  if (!batchStarted_) BeginBatch(documentBytes);

  // The element precedes its text in the list.
  const Ref<MarkupNode> parent = Cast<MarkupNode>(node->Parent);
  // Each element gets one Parent entry. Its position is found by scanning backwards from the text,
  // because an element always precedes its text in the list.
  Integer parentIndex = parent ? parentOf_.Find(parent.Get()) : DTDPointerTable::kAbsent;
  if (parentIndex < 0) {
    Integer position = -1;
    for (Integer k = index - 1; k >= 0 && position < 0; --k)
      if (list->Children()[k].Get() == parent.Get()) position = k;
    if (position < 0) return MessageError("Internal Error in ReplaceXMLInList");
    parentIndex = static_cast<Integer>(parents_.size());
    parents_.push_back(Parent{parent, position, false, -1});
    parentOf_.Insert(parent.Get(), parentIndex);
  }

  // Each reference is expanded where it stands, and each entity text parsed once.
  const Ref<XMLEntities> mapper = m_.XMLMapper;
  for (std::size_t k = firstPiece; k < pieces_.size(); ++k) {
    if (pieces_[k].reference < 0) continue;
    Reference& reference = references_[static_cast<std::size_t>(pieces_[k].reference)];
    // The entity object is looked up once per distinct reference text.
    if (!reference.asked) {
      reference.entity = m_.GetDocEntitiesForText(reference.text);
      reference.asked = true;
    }
    Tessel replacement;
    // Expansion runs for every occurrence, not once per text. The map therefore counts the bytes
    // of each occurrence and may refuse partway through.
    if (!mapper->TryEntityToNative(reference.text, replacement))
      return ExpansionRefused(mapper, reference.entity);
    // An empty replacement leaves parsed nil. A reference already parsed needs no second parse.
    if (IsEmpty(replacement) || reference.parsed) continue;
    // The cache is keyed by replacement text, so two references with equal texts share one tree.
    auto known = parsed_.find(replacement);
    if (known == parsed_.end()) {
      const Ref<MarkupNode> holder = New<MarkupNode>();
      const Ref<OffsetTable> offsets = New<OffsetTable>();
      if (VerdictRef err = ParseEntityText(m_, replacement, holder, offsets, reference.entity))
        return err;
      // An entity text that parsed into nothing also counts as plain.
      Boolean plain = true;
      for (const NodeRef& top : holder->Child)
        plain = plain && top->ClassOf() == Node::Class::kText;
      known = parsed_.emplace(replacement, ParsedText{holder, offsets, plain}).first;
    }
    reference.parsed = &known->second;
  }

  Parent& owner = parents_[static_cast<std::size_t>(parentIndex)];
  // Each text links to the same element's previously planned text. lastText heads the chain,
  // newest first.
  texts_.push_back(
      PlannedText{index, node, firstPiece, pieces_.size() - firstPiece, parentIndex, owner.lastText});
  owner.lastText = static_cast<Integer>(texts_.size()) - 1;
  return nullptr;
}

Boolean DTDEntitySplitter::TextBlind(const Ref<MarkupNode>& el, DTDNameTable& collectionOf) {
  // An element without a name, or with a name not found in ActiveRules, is treated as sensitive to
  // text. The answer is cached per collection index, with -1 meaning not yet known.
  if (IsEmpty(el->Text)) return false;
  const Integer pos = collectionOf.FindName(el->Text);
  if (pos < 0 || pos > m_.ActiveRules.Ubound()) return false;
  if (textBlind_.size() <= static_cast<std::size_t>(pos))
    textBlind_.resize(static_cast<std::size_t>(pos) + 1, -1);
  signed char& known = textBlind_[static_cast<std::size_t>(pos)];
  if (known < 0) known = CollectionTextBlind(pos) ? 1 : 0;
  return known == 1;
}

Boolean DTDEntitySplitter::CollectionTextBlind(Integer pos) {
  const DTDRule* rule = m_.ActiveRules[pos].Get();
  // Only an exact DTDRuleCollection holding an element declaration qualifies. Attribute members
  // are ignored, and every other member must be a DTDElement whose model ignores text. A null
  // member disqualifies the collection.
  if (!rule || !DTDNodeTests::IsExactly<DTDRuleCollection>(*rule)) return false;
  const auto& collection = static_cast<const DTDRuleCollection&>(*rule);
  if (!collection.HasEle) return false;
  for (const DTDRuleRef& member : collection.Rules) {
    if (!member) return false;
    if (DTDNodeTests::IsExactly<DTDAttribute>(*member) || DTDNodeTests::IsExactly<AttributeList>(*member))
      continue;
    if (!DTDNodeTests::IsExactly<DTDElement>(*member) ||
        !TextBlindModel(static_cast<const DTDElement&>(*member)))
      return false;
  }
  return true;
}

void DTDEntitySplitter::Apply(const PlannedText& text, const Ref<MarkupNode>& parent, Integer copyAt) {
  Ref<MarkupNode> copy;
  // One copy is made per element. It replaces the element at copyAt, and copies_ keeps creation
  // order for EndBatch.
  if (const auto found = copyOf_.find(parent.Get()); found != copyOf_.end()) {
    copy = found->second;
  } else {
    copy = parent->CopyWithRefs();
    XMLSourceDocument::CopyStandsFor(*copy, *parent);
    list_->ChildrenToChange()[copyAt] = copy;
    copyOf_.emplace(parent.Get(), copy);
    copies_.push_back(copy);
  }

  // The text node leaves the list and its place in the copy.
  const Ref<Node> textNode = text.node;
  // The text's original slot is flagged for EndBatch. Its content_ entry is created even if
  // nothing goes into it, so FinishCopy drops the text.
  removed_[static_cast<std::size_t>(text.index)] = true;
  std::vector<NodeRef>& content = content_[textNode.Get()];
  Record(newNodes_, oldNodes_, contexts_, copy, parent, textNode);
  // place appends a node to the text's content and makes the copy its parent.
  auto place = [&](const NodeRef& node) {
    content.push_back(node);
    node->Parent = copy;
  };

  const Tessel& t = text.node->Text;
  for (std::size_t k = 0; k < text.pieceCount; ++k) {
    const Piece& piece = pieces_[text.firstPiece + k];
    if (piece.reference < 0) {
      // A piece record: a new text node that stands for the text node it was cut from.
      const Ref<TextNode> plain = NewPiece(t.Mid(piece.start, piece.length));
      place(plain);
      Record(newNodes_, oldNodes_, contexts_, plain, textNode, parent);
      continue;
    }
    const Reference& reference = references_[static_cast<std::size_t>(piece.reference)];
    // An empty replacement, or a parsed tree with no children, contributes nothing to the copy.
    if (!reference.parsed || !reference.parsed->tree->IsParent()) continue;
    const Ref<MarkupNode> holder = New<MarkupNode>();
    // Every occurrence gets its own deep copy of the cached tree, since a node has only one
    // parent.
    for (const NodeRef& node : reference.parsed->tree->Child)
      holder->AppendAsMyChild(XmlText::CopyXML(node));
    AddEntityNodes(holder, reference.parsed->offsets, reference.entity, list_, place, newNodes_, oldNodes_,
                   contexts_, holders_, holderOffsets_);
  }
}

void DTDEntitySplitter::EntityBreak(Verdict& e, const Ref<DTDEntity>& entity, const Tessel& text) {
  e.NotWellFormed = true;
  e.ErrObj = entity;
  // A negative CharPos means the parse gave no position, so no line or column is set.
  if (e.CharPos >= 0 && !text.IsNil())
    Verdict::LineAndColumnOf(text.View(), e.CharPos, e.Line, e.Column);
}

VerdictRef DTDEntitySplitter::ParseEntityText(DTDManager& manager, const Tessel& text,
                                                        const Ref<MarkupNode>& holder,
                                                        const Ref<OffsetTable>& offsets,
                                                        const Ref<DTDEntity>& entity) {
  VerdictRef err;
  holder->Parse(text, manager.EntityXMLKeepsWhiteSpace(), offsets, err, nullptr);
  if (!err) return nullptr;
  err->IsFromEntity = true;
  err->ResourceLocator = entity;
  EntityBreak(*err, entity, text);
  // Worded as when the file was read.
  if (entity && entity->IsExternal) err->Reason = err->Reason + Tessel("\r\rThe error was in an external XML file.");
  // On failure the holder is disposed of here, so callers must neither use it nor add it to the
  // disposal list.
  holder->Dispose();
  return err;
}

Ref<MarkupNode> DTDEntitySplitter::Materialize(Integer index, const Ref<MarkupNode>& el) {
  const Integer found = parentOf_.Find(el.Get());
  // Only a deferred element is built, and the flag is cleared. A second call for the same element
  // answers nil.
  if (found < 0 || !parents_[static_cast<std::size_t>(found)].deferred) return nullptr;
  Parent& parent = parents_[static_cast<std::size_t>(found)];
  parent.deferred = false;
  // Its texts in the order the copies are made: the last first.
  std::vector<Integer> texts;
  for (Integer t = parent.lastText; t >= 0; t = texts_[static_cast<std::size_t>(t)].previousOfParent)
    texts.push_back(t);
  // The chain runs newest first. Reversing it applies the texts in the same order the second pass
  // would have used.
  for (auto t = texts.rbegin(); t != texts.rend(); ++t)
    Apply(texts_[static_cast<std::size_t>(*t)], parent.element, index);
  const Ref<MarkupNode> copy = copyOf_.at(el.Get());
  // The copy's content is finished at once rather than waiting for EndBatch.
  FinishCopy(copy);
  return copy;
}

VerdictRef DTDEntitySplitter::Replace(
    DTDManager& manager, Integer index, const Ref<Node>& list, const Ref<Node>& textNode,
    const Array<Ref<TextNode>>& pieces, Array<Ref<Node>>& newNodes, Array<NodeOrigin>& oldNodes,
    Array<Ref<Node>>& contexts, Array<Ref<Node>>& holders, Array<Ref<OffsetTable>>& holderOffsets) {
  const Ref<MarkupNode> parent = Cast<MarkupNode>(textNode->Parent);

  // The element's copy: made the first time, found again for its further text nodes.
  Ref<MarkupNode> copy;
  // While the element is still in the list, this is its first text: its copy replaces it there.
  // Otherwise the copy is found in the records, searching from newest to oldest.
  const Integer p = list->FindChildPos(parent);
  if (p >= 0) {
    copy = parent->CopyWithRefs();
    XMLSourceDocument::CopyStandsFor(*copy, *parent);
    list->ChildrenToChange()[p] = copy;
  } else {
    for (Integer j = oldNodes.Ubound(); j >= 0 && !copy; --j)
      if (oldNodes[j].node == parent) copy = Cast<MarkupNode>(newNodes[j]);
  }
  if (!copy) return MessageError("Internal Error in ReplaceXMLInList");

  // The text node leaves the list and its place in the copy.
  list->RemoveChild(index);
  Integer pos = copy->FindChildPos(textNode);
  copy->RemoveChild(pos);
  Record(newNodes, oldNodes, contexts, copy, parent, textNode);
  auto place = [&](const NodeRef& node) { copy->InsertAsMyChild(pos++, node); };

  const Ref<XMLEntities> mapper = manager.XMLMapper;
  for (const Ref<TextNode>& piece : pieces) {
    const Tessel& text = piece->Text;
    // A piece whose text the map does not hold stays a plain text node.
    if (!mapper->HasEntity(text)) {
      place(piece);
      Record(newNodes, oldNodes, contexts, piece, textNode, parent);
      continue;
    }
    Tessel replacement;
    const Ref<DTDEntity> entity = manager.GetDocEntitiesForText(text);
    if (!mapper->TryEntityToNative(text, replacement)) return ExpansionRefused(mapper, entity);
    if (IsEmpty(replacement)) continue;
    const Ref<MarkupNode> holder = New<MarkupNode>();
    const Ref<OffsetTable> offsets = New<OffsetTable>();
    if (VerdictRef err = ParseEntityText(manager, replacement, holder, offsets, entity)) return err;
    // A replacement that parsed into no nodes adds nothing.
    if (!holder->IsParent()) continue;
    AddEntityNodes(holder, offsets, entity, list, place, newNodes, oldNodes, contexts, holders,
                   holderOffsets);
  }
  return nullptr;
}

void DTDEntitySplitter::Trace(const Ref<Node>& node, const VerdictRef& err, Tessel& reason,
                              Ref<Node>& walkNode, Ref<OffsetTable>& walkPositions) {
  // The latest record of each new node, by kind.
  std::unordered_map<const Node*, Integer> copyRecord, entityRecord, pieceRecord;
  // Later records overwrite earlier ones, so the latest record of each node wins. The kind of
  // record follows from the old node: an element means a copy record, an entity means an entity
  // record, and a text node means a piece record.
  for (Integer j = 0; j <= newNodes_.Ubound(); ++j) {
    const NodeOrigin& old = oldNodes_[j];
    if (IsA<MarkupNode>(old.node))
      copyRecord[newNodes_[j].Get()] = j;
    else if (old.entity)
      entityRecord[newNodes_[j].Get()] = j;
    else if (IsA<TextNode>(old.node))
      pieceRecord[newNodes_[j].Get()] = j;
  }
  // A new node lies below the copy it was put in, through its parents.
  auto nearest = [&](const std::unordered_map<const Node*, Integer>& records) -> Integer {
    // Walks from node up through its parents to the first ancestor that has a record of the
    // requested kind.
    for (const Node* n = node.Get(); n; n = n->Parent.Get())
      if (const auto found = records.find(n); found != records.end()) return found->second;
    return -1;
  };

  const Integer j = nearest(copyRecord);
  // A node below no copy is left untouched.
  if (j < 0) return;
  // The failing node is the copy itself. The error is pointed at the original element.
  if (newNodes_[j].Get() == node.Get()) {
    err->XML = oldNodes_[j].node;
    reason = reason + "\r\rThe element is possibly invalid due to entities that it contains.";
    return;
  }
  // Below a copy, the locator is cleared and is set again only if the node came from an entity.
  err->ResourceLocator = nullptr;

  const Integer m = nearest(entityRecord);
  if (m >= 0) {
    const Ref<DTDEntity> entity = oldNodes_[m].entity;
    err->ResourceLocator = entity;
    err->IsFromEntity = true;
    reason = reason + "\r\rThe invalid XML came from an entity.";
    if (entity->IsExternal) {
      // For an external entity, the parsed tree and its position table are returned to the caller.
      // The table is looked up by finding the tree in holders_, starting from the end.
      walkNode = contexts_[m];
      for (Integer n = holders_.Ubound(); n >= 0; --n) {
        if (holders_[n].Get() == walkNode.Get()) {
          if (n <= holderOffsets_.Ubound()) walkPositions = holderOffsets_[n];
          break;
        }
      }
    } else {
      // For an internal entity, the error points at the tree parsed from its text.
      err->XML = contexts_[m];
    }
    return;
  }

  // A text piece is reported as the text node it was cut from.
  if (const auto found = pieceRecord.find(node.Get()); found != pieceRecord.end()) {
    err->XML = oldNodes_[found->second].node;
    return;
  }
  reason = Tessel("Internal error 94 in DTDManager.ValidateXMLMainSub");
}

// ---- The manager's operations ----

VerdictRef DTDManager::ReplaceXMLInList(
    Integer index, const Ref<Node>& list, const Ref<Node>& textNode, const Array<Ref<TextNode>>& pieces,
    Array<Ref<Node>>& newNodes, Array<NodeOrigin>& oldNodes, Array<Ref<Node>>& contexts,
    Array<Ref<Node>>& holders, Array<Ref<OffsetTable>>& holderOffsets) {
  // A RuntimeException raised during the replacement is turned into a verdict rather than
  // propagated.
  try {
    return DTDEntitySplitter::Replace(*this, index, list, textNode, pieces, newNodes, oldNodes, contexts,
                                      holders, holderOffsets);
  } catch (const RuntimeException& failure) {
    return Dtd::CheckStoppedBy(failure, "ReplaceXMLInList");
  }
}

VerdictRef DTDManager::ReplaceXMLOrderingIsOK(const Ref<Node>& list,
                                                        const Array<Ref<Node>>& nodes) {
  // The nodes found in the list must appear in non-decreasing positions. Nodes absent from the
  // list are skipped. For example, positions 2, 5, 3 fail at the 3.
  Integer lastSeen = -1;
  for (const Ref<Node>& node : nodes) {
    const Integer at = list->FindChildPos(node);
    if (at < 0) continue;
    if (at < lastSeen) return MessageError("Error! in ReplaceXMLInList out of order (1).");
    lastSeen = at;
  }
  return nullptr;
}
