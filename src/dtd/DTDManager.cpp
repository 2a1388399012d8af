// The frame of DTDManager: creation, clearing, the rule list and the parse entry.
#include "dtd/DTDManager.h"

#include "dtd/DtdEngine.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDRuleCollection.h"
#include "dtd/DTDText.h"
#include "dtd/NamedList.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

DTDManager::DTDManager() = default;
DTDManager::~DTDManager() = default;

void DTDManager::Constructor() {
  // ClearData runs before Substructor, so a subclass's own set-up starts from empty lists and
  // UpdateFrequency 10.
  ClearData();
  RuleRootName = Tessel::New();
  Substructor();
}

Integer DTDManager::UboundRules() const { return Rules.Ubound(); }

void DTDManager::ClearData() {
  Rules.Clear();
  AttribIDs.Clear();
  AllowedEleNames.Clear();
  AttribIDRefs.Clear();
  ActiveRules.Clear();
  AllDTDNotas.Clear();
  AttribIDEleNames.Clear();
  pIDLists.Clear();
  pIDRefLists.Clear();
  pCollections.clear();
  pCollectionIndex.Clear();
  // pCollections was just emptied, so none of it counts as filed.
  pFiledCollections = 0;
  pPositions.Clear();
  // Marks the name-to-position table for rebuilding on its next read.
  pPositionsStale = true;
  InvalidateIDIndex();
  ClearDocEntities();
  ClearExternalDTDEntities();
  NewXMLMapper();
  UpdateFrequency = 10;
}

VerdictRef DTDManager::ParseDTD(const Tessel& text, Boolean internal) {
  VerdictRef result;
  // Every exception is caught below, so the reset to nullptr at the end always runs.
  Dtd::ActiveDTDManager = Ref<DTDManagerBase>(this);
  try {
    BeginDTDParse();
    result = ParseDTDMainSub(text, internal);
  } catch (const RuntimeException& failure) {
    result = Dtd::CheckStoppedBy(failure, "DTDManager.ParseDTD");
  }
  // EndDTDParse runs even when the parse threw; its failure becomes the result only when no
  // verdict came first.
  try {
    EndDTDParse();
  } catch (const RuntimeException& failure) {
    if (!result) result = Dtd::CheckStoppedBy(failure, "DTDManager.ParseDTD");
  }
  Dtd::ActiveDTDManager = nullptr;
  return result;
}

void DTDManager::AddRule(const DTDRuleRef& rule) {
  if (rule) Rules.Append(rule);
}

void DTDManager::NewDTDTextSection(const Tessel& text) {
  if (!Exists(text)) return;
  Ref<DTDText> section = New<DTDText>();
  section->Constructor(XmlText::XMLTrimWhiteSpace(text));
  Rules.Append(section);
}

void DTDManager::AppendDTDTextSection(const Tessel& text) {
  if (IsEmpty(text)) return;
  // Consecutive text joins the section that ends the list; appended text is not trimmed.
  if (!Rules.Empty()) {
    const DTDRuleRef& last = Rules[Rules.Ubound()];
    if (last->IsTextHolder()) {
      // A nil Data takes the text as it is rather than joining onto nil.
      last->Data = last->Data.IsNil() ? text : last->Data + text;
      return;
    }
  }
  NewDTDTextSection(text);
}
