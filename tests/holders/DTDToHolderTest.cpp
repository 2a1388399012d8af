// DTD to holder: one template per element declaration, children by the occurrence
// options, placeholder attributes, expansion that ends on repeating names, and work that grows
// in step with the DTD.
#include <gtest/gtest.h>

#include <string>

#include "HoldersTestSupport.h"
#include "holders/DTDToHolder.h"

using namespace holderstest;

namespace {

// The defaults turn on One and One Or More only. The cases in OptionsShapeChildrenAndAttributes
// list the five flags in this member order.
struct Options {
  bool one = true, oneOrMore = true, zeroOrMore = false, zeroOrOne = false, onlyRequired = false;
};

// name => rendering, in declaration order; looks, when given, takes the converter's measure of
// its work.
std::vector<std::pair<String, String>> Convert(const String& dtd, const Options& o, Int64* looks = nullptr) {
  // A parse error fails the test but does not stop the conversion, so whatever did parse is still
  // converted.
  Ref<DTDToHolder> conv = NewDTDManager<DTDToHolder>();
  VerdictRef err = conv->ParseDTD(Tessel(dtd), false);
  EXPECT_FALSE(err) << (err ? err->Reason.ToString() : "");
  conv->MakeOne = o.one;
  conv->MakeOneOrMore = o.oneOrMore;
  conv->MakeZeroOrMore = o.zeroOrMore;
  conv->MakeZeroOrOne = o.zeroOrOne;
  conv->MakeOnlyRequired = o.onlyRequired;
  // CreateDummyElements fills dummies with one template per element declaration. RuleLooks is read
  // after this, so it counts the lookups made while building them.
  Array<MarkupNodeRef> dummies;
  conv->CreateDummyElements(dummies);
  if (looks) *looks = conv->RuleLooks;
  std::vector<std::pair<String, String>> out;
  for (Integer i = 0; i <= dummies.Ubound(); ++i) {
    String r = dummies[i]->RenderWhiteLoose().ToString();
    // Carriage returns become "|" so that a whole rendering fits in one expected string: "<x>\r
    // <x/>" reads "<x>|   <x/>".
    for (char& c : r)
      if (c == '\r') c = '|';
    out.emplace_back(dummies[i]->Name().ToString(), r);
    dummies[i]->Dispose();
  }
  return out;
}

String Item(const std::vector<std::pair<String, String>>& items, const String& name) {
  for (const auto& [n, r] : items)
    if (n == name) return r;
  return "<none>";
}

}  // namespace

// The names must come back in the order the fixture declares them.
TEST(DTDToHolderTest, SmallDTDGivesOneTemplatePerDeclaration) {
  const auto items = Convert(ReadBytes(Fixture("small.dtd")), Options());
  std::vector<String> names;
  for (const auto& [n, r] : items) names.push_back(n);
  EXPECT_EQ(names, (std::vector<String>{"book", "title", "chapter", "para", "em", "list", "item", "appendix",
                                        "note", "x"}));
  EXPECT_EQ(
      Item(items, "book"),
      "<book id=\"ID\" lang=\"\" kind=\"novel\" ver=\"2\">|   <title>text</title>|   <chapter ref=\"IDRef\">|"
      "      <title>text</title>|      <para></para>|   </chapter>|</book>");
  EXPECT_EQ(Item(items, "appendix"), "<appendix></appendix>");  // ANY: no children, not empty
  EXPECT_EQ(Item(items, "note"), "<note/>");                    // EMPTY
  EXPECT_EQ(Item(items, "para"), "<para></para>");              // mixed content needs One and "*"
}

// Each case converts the fixture again with its own options and compares one template.
TEST(DTDToHolderTest, OptionsShapeChildrenAndAttributes) {
  const String dtd = ReadBytes(Fixture("small.dtd"));
  struct Case {
    const char* why;
    Options options;
    const char* name;
    const char* expected;
  } cases[] = {
      {"all occurrence options off",
       {false, false, false, false, false},
       "chapter",
       "<chapter ref=\"IDRef\"></chapter>"},
      {"only required attributes",
       {true, true, false, false, true},
       "book",
       "<book id=\"ID\" kind=\"novel\" lang=\"en\" ver=\"2\">|   <title>text</title>|   <chapter "
       "ref=\"IDRef\">|"
       "      <title>text</title>|      <para></para>|   </chapter>|</book>"},
      {"mixed content with One and Zero Or More",
       {true, false, true, false, false},
       "para",
       "<para>text</para>"},
      {"self-nesting stops at the third level",
       {true, false, false, true, false},
       "x",
       "<x>|   <x>|      <x/>|   </x>|</x>"},
      {"recursion through a group",
       {true, true, false, true, false},
       "list",
       "<list>|   <item>|      <list/>|   </item>|</list>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Item(Convert(dtd, c.options), c.name), c.expected) << c.why;
}

// a and b hold each other. Expansion stops at the first name that repeats, and the repeated one is
// written empty. c names an undeclared element, which still appears as an empty child. A DTD with
// only an entity gives no templates.
TEST(DTDToHolderTest, IndirectCyclesAndEdgeDeclarations) {
  const auto items = Convert("<!ELEMENT a (b)><!ELEMENT b (a)><!ELEMENT c (nowhere, a)>", Options());
  EXPECT_EQ(Item(items, "a"), "<a>|   <b>|      <a/>|   </b>|</a>");
  EXPECT_EQ(Item(items, "b"), "<b>|   <a>|      <b/>|   </a>|</b>");
  EXPECT_EQ(Item(items, "c"), "<c>|   <nowhere/>|   <a>|      <b>|         <a/>|      </b>|   </a>|</c>");
  EXPECT_TRUE(Convert("<!ENTITY e 'x'>", Options()).empty());
}

TEST(DTDToHolderTest, TheWorkGrowsInStepWithTheDTD) {
  // Half the declarations are element types, each holding the one declared last, half their
  // attribute lists: every template looks up a name found only at the end and its lists.
  const auto wide = [](int declarations, Int64& looks) {
    // Each element type takes two declarations, its ELEMENT and its ATTLIST. So 20,000
    // declarations make types = 10,000, named e0 to e9999.
    const int types = declarations / 2;
    String dtd;
    for (int i = 0; i < types; ++i) {
      const String name = "e" + std::to_string(i);
      // Every type except the last holds the last one, which is EMPTY. That is why e7 renders with
      // a single <e9999 id="ID"/> child.
      dtd += "<!ELEMENT " + name + (i + 1 < types ? " (e" + std::to_string(types - 1) + ")>" : " EMPTY>") +
             "\n<!ATTLIST " + name + " id ID #REQUIRED>\n";
    }
    return Convert(dtd, Options(), &looks);
  };
  Int64 small = 0, large = 0;
  const auto items = wide(20000, small);
  EXPECT_EQ(Item(items, "e7"), "<e7 id=\"ID\">|   <e9999 id=\"ID\"/>|</e7>");
  EXPECT_EQ(items.size(), 10000u);
  EXPECT_EQ(wide(40000, large).size(), 20000u);
  EXPECT_GT(small, 0);
  // Doubling the declarations may cost at most 2.5 times the lookups. Work that grew with the
  // square of the DTD would give about 4 times.
  EXPECT_LE(large, small * 5 / 2) << small << " looks for 20,000 declarations, " << large << " for 40,000";
}
