// The DTD manager's frame, its per-element rule collections and root check, its entity
// lists and maps, and the hosts it reports to.
#include <gtest/gtest.h>

#include "dtd/AttributeList.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDRuleCollection.h"
#include "dtd/DTDTestSupport.h"
#include "dtd/DTDText.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"

namespace {

// Joins the texts of the list with commas and no comma before the first, so {"B", "a"} gives "B,a"
// and an empty list gives "".
std::string Names(const Array<Tessel>& list) {
  std::string out;
  for (const Tessel& t : list) out += (out.empty() ? "" : ",") + t.ToString();
  return out;
}

// Joins strings the same way, so a recorded event sequence can be compared as one string.
std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ",") + s;
  return out;
}

class ManagerTest : public ::testing::Test {
 protected:
  // Made through NewDTDManager, so the events its constructor raised are already recorded when a
  // test body starts; the first test reads them.
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();

  // Files a declaration as the DTD text parser does: into the rule list and the
  // collection of its name.
  VerdictRef File(const DTDRuleRef& rule) {
    manager->AddRule(rule);
    // Returns the verdict of filing into the per-name collection; a declaration that nothing files
    // comes back nil (see the second declaration of a).
    return manager->AddActiveRule(rule);
  }
  // Parses the text into an entity and adds it to the rule list; only general entities also go to
  // DocEntities, in the order made, so a parameter entity reaches the rule list alone.
  Ref<DTDEntity> Entity(const std::string& text) {
    Ref<DTDEntity> entity = New<DTDEntity>(Tessel(text));
    manager->AddRule(entity);
    if (!entity->IsParameter) manager->DocEntities.Append(entity);
    return entity;
  }
};

// ---- Frame --------------------------------------------------------------------------------

TEST_F(ManagerTest, ConstructorClearsThenRaisesSubstructor) {
  // An upper bound of -1 means an empty rule list, and the root name is empty rather than nil; the
  // events show both entity lists cleared before Substructor is raised.
  EXPECT_EQ(manager->UboundRules(), -1);
  EXPECT_FALSE(manager->RuleRootName.IsNil());
  EXPECT_EQ(manager->RuleRootName.Length(), 0);
  EXPECT_EQ(manager->UpdateFrequency, 10);
  EXPECT_EQ(Joined(manager->events), "DocEntitiesCleared,ExternalDTDEntitiesCleared,Substructor");
  EXPECT_TRUE(manager->XMLMapper);
  EXPECT_EQ(manager->XMLMapper->Count, 0);
}

TEST_F(ManagerTest, TextSectionsJoinOnlyAtTheEndOfTheRuleList) {
  // An empty section adds no rule, while one of whitespace alone adds a rule with empty data and a
  // nil name.
  manager->NewDTDTextSection(Tessel(""));
  EXPECT_EQ(manager->UboundRules(), -1);
  manager->NewDTDTextSection(Tessel(" \r\n "));
  ASSERT_EQ(manager->UboundRules(), 0);
  EXPECT_EQ(manager->Rules[0]->Data.Length(), 0);
  EXPECT_TRUE(manager->Rules[0]->Name.IsNil());

  manager->Rules.Clear();
  // Two appends at the end of the list join into one text rule: the first section's surrounding
  // blanks go, giving "<!-- a --> <?pi?> ".
  manager->AppendDTDTextSection(Tessel("  <!-- a -->  "));
  manager->AppendDTDTextSection(Tessel(" <?pi?> "));
  ASSERT_EQ(manager->UboundRules(), 0);
  EXPECT_EQ(Rendered(manager->Rules[0]), "<!-- a --> <?pi?> ");

  manager->AddRule(MakeRule<DTDElement>("p EMPTY"));
  manager->AddRule(nullptr);
  // The list no longer ends in a text section, so the append makes a new DTDText at index 2
  // instead of joining index 0, trimmed to "]]>".
  manager->AppendDTDTextSection(Tessel(" ]]> "));
  ASSERT_EQ(manager->UboundRules(), 2);
  EXPECT_TRUE(IsA<DTDText>(manager->Rules[2]));
  EXPECT_EQ(Rendered(manager->Rules[2]), "]]>");
}

TEST_F(ManagerTest, ParseRaisesItsEventsAndReleasesTheActiveManager) {
  // Cleared so that only the parse's own events are counted.
  manager->events.clear();
  VerdictRef e = manager->ParseDTD(Tessel("<!ELEMENT>"), false);
  EXPECT_TRUE(e);  // an empty declaration is an error
  EXPECT_EQ(manager->events.front(), "BeginDTDParse");
  EXPECT_EQ(manager->events.back(), "EndDTDParse");
  // Begin is raised once and End is last even though the parse fails, and afterwards no manager is
  // left active.
  EXPECT_EQ(std::count(manager->events.begin(), manager->events.end(), "BeginDTDParse"), 1);
  EXPECT_FALSE(Dtd::ActiveDTDManager);
}

TEST_F(ManagerTest, ClearDataEmptiesEveryList) {
  ActiveManagerScope active(manager);
  File(MakeRule<DTDElement>("p EMPTY"));
  File(MakeRule<DTDAttribute>("p id ID #IMPLIED"));
  Entity("e 'x'");
  // After this call the rule list, the per-name collections, their names, the ID bookkeeping and
  // the document entities are all empty.
  manager->ClearData();
  EXPECT_EQ(manager->UboundRules(), -1);
  EXPECT_TRUE(manager->ActiveRules.Empty());
  EXPECT_TRUE(manager->AllowedEleNames.Empty());
  EXPECT_TRUE(manager->AttribIDs.Empty());
  EXPECT_TRUE(manager->AttribIDEleNames.Empty());
  EXPECT_TRUE(manager->DocEntities.Empty());
}

// ---- Rule collections and the root check --------------------------------------------------

TEST_F(ManagerTest, FilesDeclarationsByNameInByteOrder) {
  File(MakeRule<DTDElement>("b EMPTY"));
  File(MakeRule<DTDAttribute>("a x CDATA #IMPLIED"));
  File(MakeRule<DTDElement>("c EMPTY"));
  File(MakeRule<DTDElement>("a EMPTY"));
  File(MakeRule<DTDElement>("B EMPTY"));
  // Five declarations give four names, since a's attribute and element share one collection; "B"
  // (byte 0x42) sorts before "a" (0x61) because the order compares bytes, not folded case.
  EXPECT_EQ(Names(manager->AllowedEleNames), "B,a,b,c");
  // ActiveRules runs parallel to AllowedEleNames: the collection at each index carries the name at
  // that index.
  for (Integer i = 0; i < manager->ActiveRules.Count(); ++i)
    EXPECT_TRUE(manager->ActiveRules[i]->Name.Equals(manager->AllowedEleNames[i]));
  // Index 1 of "B,a,b,c" is a; its attribute was filed first, so it comes before the element,
  // whose arrival sets HasEle.
  auto a = Cast<DTDRuleCollection>(manager->ActiveRules[1]);
  EXPECT_TRUE(a->HasEle);
  ASSERT_EQ(a->Rules.Count(), 2);
  EXPECT_TRUE(IsA<DTDAttribute>(a->Rules[0]));
  EXPECT_TRUE(a->IsTextHolder());

  // A second declaration of a type is filed by nobody: the first binds (the validity check
  // of the complete DTD reports it).
  EXPECT_FALSE(File(MakeRule<DTDElement>("a (b)")));
  // The count stays 2: the second element declaration was not added to a's collection.
  EXPECT_EQ(a->Rules.Count(), 2);

  Array<Ref<DTDElement>> elements;
  // A nil entry is put in first, so the expected count also checks how the call treats a list that
  // is not empty.
  elements.Append(nullptr);
  manager->GetDTDElements(elements);
  EXPECT_EQ(elements.Count(), 5);
}

TEST_F(ManagerTest, CollectionsCheckTheirMembersInOrder) {
  ActiveManagerScope active(manager);
  const Ref<DTDElement> element = MakeRule<DTDElement>("p (a)");
  File(element);
  File(MakeRule<DTDAttribute>("p x CDATA #REQUIRED"));
  File(MakeRule<DTDAttribute>("p y CDATA #IMPLIED"));
  const Ref<AttributeList> allowed = MakeRule<AttributeList>("p");
  allowed->AllowedNames.Append(Tessel("x"));
  File(allowed);
  File(MakeRule<DTDAttribute>("q x CDATA #IMPLIED"));

  auto p = Cast<DTDRuleCollection>(manager->ActiveRules[0]);
  // The child b breaks the content model (a); the element is first in the collection, so it is the
  // rule blamed.
  VerdictRef e = p->FollowsRule(Element("p", {"<b>"}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Rule.Get(), element.Get());  // the content model before the attribute list
  // Each member renders followed by "\r"; the AttributeList contributes no text.
  EXPECT_EQ(Rendered(p), "<!ELEMENT p (a)>\r<!ATTLIST p x CDATA #REQUIRED>\r<!ATTLIST p y CDATA #IMPLIED>\r");

  auto q = Cast<DTDRuleCollection>(manager->ActiveRules[1]);
  // q has only an attribute declaration, so the check reports the missing element declaration with
  // an empty reason.
  VerdictRef undeclared = q->FollowsRule(Element("q"));
  ASSERT_TRUE(undeclared);
  EXPECT_EQ(undeclared->ErrCode, kErrNoElementDeclaration);
  EXPECT_EQ(undeclared->Reason.Length(), 0);
}

// A rule whose check fails with a run-time exception.
class BrokenRule : public DTDRule {
 public:
  // Throws on every check, so the collection's handling of an exception is what gets tested.
  VerdictRef FollowsRule(const Ref<MarkupNode>&) override { throw NilObjectException(); }
};

TEST_F(ManagerTest, ACheckStoppedByAnExceptionIsAnError) {
  RecordingHost host;
  File(MakeRule<DTDElement>("p ANY"));
  const Ref<BrokenRule> broken = New<BrokenRule>();
  // Naming it p files it into p's collection after the ANY element, which passes, so the broken
  // rule is reached second.
  broken->Constructor(Tessel("p"));
  File(broken);
  VerdictRef e = manager->ActiveRules[0]->FollowsRule(Element("p"));
  ASSERT_TRUE(e);
  // The exception becomes an error verdict naming the exception and the collection's method,
  // blamed on the broken rule; the host gets one beep and one message.
  EXPECT_EQ(e->Reason.ToString(), "NilObject exception in: DTDRuleCollection.FollowsRule");
  EXPECT_EQ(e->Rule.Get(), broken.Get());
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ManagerTest, RootCheck) {
  File(MakeRule<DTDElement>("HTML EMPTY"));
  // Both flag values give the same three answers, so the match is case-sensitive either way.
  for (Boolean flag : {true, false}) {
    manager->RuleRootName = Tessel("html");
    // "html" differs in case from the declared "HTML", so the quoted name comes back as the
    // complaint.
    EXPECT_EQ(manager->DTDRootIsOK(flag).ToString(), "'html'");
    manager->RuleRootName = Tessel::New();
    // A nil root name answers "<Nonexistant>", while an exact match answers nil.
    EXPECT_EQ(manager->DTDRootIsOK(flag).ToString(), "<Nonexistant>");
    manager->RuleRootName = Tessel("HTML");
    EXPECT_TRUE(manager->DTDRootIsOK(flag).IsNil());
  }
}

// ---- Entities ---------------------------------------------------------------------------

TEST_F(ManagerTest, EntitiesAreListedAndMappedByKind) {
  ActiveManagerScope active(manager);
  Entity("x 'general'");
  Entity("% x 'parameter'");
  Ref<DTDEntity> external = Entity("ext PUBLIC '-//E//EN' 'e.xml'");

  Array<Ref<DTDEntity>> list;
  // With true only the parameter x is listed; the second call returns 2, not 3, so the call
  // replaces the list's contents rather than adding to them.
  manager->GetEntities(list, true);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(list[0]->IsParameter);
  manager->GetEntities(list, false);
  EXPECT_EQ(list.Count(), 2);

  const Ref<XMLEntities> parameters = manager->BuildNewXMLEntities(true);
  // The parameter map answers "%x;" only; the general x lives elsewhere.
  EXPECT_TRUE(parameters->HasEntity(Tessel("%x;")));
  EXPECT_FALSE(parameters->HasEntity(Tessel("&x;")));
  // Each call expands only its own kind ("%x;" with true, "&x;" with false), and the external
  // &ext; is left as written both times.
  EXPECT_EQ(manager->EntityToNative(Tessel("%x;&x;&ext;"), true).ToString(), "parameter&x;&ext;");
  EXPECT_EQ(manager->EntityToNative(Tessel("%x;&x;&ext;"), false).ToString(), "%x;general&ext;");

  Array<Tessel> unloaded;
  manager->GetUnloadedEntityRefs(unloaded, false);
  // The external entity is listed by its public identifier.
  EXPECT_EQ(Names(unloaded), "-//E//EN");

  // DocEntities is [x, ext], so ext is at 1; after a second copy is appended the answer is 2, the
  // last match, and -1 means absent.
  EXPECT_EQ(manager->GetEntityNum(manager->DocEntities, external), 1);
  manager->DocEntities.Append(external);
  EXPECT_EQ(manager->GetEntityNum(manager->DocEntities, external), 2);
  EXPECT_EQ(manager->GetEntityNum(manager->ExternalDTDEntities, external), -1);
}

TEST_F(ManagerTest, FindsTheDocumentEntityOfAReference) {
  ActiveManagerScope active(manager);
  Entity("x 'first'");
  const Ref<DTDEntity> later = Entity("x 'second'");
  // Two declarations of x: the later one is returned.
  EXPECT_EQ(manager->GetDocEntitiesForText(Tessel("&x;")).Get(), later.Get());
  // An empty name and an undeclared one both give nil.
  EXPECT_FALSE(manager->GetDocEntitiesForText(Tessel("&;")));
  EXPECT_FALSE(manager->GetDocEntitiesForText(Tessel("&y;")));
}

TEST_F(ManagerTest, RebuildsTheDocumentMapThroughTheHost) {
  ActiveManagerScope active(manager);
  EXPECT_FALSE(manager->RebuildXMLDocMapperData());  // no entities: nothing to load
  Entity("a 'A'");
  Entity("b 'B'");
  Entity("c 'C'");
  VerdictRef refused = New<Verdict>(String("cannot load b"));
  // Answers are taken in turn: a's load succeeds and b's is refused, so only two loads happen, c
  // is never offered, and the refusal is returned.
  manager->mapperAnswers = {nullptr, refused, nullptr};
  manager->events.clear();
  EXPECT_EQ(manager->RebuildXMLDocMapperData().Get(), refused.Get());
  EXPECT_EQ(Joined(manager->events), "LoadMapperWithEnt,LoadMapperWithEnt");
}

TEST_F(ManagerTest, AsksTheHostWhetherEntitiesChanged) {
  ActiveManagerScope active(manager);
  Boolean failed = true;
  // With no entities nothing is asked: the answer is false and failed is reset to false.
  EXPECT_FALSE(manager->DocEntitiesChanged(failed));
  EXPECT_FALSE(failed);

  {
    // Without a subclass's answer the base class cannot tell, and says so.
    RecordingHost host;
    Entity("a 'A'");
    // Without a subclass's answer the call reports a change and sets failed, after one message to
    // the host.
    EXPECT_TRUE(manager->DocEntitiesChanged(failed));
    EXPECT_TRUE(failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "This shouldn't be called from DTDManager, only a subclass.");
  }

  const Ref<DTDEntity> stale = Entity("b 'B'");
  Entity("c 'C'");
  std::vector<std::string> asked;
  manager->needsUpdate = [&](const Ref<DTDEntity>& entity, Boolean&) {
    asked.push_back(entity->Name.ToString());
    return entity.Get() == stale.Get();
  };
  EXPECT_TRUE(manager->DocEntitiesChanged(failed));
  EXPECT_FALSE(failed);
  // Asked from the last entity backwards, the walk stops at b; a is never asked.
  EXPECT_EQ(Joined(asked), "c,b");  // from the last; stops at the first change
}

// ---- Hosts ------------------------------------------------------------------------------

TEST(ProgressHostTest, SinkOnlyWhileTheToolBarIsVisible) {
  // No progress host is installed, so there is no sink.
  EXPECT_FALSE(Dtd::ToolBarProgressSink());
  {
    RecordingProgressHost host;
    ParseObserverRef sink = Dtd::ToolBarProgressSink();
    ASSERT_TRUE(sink);
    sink->SendStartParse();
    sink->SendEndParse();
    // The sink forwards start and end to the host's own sink, in order; once the bar is hidden or
    // the host is gone there is no sink.
    EXPECT_EQ(Joined(host.sink->events), "start,end");
    host.visible = false;
    EXPECT_FALSE(Dtd::ToolBarProgressSink());
  }
  EXPECT_FALSE(Dtd::ToolBarProgressSink());
}

TEST(ModuleTest, ElementDescriptionsBeginMessages) {
  const MarkupNodeRef p = Element("p", {"<b>"});
  const std::string preview = XmlText::ElementPreview(p).ToString();
  // The description is "Element 'p' (", the element's preview, ")" and two spaces, so a message
  // can follow it.
  EXPECT_EQ(Dtd::NameElement(p).ToString(), "Element 'p' (" + preview + ")  ");
}

}  // namespace
