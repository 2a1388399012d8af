// Test doubles and small builders for the DTD engine's tests.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dtd/DTDManager.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDProgressHost.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "xml/ParseObserver.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

// Stands in for the application's manager: records the events it receives, answers the
// hooks as a test scripts them, and opens the protected state to the tests.
class RecordingDTDManager : public DTDManager {
 public:
  using DTDManager::AllDTDNotas;
  using DTDManager::AllowedEleNames;
  using DTDManager::AppendDTDTextSection;
  using DTDManager::AttribIDEleNames;
  using DTDManager::AttribIDRefs;
  using DTDManager::AttribIDs;
  using DTDManager::BuildDocIDList;
  using DTDManager::ClearDocEntities;
  using DTDManager::DocIDProgenyList;
  using DTDManager::DocProgenyList;
  using DTDManager::DTDRootIsOK;
  using DTDManager::GetDTDElements;
  using DTDManager::GetEntities;
  using DTDManager::GetEntityNum;
  using DTDManager::GetUnloadedEntityRefs;
  using DTDManager::NDataRuleIsValid;
  using DTDManager::NewDTDTextSection;
  using DTDManager::RebuildXMLDocMapperData;
  using DTDManager::XMLMapper;

  std::vector<std::string> events;
  // Answers of LoadMapperWithEnt, by call (nil once the list runs out).
  std::vector<VerdictRef> mapperAnswers;
  // Answer of EntityNeedsUpdate for an entity; unset: the base class's answer.
  std::function<Boolean(const Ref<DTDEntity>&, Boolean&)> needsUpdate;

 protected:
  void Substructor() override { events.push_back("Substructor"); }
  void BeginDTDParse() override { events.push_back("BeginDTDParse"); }
  void EndDTDParse() override { events.push_back("EndDTDParse"); }
  void DocEntitiesCleared() override { events.push_back("DocEntitiesCleared"); }
  void ExternalDTDEntitiesCleared() override { events.push_back("ExternalDTDEntitiesCleared"); }
  VerdictRef LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                         const Ref<XMLEntities>& mapper) override;
  Boolean EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed) override {
    return needsUpdate ? needsUpdate(entity, failed) : DTDManager::EntityNeedsUpdate(entity, failed);
  }
};

// Stands in for the tool bar: a sink that records its events, shown while visible.
class RecordingSink : public ParseObserver {
 public:
  std::vector<std::string> events;

 protected:
  void StartParse() override { events.push_back("start"); }
  void ParseProgress(Integer done, Integer total, const Tessel& message) override {
    events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total) + " " +
                     message.ToString());
  }
  void EndParse() override { events.push_back("end"); }
};

class RecordingProgressHost : public DTDProgressHost {
 public:
  RecordingProgressHost() : previous_(Dtd::InstallProgressHost(this)) {}
  ~RecordingProgressHost() override { Dtd::InstallProgressHost(previous_); }
  RecordingProgressHost(const RecordingProgressHost&) = delete;
  RecordingProgressHost& operator=(const RecordingProgressHost&) = delete;

  ParseObserverRef VisibleProgressSink() override { return visible ? ParseObserverRef(sink) : nullptr; }

  bool visible = true;
  Ref<RecordingSink> sink = New<RecordingSink>();

 private:
  DTDProgressHost* previous_;
};

// Makes manager the one at work for the life of the scope (as a parse or a validation
// does), and restores the module state afterwards.
class ActiveManagerScope {
 public:
  explicit ActiveManagerScope(const Ref<DTDManager>& manager) {
    Dtd::ActiveDTDManager = manager;
    manager->VirtualException = nullptr;
  }
  ~ActiveManagerScope() {
    Dtd::ActiveDTDManager = nullptr;
    Dtd::DTDVldAnswerReasonMode = false;
  }
  ActiveManagerScope(const ActiveManagerScope&) = delete;
  ActiveManagerScope& operator=(const ActiveManagerScope&) = delete;
};

// A rule of class R built from declaration text, as the DTD text parser builds it.
template <class R>
Ref<R> MakeRule(const std::string& text) {
  Ref<R> rule = New<R>();
  rule->Constructor(Tessel(text));
  return rule;
}

// The first error a declaration recorded while it parsed itself; "" when none.
std::string RecordedError(const Ref<DTDManager>& manager);

// An element named name whose children are given one per entry: "<x>" an element x,
// "<x a='1' b='2'>" an element x with attributes, anything else a text node stored as
// written (so "<!--c-->" is a comment and " " white space).
MarkupNodeRef Element(const std::string& name, const std::vector<std::string>& children = {});
// Adds an attribute as stored.
MarkupNodeRef WithAttribs(MarkupNodeRef el,
                           std::initializer_list<std::pair<std::string, std::string>> attribs);

// What a validation reports for el against rule: the quick pass first (outside and
// inside a validation, which must agree), and when it fails the detailed pass; "" when
// el conforms.
std::string CheckElement(const DTDRuleRef& rule, const MarkupNodeRef& el);

// The rule's DTD text.
std::string Rendered(const DTDRuleRef& rule);

// "Element 'name' (preview)  " for el, as messages begin.
std::string Described(const MarkupNodeRef& el);

// text with "{el}" replaced by the description of el, "{N}" by the named preview of its
// child element N and "{tN}" by the preview of its child N, so that expected messages
// stay exact.
std::string Expand(std::string text, const MarkupNodeRef& el);
