// DTDManager: validating a document, or one element, against the parsed DTD. The wrapper
// prepares the list of nodes to check and locates the error in the source afterwards; the
// walk checks the root against the DOCTYPE, brings the document's entity map up to date,
// expands entity references in text, builds the ID list and checks every element with the
// rule collection of its name, stopping at the first failure.
#include <new>
#include <string_view>

#include "dtd/DTDEntitySplitter.h"
#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "dtd/DTDProgressHost.h"
#include "dtd/DTDRuleCollection.h"
#include "dtd/DTDTickLook.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/BusyCursorOff.h"
#include "xml/XMLEntities.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

namespace {

// Ticks between two progress reports of a validation.
constexpr Integer kProgressPeriod = 10;
// Nodes checked between two readings of the clock.
constexpr Integer kClockStride = DTDTickLook::kStride;

VerdictRef NotListed(const Ref<MarkupNode>& el) {
  VerdictRef e =
      MessageError("The element " + Dtd::NameElement(el) + "was not listed in the DTD.");
  e->XML = el;
  return e;
}

// The answer of a validation that a run-time failure stopped: shown to the user, and
// answered as an error (never as valid). where keeps the node of an error found before.
VerdictRef StoppedBy(const std::exception& failure, const char* kind, const String& context,
                               const VerdictRef& before) {
  XmlText::XMLMsgException(failure, context);
  VerdictRef e = MessageError(Tessel(String("Internal error during validation: ") + kind));
  if (before) e->XML = before->XML;
  return e;
}

// Calls f with each node below top in document order, looking at the cancel keys once a tick;
// false when the look says stop.
template <class F>
Boolean EachProgenyLooking(MarkupNode& top, DTDTickLook& look, F&& f) {
  struct Frame {
    Node* node;
    Integer next;
  };
  std::vector<Frame> walk{{&top, 0}};
  while (!walk.empty()) {
    Frame& frame = walk.back();
    if (frame.next >= frame.node->Children().Count()) {
      walk.pop_back();
      continue;
    }
    Node* child = frame.node->Children().data()[frame.next++].Get();
    f(child);
    walk.push_back({child, 0});
    if (!look.Step()) return false;
  }
  return true;
}

// The node and every node below it in document order, as ListAllProgenyInXML lists them,
// with a look at the cancel keys once a tick; nil when the look says stop.
MarkupNodeRef ListProgenyLooking(MarkupNode& top) {
  DTDTickLook look;
  Integer count = 1;
  if (!EachProgenyLooking(top, look, [&](Node*) { ++count; })) return nullptr;
  MarkupNodeRef list = New<MarkupNode>();
  Array<NodeRef>& out = list->Child;
  out.Reserve(count);
  out.Append(NodeRef(&top));
  if (!EachProgenyLooking(top, look, [&](Node* node) { out.Append(NodeRef(node)); })) return nullptr;
  return list;
}

// Lets go of a list of the document's nodes, when it is held here alone an entry at a time,
// with a look at the cancel keys once a tick: a large document's list holds millions of
// references. The look's answer changes nothing: the list goes either way.
void ReleaseLooking(MarkupNodeRef list) {
  if (list && list->RefCount() == 1) {
    DTDTickLook look;
    for (Array<NodeRef>& entries = list->Child; !entries.Empty();) {
      entries.Pop();
      (void)look.Step();
    }
  }
}

const char* KindOf(const std::exception& failure) {
  if (const auto* runtime = dynamic_cast<const RuntimeException*>(&failure)) return runtime->KindName();
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return "OutOfMemory";
  return "Runtime";
}

}  // namespace

VerdictRef DTDManager::ValidateXML(const Ref<MarkupNode>& root) {
  return ValidateXMLWrapper(root, false, nullptr);
}

VerdictRef DTDManager::ValidateXML(const Ref<MarkupNode>& root,
                                             const Ref<OffsetTable>& positions) {
  return ValidateXMLWrapper(root, false, positions);
}

VerdictRef DTDManager::ValidateSingleXML(const Ref<MarkupNode>& element) {
  return ValidateXMLWrapper(element, true, nullptr);
}

VerdictRef DTDManager::ValidateXMLWrapper(const Ref<MarkupNode>& root, Boolean single,
                                                    const Ref<OffsetTable>& positions) {
  Array<Ref<Node>> holders;
  VerdictRef e;
  const Dtd::CheckEpochScope walk(*this);
  Dtd::ActiveDTDManager = Ref<DTDManagerBase>(this);
  try {
    Boolean cancelled = false;
    if (!single) {
      const MarkupNodeRef d = root->DocRoot();
      if (d) DocProgenyList = ListProgenyLooking(*d);
      cancelled = d && !DocProgenyList;
    } else {
      DocProgenyList = XmlText::NewMarkupNode(Tessel::New());
      DocProgenyList->AppendToChildren(root);
    }

    Ref<OffsetTable> walkPositions;
    Ref<Node> walkNode;
    e = cancelled ? MessageError("User cancelled the validation.")
                  : ValidateXMLMainSub(root, single, holders, positions, walkPositions, walkNode);

    if (e) {
      Boolean located = false;
      Ref<OffsetTable> table;
      if (!e->IsFromEntity) {
        e->GetProgenyPos();
        located = !DocProgenyList.IsNil();
        table = positions;
      } else if (walkNode) {
        e->GetProgenyPosRoot(walkNode);
        DocProgenyList = nullptr;
        located = true;
        table = walkPositions;
      }
      if (located && table && e->ProgenyPos >= 0 && e->ProgenyPos <= table->Data.Ubound())
        e->CharPos = table->Data[e->ProgenyPos] - 1;
    }
  } catch (const std::exception& failure) {
    if (!e) e = StoppedBy(failure, KindOf(failure), "ValidateXMLWrapper", nullptr);
  }

  for (Integer i = holders.Ubound(); i >= 0; --i)
    if (holders[i]) holders[i]->Dispose();
  // The member is nil while the list goes: what runs during a look finds no half list.
  ReleaseLooking(std::move(DocProgenyList));
  DocProgenyList = nullptr;
  DocIDProgenyList = nullptr;
  InvalidateIDIndex();
  return e;
}

VerdictRef DTDManager::ValidateXMLMainSub(const Ref<MarkupNode>& root, Boolean single,
                                                    Array<Ref<Node>>& holders,
                                                    const Ref<OffsetTable>& positions,
                                                    Ref<OffsetTable>& walkPositions,
                                                    Ref<Node>& walkNode) {
  (void)positions;  // the wrapper's, to locate the error afterwards
  VerdictRef err;
  ParseObserverRef sink;
  DTDEntitySplitter splitter(*this, holders);
  try {
    // 1. The root against the DOCTYPE, or the single element's name. A root the DTD
    // doesn't allow (rootError, or a break of validity in the declarations, which comes
    // before it) is told after the breaks of well-formedness in the entities the document
    // refers to: those come first.
    MarkupNodeRef d;
    VerdictRef rootError;
    if (!single) {
      if (!root) return MessageError("Nil root.");
      if (IsEmpty(RuleRootName))
        return MessageError(
            "Internal Error: No ruleRootName was set up. Perhaps ExtractXMLDTD was not called first.");
      d = root->DocRoot();
      if (Exists(DTDRootIsOK(true))) {
        DTDRootIsOK(false);
        // A declared name that differs only in letter case is offered instead.
        Tessel other;
        for (const Tessel& name : AllowedEleNames)
          if (name.Equals(RuleRootName, true)) other = name;
        rootError =
            other.IsNil() ? MessageError("Invalid DOCTYPE tag. The root '" + RuleRootName +
                                         "' specified in the DOCTYPE, was not defined in the DTD.")
                          : MessageError("Invalid DOCTYPE tag. The root '" + RuleRootName +
                                         "' specified in the DOCTYPE, was not defined in the DTD. It "
                                         "appears that you have the case of "
                                         "the element mixed up. DTD is case sensitive. Did you mean " +
                                         other + " instead?");
        rootError->XML = root->DocType();
      } else if (!d) {
        rootError = MessageError("Should have a root '" + RuleRootName + "' , but has no root at all.");
      } else if (const Tessel name = d->Name(); !name.Equals(RuleRootName)) {
        rootError =
            name.CompareIgnoringCase(RuleRootName) == 0
                ? MessageError(
                      "Wrong root. Root should be: '" + RuleRootName +
                      "' . It appears that you have the case of the element mixed up, DTD is case sensitive.")
                : MessageError("Wrong root. Root should be: '" + RuleRootName + "' .");
        rootError->XML = d;
      }
    } else {
      if (!root->IsNormal()) return nullptr;
      Integer pos = 0;
      if (!XmlText::XMLBinArrayStr(AllowedEleNames, root->Text, false, pos)) {
        VerdictRef e = MessageError("Element '" + root->Text + "' doesn't exist in the DTD.");
        e->XML = root->DocType();
        return e;
      }
    }

    // A break of validity in the declarations themselves (met while they were read, else on
    // the complete DTD) comes before a root the DTD doesn't allow; the breaks of
    // well-formedness that the document's entities hold come first.
    VerdictRef declarationsError = DeclarationsInvalid();
    if (declarationsError && !single && !pSubsetInvalid.IsNil()) declarationsError->XML = root->DocType();
    if (!declarationsError && !rootError) {
      declarationsError = CheckDeclarations();
      if (declarationsError && declarationsError->Reason.Equals("User cancelled the validation."))
        return declarationsError;
    }
    if (declarationsError) rootError = declarationsError;

    // 2, 3. The ID list starts empty; the document's entity map is brought up to date
    // (with the external entities the document refers to, directly or through the texts
    // of other entities).
    const MarkupNodeRef document = single ? root : MarkupNodeRef(Cast<MarkupNode>(root->Root()));
    std::vector<DocumentReference> references;
    if (!CollectReferencedEntities(document, &references)) return MessageError("User cancelled the validation.");
    // Before any file is read: an attribute value never reads an external entity, nor does
    // one in the tags of an entity's text.
    if (VerdictRef e = CheckDocumentReferences(references)) return e;
    EntityTagChecks tagsChecked;
    if (VerdictRef e = CheckReferencesInEntityTags(false, tagsChecked)) return e;
    DocIDProgenyList = XmlText::NewMarkupNode(Tessel::New());
    const VerdictRef entityError = [&]() -> VerdictRef {
      // Until the texts of the files read name no entity more; the tags of those read are
      // checked before the files they name are.
      do {
        Boolean failed = false;
        const Boolean changed = DocEntitiesChanged(failed);
        if (failed) {
          // A file that wasn't found is named as such; otherwise the person declined to give it.
          if (VerdictRef e = RebuildXMLDocMapperData()) return e;
          return MessageError("User escaped validation.");
        }
        if (changed) {
          if (VerdictRef e = RebuildXMLDocMapperData()) return e;
          LoadedInternalDocEntities = true;
        }
        if (VerdictRef e = CheckReferencesInEntityTags(true, tagsChecked)) return e;
      } while (CollectNestedReferences());
      return CheckEntityRecursion();
    }();
    if (entityError && (entityError->NotWellFormed || !rootError)) return entityError;
    if (VerdictRef e = CheckDocumentAgainstDeclarations(document, single); e && (e->NotWellFormed || !rootError))
      return e;
    if (rootError && !declarationsError) return rootError;

    // The collection of each declared name, looked up by the element's stored name.
    DTDNameTable& collectionOf = CollectionPositions();

    // 4. Entity references in text are replaced by the entities' markup (a text that doesn't
    // parse outranks the declarations' break).
    if (XMLMapper && XMLMapper->MungeE2N && XMLMapper->MungeE2N->Count() > 0)
      if (VerdictRef e = splitter.SplitTexts(collectionOf); e && (e->NotWellFormed || !declarationsError)) return e;
    if (declarationsError) return declarationsError;

    // 5, 6. The nodes to check, and the ID list complete before the first check.
    const Integer last = DocProgenyList ? DocProgenyList->UboundChild() : -1;
    if (!BuildDocIDList()) return MessageError("User cancelled the validation.");

    // 7, 8. Every element against the rules of its name.
    sink = Dtd::ToolBarProgressSink();
    if (sink) sink->SendStartParse();
    // The cancel keys are first looked at before the first check, then at each tick, and
    // progress is reported once a period; the clock is read once every kClockStride nodes,
    // not for each one.
    // A validation done within the first period shows no progress at all: a batch of small
    // documents would otherwise show and hide the bar for each of them.
    Integer lookAt = Ticks();
    Integer reportAt = lookAt + kProgressPeriod;
    const Tessel progressMessage("Validating with DTD...");
    MarkupNodeRef el;
    const BusyCursorOff busyOff;
    for (Integer i = 0; i <= last; ++i) {
      if (i % kClockStride == 0 && Ticks() >= lookAt) {
        const Integer now = Ticks();
        lookAt = now + 1;
        if (now >= reportAt) {
          reportAt = now + kProgressPeriod;
          if (sink) sink->SendParseProgress(i, last, progressMessage);
        }
        if (Dtd::CancelKeysHeld()) {
          if (sink) sink->SendEndParse();
          return MessageError("User cancelled the validation.");
        }
      }
      Node* entry = DocProgenyList->Child[i].Get();
      MarkupNode* element = DTDNodeTests::AsElement(entry);
      if (!element) continue;
      el = element;
      const Integer pos = el->Text.IsNil() ? -1 : collectionOf.FindName(el->Text);
      if (pos < 0) {
        if (el->IsPI()) continue;
        err = NotListed(el);
      } else {
        VerdictRef quick = ActiveRules[pos]->FollowsRule(el);
        if (!quick) continue;
        // An element whose copy was put off is checked again as its copy, which fails the
        // same way, so that the failure is reported as the copy's.
        if (const Ref<MarkupNode> copy = splitter.Materialize(i, el)) {
          el = copy;
          quick = ActiveRules[pos]->FollowsRule(el);
          if (!quick) continue;
        }
        Dtd::DTDVldAnswerReasonMode = true;
        err = ActiveRules[pos]->FollowsRule(el);
        if (!err) err = quick;
        if (err->ErrCode == kErrNoElementDeclaration) err = NotListed(el);
      }

      // 9. The message completed with the rule's text and, for markup that came from
      // an entity, with where it came from.
      const DTDRuleRef rule = TryCast<DTDRule>(err->Rule);
      err->Rule = nullptr;
      Tessel reason = Exists(err->Reason) ? err->Reason : Tessel("Unknown error.");
      if (rule) reason = reason + "\r\rDTD constraint: " + uDTDrender(rule);
      Ref<Node> node = err->XML;
      if (!node) {
        node = el;
        err->XML = el;
      }
      if (!single && d->FindInProgeny(node) < 0) splitter.Trace(node, err, reason, walkNode, walkPositions);
      err->Reason = reason;
      if (sink) sink->SendEndParse();
      return err;
    }
    if (sink) sink->SendEndParse();
    return nullptr;
  } catch (const std::exception& failure) {
    return StoppedBy(failure, KindOf(failure), "ValidateXMLMainSub", err);
  }
}
