// The entity references of a document during a validation: text nodes cut at the
// references of the document's entity map, copies of their elements holding the entities'
// parsed markup in the list of nodes to check, and the trace of a failure inside them.
#include <string_view>
#include <typeinfo>

#include "dtd/DTDEntitySplitter.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DTDModuleEngine.h"
#include "platform/tessel/TesselCharSet.h"
#include "xml/DTDEntity.h"
#include "xml/DTDModule.h"
#include "xml/XMLEntities.h"
#include "xml/XML_Commands.h"

namespace {

// The characters that end the name of a reference after its "&".
const TesselCharSet& ReferenceTerminators() {
  static const TesselCharSet set = [] {
    TesselCharSet s(";%&\n\r \t");
    s.AddCodePoint(0xA0);
    return s;
  }();
  return set;
}

Ref<XMLText> NewPiece(const Tessel& text) {
  Ref<XMLText> piece = New<XMLText>();
  piece->Constructor(text, nullptr);
  return piece;
}

void Record(Array<Ref<TreeVar>>& newNodes, Array<Ref<RefObject>>& oldNodes, Array<Ref<TreeVar>>& contexts,
            const Ref<TreeVar>& node, const Ref<RefObject>& old, const Ref<TreeVar>& context) {
  newNodes.Append(node);
  oldNodes.Append(old);
  contexts.Append(context);
}

}  // namespace

DTDEntitySplitter::DTDEntitySplitter(DTDManager& manager, Array<Ref<TreeVar>>& holders)
    : m_(manager), holders_(holders) {}

DTDEntitySplitter::~DTDEntitySplitter() {
  if (batchStarted_ && m_.XMLMapper) {
    m_.XMLMapper->ExpandedBytes = savedExpanded_;
    m_.XMLMapper->ExpansionLimit = savedLimit_;
  }
  for (Integer j = newNodes_.Ubound(); j >= 0; --j)
    if (IsA<XML_Element>(oldNodes_[j]) && newNodes_[j]) newNodes_[j]->UnReference();
  for (auto& [text, parsed] : batch_.parsed) parsed.tree->Dispose();
}

void DTDEntitySplitter::BeginBatch(const Ref<TreeVar>& list) {
  batchStarted_ = true;
  batch_.originalUbound = list->UboundChild();
  batch_.removed.assign(static_cast<std::size_t>(batch_.originalUbound + 1), false);
  Int64 documentBytes = 0;
  for (const TreeVarRef& node : list->Child)
    if (!node->Text.IsNil()) documentBytes += node->Text.Length();
  // Entity texts may add so many bytes in this validation, whatever the map spent before.
  savedExpanded_ = m_.XMLMapper->ExpandedBytes;
  savedLimit_ = m_.XMLMapper->ExpansionLimit;
  m_.XMLMapper->ExpansionLimit = savedExpanded_ + EntityExpansionLimitFor(documentBytes);
}

void DTDEntitySplitter::EndBatch(const Ref<TreeVar>& list) {
  for (const Ref<XML_Element>& copy : batch_.copies) {
    Array<TreeVarRef> children;
    children.Reserve(copy->Child.Count());
    for (const TreeVarRef& child : copy->Child) {
      const auto found = batch_.content.find(child.Get());
      if (found == batch_.content.end()) {
        children.Append(child);
        continue;
      }
      for (const TreeVarRef& node : found->second) children.Append(node);
    }
    copy->Child = std::move(children);
  }
  Array<TreeVarRef> entries;
  entries.Reserve(list->Child.Count());
  for (Integer i = 0; i <= list->UboundChild(); ++i)
    if (i > batch_.originalUbound || !batch_.removed[static_cast<std::size_t>(i)])
      entries.Append(std::move(list->Child[i]));
  list->Child = std::move(entries);
}

XMLParseExceptionRef DTDEntitySplitter::SplitTexts() {
  const Ref<TreeVar> list = m_.DocProgenyList;
  if (!list || !m_.XMLMapper) return nullptr;
  const Ref<XMLEntities> mapper = m_.XMLMapper;
  XMLParseExceptionRef error;
  for (Integer i = list->UboundChild(); i >= 0 && !error; --i) {
    TreeVar* entry = list->Child[i].Get();
    if (typeid(*entry) == typeid(XML_Element) || entry->Text.IsNil()) continue;
    const Ref<XMLText> node = TryCast<XMLText>(list->Child[i]);
    if (!node) continue;
    const Tessel t = node->Text;
    if (t.InByte(1, kToEnd, '&') == 0) continue;
    // A comment or a CDATA section holds no references.
    if (t.ByteValue(1) == '<' && (node->IsExComment() || node->IsCData())) continue;
    const Integer len = t.Length();
    Integer start = 1, p = 0;
    pieces_.Clear();
    for (;;) {
      p = t.InByte(p + 1, kToEnd, '&');
      if (p == 0) break;
      const Integer q = t.InCharSet(p + 1, kToEnd, ReferenceTerminators());
      if (q == 0) break;
      if (t.ByteValue(q) != ';' || t.ByteValue(p + 1) == '#') continue;
      const Tessel ref = p == 1 && q == len ? t : t.Mid(p, q + 1 - p);
      if (!mapper->HasEntity(ref)) continue;
      if (start < p) pieces_.Append(NewPiece(t.Mid(start, p - start)));
      pieces_.Append(NewPiece(ref));
      start = q + 1;
    }
    if (pieces_.Empty()) continue;
    if (start <= len) pieces_.Append(NewPiece(t.Mid(start, len + 1 - start)));
    if (!batchStarted_) BeginBatch(list);
    error = Replace(m_, i, list, node, pieces_, newNodes_, oldNodes_, contexts_, holders_, holderOffsets_,
                    &batch_);
  }
  if (batchStarted_) EndBatch(list);
  return error;
}

XMLParseExceptionRef DTDEntitySplitter::Replace(DTDManager& manager, Integer index, const Ref<TreeVar>& list,
                                                const Ref<TreeVar>& textNode,
                                                const Array<Ref<XMLText>>& pieces,
                                                Array<Ref<TreeVar>>& newNodes,
                                                Array<Ref<RefObject>>& oldNodes,
                                                Array<Ref<TreeVar>>& contexts, Array<Ref<TreeVar>>& holders,
                                                Array<Ref<XMLIntegerArray>>& holderOffsets, Batch* batch) {
  const Ref<XML_Element> parent = Cast<XML_Element>(textNode->Parent);

  // The element's copy: made the first time, found again for its further text nodes.
  Ref<XML_Element> copy;
  Integer p = -1;
  if (batch) {
    // The element precedes its text in the list; once copied, it is found by its copy.
    if (batch->copyOf.count(parent.Get()) == 0)
      for (Integer k = index - 1; k >= 0 && p < 0; --k)
        if (list->Child[k].Get() == parent.Get()) p = k;
  } else {
    p = list->FindChildPos(parent);
  }
  if (p >= 0) {
    copy = parent->CopyWithRefs();
    list->Child[p] = copy;
    if (batch) {
      batch->copyOf[parent.Get()] = copy;
      batch->copies.push_back(copy);
    }
  } else if (batch) {
    const auto found = batch->copyOf.find(parent.Get());
    if (found != batch->copyOf.end()) copy = found->second;
  } else {
    for (Integer j = oldNodes.Ubound(); j >= 0 && !copy; --j)
      if (oldNodes[j].Get() == static_cast<RefObject*>(parent.Get())) copy = Cast<XML_Element>(newNodes[j]);
  }
  if (!copy) return MessageError("Internal Error in ReplaceXMLInList");

  // The text node leaves the list and its place in the copy.
  std::vector<TreeVarRef>* content = nullptr;
  Integer pos = 0;
  if (batch) {
    batch->removed[static_cast<std::size_t>(index)] = true;
    content = &batch->content[textNode.Get()];
  } else {
    list->RemoveChild(index);
    pos = copy->FindChildPos(textNode);
    copy->RemoveChild(pos);
  }
  Record(newNodes, oldNodes, contexts, copy, parent, textNode);
  auto place = [&](const TreeVarRef& node) {
    if (content) {
      content->push_back(node);
      node->Parent = copy;
    } else {
      copy->InsertAsMyChild(pos++, node);
    }
  };

  const Ref<XMLEntities> mapper = manager.XMLMapper;
  for (const Ref<XMLText>& piece : pieces) {
    const Tessel& text = piece->Text;
    if (!mapper->HasEntity(text)) {
      place(piece);
      Record(newNodes, oldNodes, contexts, piece, textNode, parent);
      continue;
    }
    Tessel replacement;
    Ref<DTDEntity> entity;
    if (!batch) {
      entity = manager.GetDocEntitiesForText(text);
    } else if (const auto found = batch->declared.find(text); found != batch->declared.end()) {
      entity = found->second;
    } else {
      entity = manager.GetDocEntitiesForText(text);
      batch->declared.emplace(text, entity);
    }
    if (!mapper->TryEntityToNative(text, replacement)) {
      XMLParseExceptionRef refused = New<XMLParseException>();
      refused->Reason = EntityExpansionMessage(mapper->ExpansionLimit);
      refused->IsFromEntity = true;
      refused->ResourceLocator = entity;
      return refused;
    }
    if (IsEmpty(replacement)) continue;
    const Ref<XML_Element> holder = New<XML_Element>();
    Ref<XMLIntegerArray> offsets;
    const Batch::ParsedText* known = nullptr;
    if (batch)
      if (const auto found = batch->parsed.find(replacement); found != batch->parsed.end())
        known = &found->second;
    if (known) {
      offsets = known->offsets;
      for (const TreeVarRef& node : known->tree->Child) holder->AppendAsMyChild(XML_Commands::CopyXML(node));
    } else {
      offsets = New<XMLIntegerArray>();
      XMLParseExceptionRef err;
      holder->Parse(replacement, manager.EntityXMLKeepsWhiteSpace(), offsets, err, nullptr);
      if (err) {
        err->IsFromEntity = true;
        err->ResourceLocator = entity;
        holder->Dispose();
        return err;
      }
      if (batch) {
        const Ref<XML_Element> tree = New<XML_Element>();
        for (const TreeVarRef& node : holder->Child) tree->AppendAsMyChild(XML_Commands::CopyXML(node));
        batch->parsed.emplace(replacement, Batch::ParsedText{tree, offsets});
      }
    }
    if (!holder->IsParent()) continue;
    // The entity's nodes join the list to be checked: its subtree in post-order without
    // the holder, appended last first (a flat text needs no list of its own).
    Boolean flat = true;
    for (const TreeVarRef& top : holder->Child) flat = flat && !top->IsParent();
    TreeVarRef progeny;
    if (!flat) {
      progeny = holder->ListAllProgeny();
      progeny->Child.Remove(progeny->UboundChild());  // the holder itself
    }
    holders.Append(holder);
    holderOffsets.Append(offsets);
    const Integer last = holder->UboundChild();
    for (Integer k = 0; k <= last; ++k) {
      const TreeVarRef top = holder->Child[k];
      place(top);
      Record(newNodes, oldNodes, contexts, top, entity, holder);
    }
    if (progeny)
      list->AppendScatteredList(progeny);
    else
      for (Integer k = last; k >= 0; --k) list->AppendToChildren(holder->Child[k]);
  }
  return nullptr;
}

void DTDEntitySplitter::Trace(const Ref<TreeVar>& node, const XMLParseExceptionRef& err, Tessel& reason,
                              Ref<TreeVar>& walkNode, Ref<XMLIntegerArray>& walkPositions) {
  // The latest record of each new node, by kind.
  std::unordered_map<const TreeVar*, Integer> copyRecord, entityRecord, pieceRecord;
  for (Integer j = 0; j <= newNodes_.Ubound(); ++j) {
    const RefObject* old = oldNodes_[j].Get();
    if (dynamic_cast<const XML_Element*>(old))
      copyRecord[newNodes_[j].Get()] = j;
    else if (dynamic_cast<const DTDEntity*>(old))
      entityRecord[newNodes_[j].Get()] = j;
    else if (dynamic_cast<const XMLText*>(old))
      pieceRecord[newNodes_[j].Get()] = j;
  }
  // A new node lies below the copy it was put in, through its parents.
  auto nearest = [&](const std::unordered_map<const TreeVar*, Integer>& records) -> Integer {
    for (const TreeVar* n = node.Get(); n; n = n->Parent.Get())
      if (const auto found = records.find(n); found != records.end()) return found->second;
    return -1;
  };

  const Integer j = nearest(copyRecord);
  if (j < 0) return;
  if (newNodes_[j].Get() == node.Get()) {
    err->XML = Cast<TreeVar>(oldNodes_[j]);
    reason = reason + "\r\rThe element is possibly invalid due to entities that it contains.";
    return;
  }
  err->ResourceLocator = nullptr;

  const Integer m = nearest(entityRecord);
  if (m >= 0) {
    const Ref<DTDEntity> entity = Cast<DTDEntity>(oldNodes_[m]);
    err->ResourceLocator = entity;
    err->IsFromEntity = true;
    reason = reason + "\r\rThe invalid XML came from an entity.";
    if (entity->IsExternal) {
      walkNode = contexts_[m];
      for (Integer n = holders_.Ubound(); n >= 0; --n) {
        if (holders_[n].Get() == walkNode.Get()) {
          if (n <= holderOffsets_.Ubound()) walkPositions = holderOffsets_[n];
          break;
        }
      }
    } else {
      err->XML = contexts_[m];
    }
    return;
  }

  if (const auto found = pieceRecord.find(node.Get()); found != pieceRecord.end()) {
    err->XML = Cast<TreeVar>(oldNodes_[found->second]);
    return;
  }
  reason = Tessel("Internal error 94 in DTDManager.ValidateXMLMainSub");
}

// ---- The manager's operations ----

XMLParseExceptionRef DTDManager::ReplaceXMLInList(
    Integer index, const Ref<TreeVar>& list, const Ref<TreeVar>& textNode, const Array<Ref<XMLText>>& pieces,
    Array<Ref<TreeVar>>& newNodes, Array<Ref<RefObject>>& oldNodes, Array<Ref<TreeVar>>& contexts,
    Array<Ref<TreeVar>>& holders, Array<Ref<XMLIntegerArray>>& holderOffsets) {
  try {
    return DTDEntitySplitter::Replace(*this, index, list, textNode, pieces, newNodes, oldNodes, contexts,
                                      holders, holderOffsets, nullptr);
  } catch (const RuntimeException& failure) {
    return DTDModule::CheckStoppedBy(failure, "ReplaceXMLInList");
  }
}

XMLParseExceptionRef DTDManager::ReplaceXMLOrderingIsOK(const Ref<TreeVar>& list,
                                                        const Array<Ref<TreeVar>>& nodes) {
  Integer lastSeen = -1;
  for (const Ref<TreeVar>& node : nodes) {
    const Integer at = list->FindChildPos(node);
    if (at < 0) continue;
    if (at < lastSeen) return MessageError("Error! in ReplaceXMLInList out of order (1).");
    lastSeen = at;
  }
  return nullptr;
}
