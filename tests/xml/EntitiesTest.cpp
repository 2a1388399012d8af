// Entity maps and entity declarations: conversions both ways, the declaration parse and
// its messages, writing declarations back, and the bound on entity expansion.
#include <string>

#include "ParseTestSupport.h"
#include "xml/DTDEntity.h"
#include "xml/Dtd.h"
#include "xml/XMLEntities.h"

using namespace parsetest;

namespace {

// A DTD parse in progress, as the DTD engine runs one: its manager is the active one.
class ActiveManager {
 public:
  // Installs the manager as the active one and clears it on destruction, so a nested instance
  // would leave none active once it ends.
  ActiveManager() : manager(New<DTDManagerBase>()) { Dtd::ActiveDTDManager = manager; }
  ~ActiveManager() { Dtd::ActiveDTDManager = nullptr; }
  std::string Pending() const {
    // The reason of the error the manager recorded, or empty.
    return manager->VirtualException ? Str(manager->VirtualException->Reason) : "";
  }
  Ref<DTDManagerBase> manager;
};

std::string Rendered(const DTDEntityRef& e) {
  FastString out;
  e->FSRender(out);
  return std::string(out.View());
}

DTDEntityRef Declare(const char* text) { return New<DTDEntity>(Tessel(text)); }

}  // namespace

TEST_F(ParseTest, NewEntityMapConvertsBothWaysWithoutNulBytes) {
  XMLEntitiesRef map = New<XMLEntities>();
  EXPECT_EQ(map->Count, 5);
  // Only &apos;, &quot; and numeric references convert; &amp;, &lt; and &gt; stay as written,
  // which matches HasEntity("&amp;") being false.
  EXPECT_EQ(Str(map->EntityToNative(Tessel("&apos;&quot;&#x20;&#65;&amp;&lt;&gt;"))), "'\" A&amp;&lt;&gt;");
  EXPECT_TRUE(map->HasEntity(Tessel("&apos;")));
  EXPECT_FALSE(map->HasEntity(Tessel("&amp;")));
  const std::string written = Str(map->NativeToEntity(Tessel("a&b<c>'\"")));
  EXPECT_EQ(written, "a&amp;b&lt;c&gt;&apos;&quot;");
  EXPECT_EQ(written.find('\0'), std::string::npos);
  EXPECT_EQ(Str(map->NativeToEntity(Tessel("plain"))), "plain");
}

TEST_F(ParseTest, EntityMapKindsAndClearing) {
  XMLEntitiesRef map = New<XMLEntities>();
  // In parameter mode only %name; is replaced and &p; stays.
  map->SetIsParameter(true);
  map->AddStrToMap("p", "text");
  EXPECT_TRUE(map->HasEntity(Tessel("%p;")));
  EXPECT_EQ(Str(map->EntityToNative(Tessel("%p;&p;"))), "text&p;");

  // After ClearMap in parameter mode neither %p; nor &#65; changes; back in general mode &#65;
  // converts again.
  map->ClearMap();
  EXPECT_EQ(Str(map->EntityToNative(Tessel("%p;&#65;"))), "%p;&#65;");
  map->SetIsParameter(false);
  EXPECT_EQ(Str(map->EntityToNative(Tessel("&#65;"))), "A");

  XMLEntitiesRef built = New<XMLEntities>();
  // The three new names plus five standard entries give 8, yet &apos; and &#65; are left as they
  // are.
  built->BuildEntityMap({Tessel("a"), Tessel("b"), Tessel("c")}, {Tessel("1"), Tessel("2"), Tessel("3")});
  EXPECT_EQ(built->Count, 8);
  EXPECT_EQ(Str(built->EntityToNative(Tessel("&a;&b;&c;&apos;&#65;"))), "123&apos;&#65;");

  // Two names with one value leave the map as it was, so &a; is still there.
  built->BuildDelimEntityMap(Tessel("x,y"), Tessel("1"), XmlText::XMLStringToCharSet(","));
  EXPECT_TRUE(built->HasEntity(Tessel("&a;")));
  // Split on comma and space into x and y with values 1 and 2; this replaces the map, and &a; no
  // longer converts.
  built->BuildDelimEntityMap(Tessel("x, y"), Tessel("1,2"), XmlText::XMLStringToCharSet(", "));
  EXPECT_EQ(Str(built->EntityToNative(Tessel("&x;&y;&a;"))), "12&a;");
}

TEST_F(ParseTest, EntityDeclarationsParse) {
  struct Case {
    const char* text;
    const char* name;
    bool parameter, external, loaded, unparsed;
    const char* data;
    const char* ref;  // nullptr: nil
    const char* url;
    const char* notation;
  };
  // An external entity keeps its keyword in Data and is not loaded. Lowercase system is read as
  // plain data, and NDATA marks the entity unparsed only when a notation name follows after white
  // space.
  const Case cases[] = {
      {" e \"value\"", "e", false, false, true, false, "value", nullptr, "<nil>", "<nil>"},
      {"e 'say \"hi\"'", "e", false, false, true, false, "say \"hi\"", nullptr, "<nil>", "<nil>"},
      {"% p \"v\"", "p", true, false, true, false, "v", nullptr, "<nil>", "<nil>"},
      {"%p \"v\"", "p", true, false, true, false, "v", nullptr, "<nil>", "<nil>"},
      {"e SYSTEM \"e.xml\"", "e", false, true, false, false, "SYSTEM", nullptr, "e.xml", "<nil>"},
      {"e PUBLIC \"-//X//EN\" \"e.xml\"", "e", false, true, false, false, "PUBLIC", "-//X//EN", "e.xml",
       "<nil>"},
      {"e PUBLIC \"-//X//EN\"", "e", false, true, false, false, "PUBLIC", "-//X//EN", "", "<nil>"},
      {"e system \"e.xml\"", "e", false, false, true, false, "system", nullptr, "<nil>", "<nil>"},
      {"pic SYSTEM \"p.gif\" NDATA gif", "pic", false, true, false, true, "SYSTEM", nullptr, "p.gif", "gif"},
      {"pic SYSTEM \"p.gif\" NDATA", "pic", false, true, false, false, "SYSTEM", nullptr, "p.gif", ""},
      {"pic SYSTEM \"p.gif\"NDATA gif", "pic", false, true, false, false, "SYSTEM", nullptr, "p.gif",
       "<nil>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh manager for each case keeps one case's error out of the next.
    ActiveManager dtd;
    DTDEntityRef e = Declare(c.text);
    EXPECT_EQ(dtd.Pending(), "");
    EXPECT_EQ(Str(e->Name), c.name);
    EXPECT_EQ(e->IsParameter, c.parameter);
    EXPECT_EQ(e->IsExternal, c.external);
    EXPECT_EQ(e->IsLoaded, c.loaded);
    EXPECT_EQ(e->IsUnparsed, c.unparsed);
    EXPECT_EQ(Str(e->Data), c.data);
    EXPECT_EQ(Str(e->ExternalRef), c.ref ? c.ref : "<nil>");
    EXPECT_EQ(Str(e->ExternalUrl), c.url);
    EXPECT_EQ(Str(e->Notation), c.notation);
  }
}

TEST_F(ParseTest, EntityDeclarationErrorsAreRecordedFirstOneWins) {
  const std::pair<const char*, const char*> cases[] = {
      {"   ", "No name existed."},
      {"e value", "Data must be quoted."},
      {"e \"value", "Only a single quote existed. Both must exist."},
      // A "%" with nothing after it is no empty text: the value is what is missing.
      {"%", "Data must be quoted."},
      {"'e", "Only a single quote existed. Both must exist."},
  };
  for (const auto& [text, message] : cases) {
    ActiveManager dtd;
    Declare(text);
    // This second declaration also fails, but Pending still shows the first message.
    Declare("e");
    EXPECT_EQ(dtd.Pending(), message) << text;
  }
  // The loop's manager is gone, so no manager is active here.
  Declare("no manager is running");  // records nothing, fails nothing
}

TEST_F(ParseTest, EntityDeclarationsWriteBackValidly) {
  const std::pair<const char*, const char*> cases[] = {
      {"e \"v\"", "<!ENTITY e \"v\">"},
      {"% p 'say \"hi\"'", "<!ENTITY % p 'say \"hi\"'>"},
      // A value holding both quotes escapes the delimiting one.
      {"e '\"it&#39;s\"'", "<!ENTITY e '\"it&#39;s\"'>"},
      {"e SYSTEM \"e.xml\"", "<!ENTITY e SYSTEM \"e.xml\">"},
      {"% e PUBLIC \"-//X//EN\" 'a\"b.dtd'", "<!ENTITY % e PUBLIC \"-//X//EN\" 'a\"b.dtd'>"},
      {"pic SYSTEM \"p.gif\" NDATA gif", "<!ENTITY pic SYSTEM \"p.gif\" NDATA gif>"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Rendered(Declare(text)), expected) << text;
  }
  // A value with both quote kinds is wrapped in single quotes, and each ' inside becomes &#39;.
  DTDEntityRef both = Declare("e 'x'");
  both->Data = Tessel("\"it's\"");
  EXPECT_EQ(Rendered(both), "<!ENTITY e '\"it&#39;s\"'>");

  // Once its text is loaded, an external parsed entity is written with that text.
  DTDEntityRef loaded = Declare("e SYSTEM \"e.xml\"");
  loaded->LoadRef(Tessel("<b>text</b>"));
  EXPECT_EQ(Rendered(loaded), "<!ENTITY e \"<b>text</b>\">");
}

TEST_F(ParseTest, EntityReferencesReplacedAndMapped) {
  DTDEntityRef p = Declare("% p \"(a|b)\"");
  const Tessel dtd("<!ELEMENT x %p;> &p; <!ELEMENT y %p;>");
  EXPECT_EQ(Str(p->ReplaceAll(dtd, Tessel("%"))), "<!ELEMENT x (a|b)> &p; <!ELEMENT y (a|b)>");
  // True at offset 13 and false at 35, which lies past the start of the last %p;.
  EXPECT_TRUE(p->InDataFromOffset(dtd, Tessel("%"), 13));
  EXPECT_FALSE(p->InDataFromOffset(dtd, Tessel("%"), 35));

  XMLEntitiesRef params = New<XMLEntities>();
  params->SetIsParameter(true);
  p->AddToXMLEntities(params);
  // A general entity is not added to a parameter map, so %g; stays.
  Declare("g \"x\"")->AddToXMLEntities(params);  // a general entity stays out
  EXPECT_EQ(Str(params->EntityToNative(Tessel("%p;%g;"))), "(a|b)%g;");

  XMLEntitiesRef docMap = New<XMLEntities>();
  docMap->ClearMap();
  // ClearMap empties the map. Each successful add returns a nil verdict, and b's &a; is resolved,
  // giving [A].
  EXPECT_TRUE(Declare("a \"A\"")->AddToXMLDocMapper(docMap, true).IsNil());
  EXPECT_TRUE(Declare("b \"[&a;]\"")->AddToXMLDocMapper(docMap, true).IsNil());
  EXPECT_EQ(Str(docMap->EntityToNative(Tessel("&b;"))), "[A]");
  // In comments, CDATA sections and processing instructions a reference is characters.
  EXPECT_TRUE(Declare("c \"<x>&a;<!-- &a; --><![CDATA[&a;]]><?p &a;?>&a;</x>\"")->AddToXMLDocMapper(docMap, true).IsNil());
  EXPECT_EQ(Str(docMap->EntityToNative(Tessel("&c;"))), "<x>A<!-- &a; --><![CDATA[&a;]]><?p &a;?>A</x>");
  // Parameter, unparsed and unloaded external entities are skipped without error.
  for (const char* skipped : {"% q \"x\"", "u SYSTEM \"u.gif\" NDATA gif", "v SYSTEM \"v.xml\""}) {
    EXPECT_TRUE(Declare(skipped)->AddToXMLDocMapper(docMap, true).IsNil());
  }
  EXPECT_TRUE(Declare("w \"x\"")->AddToXMLDocMapper(params, true).IsNil());
  EXPECT_FALSE(docMap->HasEntity(Tessel("&w;")));

  // When a value does not parse as XML, the verdict is marked IsFromEntity, yet the entity is
  // still added.
  VerdictRef err = Declare("bad \"<a>\"")->AddToXMLDocMapper(docMap, true);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err->IsFromEntity);
  EXPECT_EQ(Str(err->Reason), "Bad XML source; Tag 'a' doesn't have Close-tag.");
  EXPECT_TRUE(docMap->HasEntity(Tessel("&bad;")));
}

// The time this takes is measured in bench_xml; here the expansion must stop at the limit.
TEST_F(ParseTest, BillionLaughsIsRefused) {
  // General entities through the document's entity map.
  XMLEntitiesRef docMap = New<XMLEntities>();
  docMap->ClearMap();
  ASSERT_TRUE(Declare("lol0 \"lol\"")->AddToXMLDocMapper(docMap, true).IsNil());
  VerdictRef refused;
  // Each lolN is ten references to lol(N-1), so it expands to 3·10^N bytes: lol6 is 3,000,000 and
  // lol7 is 30,000,000, above 10,485,760. The loop stops at the first refusal.
  for (int i = 1; i <= 9 && !refused; ++i) {
    std::string value;
    for (int k = 0; k < 10; ++k) value += "&lol" + std::to_string(i - 1) + ";";
    refused =
        Declare(("lol" + std::to_string(i) + " \"" + value + "\"").c_str())->AddToXMLDocMapper(docMap, true);
  }
  ASSERT_TRUE(refused);
  EXPECT_EQ(Str(refused->Reason),
            "Entity references expand to more than 10485760 bytes; the expansion was stopped.");
  // The running count never passes the limit, even for the refused entity.
  EXPECT_LE(docMap->ExpandedBytes, docMap->ExpansionLimit);

  // Parameter entities, expanded into the rest of the DTD text as the DTD engine does.
  ActiveManager dtd;
  Tessel rest("%p8;");
  DTDEntityRef previous = Declare("% p0 \"lol\"");
  // Each declaration is first run through the previous entity's ReplaceAll, so p(i)'s value holds
  // p(i-1) fully expanded and grows tenfold per step.
  for (int i = 1; i <= 8; ++i) {
    std::string value;
    for (int k = 0; k < 10; ++k) value += "%p" + std::to_string(i - 1) + ";";
    Tessel declaration =
        previous->ReplaceAll(Tessel("% p" + std::to_string(i) + " \"" + value + "\""), Tessel("%"));
    previous = New<DTDEntity>(declaration);
  }
  // The refusal is recorded on the active manager as its pending error, not returned.
  rest = previous->ReplaceAll(rest, Tessel("%"));
  EXPECT_EQ(dtd.Pending(),
            "Entity references expand to more than 10485760 bytes; the expansion was stopped.");
  EXPECT_LE(dtd.manager->EntityExpandedBytes, dtd.manager->EntityExpansionLimit);
}
