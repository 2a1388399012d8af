// The flattened DTD: notations first, then each element name's declarations in byte order
// of the names, each name's block ended by an empty line; every line ends with CR.
#include <gtest/gtest.h>

#include "dtd/DTDHostDouble.h"

namespace {

TEST(DTDRenderTest, FlattenedDTD) {
  struct Case {
    const char* dtd;
    const char* flattened;
  };
  const Case cases[] = {
      {"", ""},
      {"<!-- only a comment --><!ENTITY e 'x'>", ""},
      {"<!NOTATION gif SYSTEM 'image/gif'><!NOTATION png PUBLIC '-//PNG//EN'>",
       "<!NOTATION gif SYSTEM  \"image/gif\">\r<!NOTATION png PUBLIC  \"-//PNG//EN\">\r"},
      {"<!-- c -->\n<!NOTATION gif SYSTEM \"image/gif\">\n<!ENTITY e \"x\">\n"
       "<!ELEMENT b (a, (a | b)*)>\n<!ATTLIST b x CDATA #IMPLIED y (p|q) \"p\">\n"
       "<!ATTLIST c z CDATA #REQUIRED>\n<!ELEMENT a EMPTY>\n<!ATTLIST a w NOTATION (gif) #IMPLIED>\n"
       "<!ELEMENT B ANY>",
       "<!NOTATION gif SYSTEM  \"image/gif\">\r"
       "<!ELEMENT B ANY>\r\r"
       "<!ELEMENT a EMPTY>\r<!ATTLIST a w NOTATION (gif) #IMPLIED>\r\r"
       "<!ELEMENT b (a, (a | b)*)>\r<!ATTLIST b\r    x CDATA #IMPLIED\r    y (p | q) \"p\"\r>\r\r"
       "<!ATTLIST c z CDATA #REQUIRED>\r\r"},
  };
  for (const Case& c : cases) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel(c.dtd), false)), "") << c.dtd;
    EXPECT_EQ(manager->RenderActiveRules().ToString(), c.flattened) << c.dtd;
  }
}

// An internal subset and an external DTD in one manager: each name's declarations from
// both texts, the subset's first.
TEST(DTDRenderTest, FlattenedDTDOfSubsetAndExternalText) {
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel("<!ATTLIST p extra CDATA #IMPLIED>"), true)), "");
  ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel("<!ELEMENT p (#PCDATA)><!ATTLIST p id ID #IMPLIED>"), false)),
            "");
  EXPECT_EQ(manager->RenderActiveRules().ToString(),
            "<!ATTLIST p extra CDATA #IMPLIED>\r<!ELEMENT p (#PCDATA)>\r<!ATTLIST p id ID #IMPLIED>\r\r");
}

}  // namespace
