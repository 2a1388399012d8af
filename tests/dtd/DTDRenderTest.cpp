// The flattened DTD: notations first, then the general entities, then each element name's
// declarations in byte order of the names, each name's block ended by an empty line. It is
// the cached copy a DTD is read from later, so it reads back to the same rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dtd/AttributeDecl.h"
#include "dtd/AttributeList.h"
#include "dtd/ContentModelItem.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDHostDouble.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDRuleCollection.h"

namespace {

TEST(DTDRenderTest, FlattenedDTD) {
  struct Case {
    const char* dtd;
    const char* flattened;
  };
  const Case cases[] = {
      {"", ""},
      {"<!-- only a comment --><!ENTITY % p 'x'>", ""},
      {"<!NOTATION gif SYSTEM 'image/gif'><!NOTATION png PUBLIC '-//PNG//EN'>",
       "<!NOTATION gif SYSTEM  \"image/gif\">\n<!NOTATION png PUBLIC  \"-//PNG//EN\">\n"},
      {"<!-- c -->\n<!NOTATION gif SYSTEM \"image/gif\">\n<!ENTITY e \"x\">\n"
       "<!ELEMENT b (a, (a | b)*)>\n<!ATTLIST b x CDATA #IMPLIED y (p|q) \"p\">\n"
       "<!ATTLIST c z CDATA #REQUIRED>\n<!ELEMENT a EMPTY>\n<!ATTLIST a w NOTATION (gif) #IMPLIED>\n"
       "<!ELEMENT B ANY>",
       "<!NOTATION gif SYSTEM  \"image/gif\">\n"
       "<!ENTITY e \"x\">\n"
       "<!ELEMENT B ANY>\n\n"
       "<!ELEMENT a EMPTY>\n<!ATTLIST a w NOTATION (gif) #IMPLIED>\n\n"
       "<!ELEMENT b (a, (a | b)*)>\n<!ATTLIST b\n    x CDATA #IMPLIED\n    y (p | q) \"p\"\n>\n\n"
       "<!ATTLIST c z CDATA #REQUIRED>\n\n"},
      // Mixed content in its one form, however it was written.
      {"<!ELEMENT p (#PCDATA|i|b)*><!ELEMENT i (#PCDATA)*><!ELEMENT b ( #PCDATA )>",
       "<!ELEMENT b (#PCDATA)>\n\n<!ELEMENT i (#PCDATA)>\n\n<!ELEMENT p (#PCDATA | i | b)*>\n\n"},
  };
  for (const Case& c : cases) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel(c.dtd), false)), "") << c.dtd;
    EXPECT_EQ(manager->RenderActiveRules().ToString(), c.flattened) << c.dtd;
  }
}

// An internal subset and an external DTD in one manager: the copy stands for the external
// DTD alone, the subset being the document's.
TEST(DTDRenderTest, FlattenedDTDLeavesTheInternalSubsetOut) {
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(ReasonOf(manager->ParseDTD(
                Tessel("<!ATTLIST p extra CDATA #IMPLIED><!ENTITY e 'subset'><!ELEMENT q EMPTY>"), true)),
            "");
  ASSERT_EQ(ReasonOf(manager->ParseDTD(
                Tessel("<!ENTITY e 'dtd'><!ENTITY f 'dtd'><!ELEMENT p (#PCDATA)><!ATTLIST p id ID #IMPLIED>"),
                false)),
            "");
  EXPECT_EQ(manager->RenderActiveRules().ToString(),
            "<!ENTITY e \"dtd\">\n<!ENTITY f \"dtd\">\n<!ELEMENT p (#PCDATA)>\n<!ATTLIST p id ID #IMPLIED>\n\n");
}

// ---- Round trip -----------------------------------------------------------------------

std::string Mark(Integer mark) { return mark == kMarkOnce ? std::string() : std::string(1, static_cast<char>(mark)); }

std::string Model(const ContentModel& particle) {
  if (const auto* item = dynamic_cast<const ContentModelItem*>(&particle))
    return (item->IsText ? std::string("#PCDATA") : item->Name.ToString()) + Mark(item->ExistsType);
  const auto& group = dynamic_cast<const ContentModelGroup&>(particle);
  // A group of one particle without a mark is that particle: "((a, b))" reads as "(a, b)".
  if (group.UboundSubGroups == 0 && group.ExistsType == kMarkOnce) return Model(*group.SubGroups[0]);
  std::string out = group.SubGroupConnectors == kConnectorSequence ? "seq(" : "choice(";
  for (Integer i = 0; i <= group.UboundSubGroups; ++i) out += (i > 0 ? " " : "") + Model(*group.SubGroups[i]);
  return out + ")" + Mark(group.ExistsType);
}

std::string Text(const Tessel& t) { return t.IsNil() ? std::string() : t.ToString(); }

// A system identifier as the file it names, read against the file that declares it.
std::string Named(const DTDEntity& entity) {
  const std::string id = Text(entity.ExternalUrl);
  if (id.empty() || id[0] == '/' || entity.DeclaredInPath().empty() || id.find("://") != std::string::npos)
    return id;
  return (std::filesystem::path(entity.DeclaredInPath()).parent_path() / id).lexically_normal().string();
}

// What a manager's declarations say, one line per declaration: the element types and
// attribute lists by name, the general entities that bind, the notations.
std::vector<std::string> Describe(HostedDTDManager& m) {
  std::vector<std::string> lines;
  for (const DTDRuleRef& active : m.ActiveRules) {
    for (const DTDRuleRef& rule : Cast<DTDRuleCollection>(active)->Rules) {
      if (const Ref<DTDElement> element = TryCast<DTDElement>(rule)) {
        lines.push_back("ELEMENT " + Text(element->Name) + " " +
                        (element->IsAny     ? std::string("ANY")
                         : element->IsEmpty ? std::string("EMPTY")
                                            : Model(*element->SubGroupsRoot)));
      } else if (const Ref<DTDAttribute> list = TryCast<DTDAttribute>(rule)) {
        std::string line = "ATTLIST " + Text(list->Name);
        for (const AttributeDeclRef& a : list->AttribItems) {
          line += " [" + Text(a->AttribName) + " " + std::to_string(a->ValType) + " (";
          for (const Tessel& value : a->EnumValues) line += Text(value) + " ";
          line += ") " + std::to_string(a->Modifier) + " '" + Text(a->Default) + "']";
        }
        lines.push_back(line);
      }
    }
  }
  for (const Ref<DTDEntity>& entity : m.DocEntities)
    lines.push_back("ENTITY " + Text(entity->Name) +
                    (entity->IsExternal ? " PUBLIC '" + Text(entity->ExternalRef) + "' SYSTEM '" + Named(*entity) +
                                              "' NDATA '" + Text(entity->Notation) + "'"
                                        : " '" + Text(entity->Data) + "'"));
  for (const Ref<DTDNotation>& notation : m.AllDTDNotas)
    lines.push_back("NOTATION " + Text(notation->Name) + (notation->IsPublic ? " PUBLIC '" : " SYSTEM '") +
                    Text(notation->ExternalRef) + "' '" + Text(notation->ExternalUrl) + "'");
  return lines;
}

TEST(DTDRenderTest, TheFlattenedDTDReadsBackToTheSameRules) {
  const std::string fixtures = ARBOLET_FIXTURES_DIR;
  struct Source {
    std::string path;
    std::vector<std::string> folders;
  };
  std::vector<Source> sources = {
      {fixtures + "/holders/small.dtd", {}},
      {fixtures + "/dtd-fuzz/seed-elements.dtd", {}},
      {fixtures + "/dtd-fuzz/seed-model.dtd", {}},
      {fixtures + "/dtd-fuzz/seed-notation.dtd", {}},
      {fixtures + "/dtd-fuzz/seed-param-entity.dtd", {}},
      {fixtures + "/dtd-render/tei-like.dtd", {fixtures + "/dtd-render/"}},
  };
  // And the DTDs of the system's packages, where they are installed.
  for (const char* installed :
       {"docbook/schema/dtd/4.5/docbookx.dtd", "w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd",
        "w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-transitional.dtd",
        "w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-frameset.dtd"}) {
    const std::string path = HostedDTDManager::Installed(installed);
    if (!path.empty())
      sources.push_back({path, {path.substr(0, path.rfind('/') + 1), "/usr/share/xml/w3c-sgml-lib/schema/dtd/"}});
  }
  for (const Source& source : sources) {
    SCOPED_TRACE(source.path);
    Ref<HostedDTDManager> original = NewDTDManager<HostedDTDManager>();
    original->StrictSyntax = true;
    original->folders = source.folders;
    original->SourceFile = source.path;
    ASSERT_EQ(ReasonOf(original->ParseDTD(Tessel(HostedDTDManager::ReadFile(source.path)), false)), "");
    const Tessel flattened = original->RenderActiveRules();
    EXPECT_EQ(flattened.View().find('\r'), std::string_view::npos);

    // Read back as a verdict reads a DTD, from another folder.
    Ref<HostedDTDManager> copy = NewDTDManager<HostedDTDManager>();
    copy->StrictSyntax = true;
    copy->SourceFile = "/nowhere/Cached/" + source.path.substr(source.path.rfind('/') + 1);
    ASSERT_EQ(ReasonOf(copy->ParseDTD(flattened, false)), "") << flattened.ToString();
    EXPECT_EQ(ReasonOf(copy->CheckDeclarations()), ReasonOf(original->CheckDeclarations()));

    const std::vector<std::string> expected = Describe(*original), actual = Describe(*copy);
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
      if (actual[i] != expected[i]) {
        ADD_FAILURE() << "declaration " << i << "\n  read back: " << actual[i] << "\n  original:  " << expected[i];
        break;
      }
  }
}

}  // namespace
