// DTD to holder: one template per element declaration, children by the occurrence
// options, placeholder attributes, and expansion that ends on repeating names.
#include <gtest/gtest.h>

#include "HoldersTestSupport.h"
#include "holders/DTDToHolder.h"

using namespace holderstest;

namespace {

struct Options {
  bool one = true, oneOrMore = true, zeroOrMore = false, zeroOrOne = false, onlyRequired = false;
};

// name => rendering, in declaration order.
std::vector<std::pair<String, String>> Convert(const String& dtd, const Options& o) {
  Ref<DTDToHolder> conv = NewDTDManager<DTDToHolder>();
  VerdictRef err = conv->ParseDTD(Tessel(dtd), false);
  EXPECT_FALSE(err) << (err ? err->Reason.ToString() : "");
  conv->MakeOne = o.one;
  conv->MakeOneOrMore = o.oneOrMore;
  conv->MakeZeroOrMore = o.zeroOrMore;
  conv->MakeZeroOrOne = o.zeroOrOne;
  conv->MakeOnlyRequired = o.onlyRequired;
  Array<MarkupNodeRef> dummies;
  conv->CreateDummyElements(dummies);
  std::vector<std::pair<String, String>> out;
  for (Integer i = 0; i <= dummies.Ubound(); ++i) {
    String r = dummies[i]->RenderWhiteLoose().ToString();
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

TEST(DTDToHolderTest, IndirectCyclesAndEdgeDeclarations) {
  const auto items = Convert("<!ELEMENT a (b)><!ELEMENT b (a)><!ELEMENT c (nowhere, a)>", Options());
  EXPECT_EQ(Item(items, "a"), "<a>|   <b>|      <a/>|   </b>|</a>");
  EXPECT_EQ(Item(items, "b"), "<b>|   <a>|      <b/>|   </a>|</b>");
  EXPECT_EQ(Item(items, "c"), "<c>|   <nowhere/>|   <a>|      <b>|         <a/>|      </b>|   </a>|</c>");
  EXPECT_TRUE(Convert("<!ENTITY e 'x'>", Options()).empty());
}
