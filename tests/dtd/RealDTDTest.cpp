// The DTDs installed on this machine (XHTML 1.0 Strict, Transitional and Frameset, XHTML
// 1.1, DocBook 4.5): each parses without error, and a handful of documents get the verdict
// class (valid or not) that another validator gives them.
#include <gtest/gtest.h>

#include "dtd/DTDHostDouble.h"

namespace {

const char kStrict[] = "w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
const char kTransitional[] = "w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-transitional.dtd";
const char kFrameset[] = "w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-frameset.dtd";
const char kXHTML11[] = "w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd";
const char kDocBook[] = "docbook/schema/dtd/4.5/docbookx.dtd";

// The host finds entity files through these folders' catalogs.
Ref<HostedDTDManager> ManagerFor(const std::string& path) {
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  // The DTD's own folder (the path through its last '/', "/a/b/x.dtd" giving "/a/b/") is searched
  // first, then the shared folder; a path without '/' gives "", since npos + 1 wraps to 0.
  manager->folders = {path.substr(0, path.rfind('/') + 1), "/usr/share/xml/w3c-sgml-lib/schema/dtd/"};
  return manager;
}

TEST(RealDTDTest, EachParsesWithoutError) {
  struct Case {
    const char* dtd;
    Integer elements;
  };
  // Each count is the number of element types the DTD declares after its parameter entities are
  // expanded.
  const Case cases[] = {{kStrict, 77}, {kTransitional, 89}, {kFrameset, 91}, {kXHTML11, 83}, {kDocBook, 406}};
  for (const Case& c : cases) {
    const std::string path = HostedDTDManager::Installed(c.dtd);
    // GTEST_SKIP returns from the whole test, so one missing DTD also skips the cases after it.
    if (path.empty()) GTEST_SKIP() << c.dtd << " is not installed";
    Ref<HostedDTDManager> manager = ManagerFor(path);
    // ReasonOf gives "" when the parse returns no verdict.
    EXPECT_EQ(ReasonOf(manager->ParseDTD(Tessel(HostedDTDManager::ReadFile(path)), false)), "") << c.dtd;
    EXPECT_EQ(manager->AllowedEleNames.Count(), c.elements) << c.dtd;
  }
}

// XHTML's own entity sets keep their values: "&#34;" in the literal of quot is the quote
// itself, and "&#38;#60;" in that of lt stays a reference.
TEST(RealDTDTest, XHTMLEntityValuesAreDecodedOnce) {
  const std::string path = HostedDTDManager::Installed(kStrict);
  if (path.empty()) GTEST_SKIP() << kStrict << " is not installed";
  Ref<HostedDTDManager> manager = ManagerFor(path);
  ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel(HostedDTDManager::ReadFile(path)), false)), "");
  auto value = [&](const char* name) {
    Ref<DTDEntity> entity = manager->GetDocEntitiesForText(Tessel(std::string("&") + name + ";"));
    return entity ? entity->Data.ToString() : std::string("<none>");
  };
  EXPECT_EQ(value("quot"), "\"");
  // The literal's "&#38;" is turned into "&" once and no further, so the value still reads
  // "&#60;".
  EXPECT_EQ(value("lt"), "&#60;");
  EXPECT_EQ(value("nbsp"), "\xC2\xA0");
  EXPECT_EQ(value("euro"), "\xE2\x82\xAC");
}

struct VerdictCase {
  const char* dtd;
  const char* doctype;
  const char* body;
  // Compared in the test with a nil verdict, which counts as valid.
  bool valid;  // as another validator judges the document
};

// The system identifiers are bare file names, found through the folders ManagerFor sets.
const char kS[] = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "xhtml1-strict.dtd">)";
const char kT[] =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "xhtml1-transitional.dtd">)";
const char kF[] = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Frameset//EN" "xhtml1-frameset.dtd">)";
const char kE[] = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "xhtml11.dtd">)";
const char kD[] = R"(<!DOCTYPE article PUBLIC "-//OASIS//DTD DocBook XML V4.5//EN" "docbookx.dtd">)";
// Adjacent string literals join, so HEAD followed by a body literal forms one document with a
// titled head.
#define HEAD R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>T</title></head>)"

TEST(RealDTDTest, DocumentsGetTheVerdictClassOfAnotherValidator) {
  const VerdictCase cases[] = {
      {kStrict, kS,
       HEAD R"(<body><p>a&nbsp;b &quot;c&quot;</p><ul><!-- &nbsp; --><li>x</li></ul></body></html>)", true},
      {kStrict, kS, HEAD "<body>text</body></html>", false},
      {kStrict, kS, R"(<html xmlns="http://www.w3.org/1999/xhtml"><head></head><body><p>x</p></body></html>)",
       false},
      {kStrict, kS, HEAD R"(<body><p foo="x">y</p></body></html>)", false},
      {kStrict, kS, HEAD "<body><center>x</center></body></html>", false},
      {kStrict, kS, HEAD "<body><p><![CDATA[ &nbsp; ]]></p></body></html>", true},
      {kStrict, kS, HEAD "<body><table><tr><td>x</td></tr></table></body></html>", true},
      {kStrict, kS, HEAD R"(<body><p id="a">x</p><p><a href="#a">y</a></p><p id="a">z</p></body></html>)",
       false},
      {kTransitional, kT, HEAD "<body>text<center>x</center></body></html>", true},
      {kTransitional, kT, HEAD "<body><blink>x</blink></body></html>", false},
      {kFrameset, kF,
       R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>T</title></head><frameset cols="50%,50%">)"
       R"(<frame src="a.html"/><frame src="b.html"/></frameset></html>)",
       true},
      {kFrameset, kF, HEAD "<body><p>x</p></body></html>", false},
      {kXHTML11, kE, HEAD "<body><p>x<ruby><rb>a</rb><rt>b</rt></ruby></p></body></html>", true},
      {kXHTML11, kE, HEAD R"(<body><p><a name="x">y</a></p></body></html>)", false},
      {kDocBook, kD, "<article><title>T</title><para>x</para></article>", true},
      {kDocBook, kD, "<article><para>x</para><title>T</title></article>", false},
      {kDocBook, kD,
       "<article><title>T</title><para>x<emphasis>y</emphasis></para>"
       "<section><title>S</title><para>z&mdash;</para></section></article>",
       true},
      {kDocBook, kD, "<article><title>T</title><para>x<bogus/></para></article>", false},
  };
  for (const VerdictCase& c : cases) {
    const std::string path = HostedDTDManager::Installed(c.dtd);
    if (path.empty()) GTEST_SKIP() << c.dtd << " is not installed";
    // The DOCTYPE goes on its own line before the body.
    const std::string source = std::string(c.doctype) + "\n" + c.body;
    ParsedDocument parsed(source);
    // A document that does not parse fails its case before any validation.
    ASSERT_FALSE(parsed.err) << ReasonOf(parsed.err);
    Ref<HostedDTDManager> manager = ManagerFor(path);
    ASSERT_EQ(PrepareForValidation(manager, parsed.doc, path), "") << c.body;
    const VerdictRef verdict = manager->ValidateXML(parsed.doc, parsed.positions);
    // A nil verdict is the valid outcome, so !verdict is compared with the expected class.
    EXPECT_EQ(!verdict, c.valid) << c.body << "\n" << ReasonOf(verdict);
  }
}

}  // namespace
