/*
 * Tests the XmlText routines that escape and unescape text, check names and values, and spot
 * comments. Most of them are looked up in the global XML_Constants::TheXmlTables. RecordingHost
 * captures their reports: a nil text is reported and answers empty, while a missing table raises
 * NilObjectException. The attribute escaper returns its input object unchanged when no escaping is
 * needed.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"
#include "platform/runtime/RuntimeHost.h"

using namespace nodetest;
using namespace XmlText;

namespace {

class XMLCommandsEscapeTest : public NodeTest {};

// Each unescaper undoes one level only, so "&amp;lt;" gives "&lt;". UnEscapeXMLAttrib leaves
// &quot; and &apos; as they are but decodes &#39;. XMLUnEscapeNL turns a backslash-n pair into
// "\r" and leaves other backslashes alone.
TEST_F(XMLCommandsEscapeTest, TableRoutines) {
  struct Case {
    Tessel (*routine)(const Tessel&);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {EscapeXMLString, "a&b<c>d'e\"f", "a&amp;b&lt;c&gt;d'e\"f"},
      {UnEscapeXMLString, "&lt;&gt;&quot;&apos;&amp;&#65;&#x42;", "<>\"'&AB"},
      {UnEscapeXMLString, "&amp;lt;", "&lt;"},
      {UnEscapeXMLString, "plain", "plain"},
      {UnEscapeXMLAttrib, "&amp;&lt;&gt;&quot;&apos;&#39;", "&<>&quot;&apos;'"},
      {UnEscapeXMLAttrib, "&amp;lt;", "&lt;"},
      {EscapeCDataString, "a]]>b]]>", "a]]&gt;b]]&gt;"},
      {UnEscapeCDataString, "]]&gt;]]&#62;", "]]>]]>"},
      {EscapeExCommentString, "a-->b--c", "a--&gt;b--c"},
      {UnEscapeExCommentString, "--&gt;--&#62;", "-->-->"},
      {EscapeWhiteSpace, "a b\r\n\t", "a&#x20;b&#xD;&#xA;&#x9;"},
      {UnEscapeWhiteSpace, "a&#x20;b&#xD;&#xA;&#x9;", "a b\r\n\t"},
      {XMLUnEscapeNL, "a\\nb\nc\\d", "a\rb\nc\\d"},
      {EscapeXMLString, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(S(c.routine(Tessel(c.in))), c.out) << c.in;
}

// Text with only one quote kind comes back as the same object. Once anything must be escaped, &
// becomes &amp;, < and > become numeric references, and single quotes become &#39;, while double
// quotes stay.
TEST_F(XMLCommandsEscapeTest, EscapeXMLAttribEscapesOnlyWhenNeeded) {
  const Tessel single("it's");
  EXPECT_TRUE(EscapeXMLAttrib(single).SameObject(single));
  const Tessel doubleOnly("say \"hi\"");
  EXPECT_TRUE(EscapeXMLAttrib(doubleOnly).SameObject(doubleOnly));
  EXPECT_EQ(S(EscapeXMLAttrib(Tessel("it's \"x\""))), "it&#39;s \"x\"");
  EXPECT_EQ(S(EscapeXMLAttrib(Tessel("a<b>c"))), "a&#60;b&#62;c");
  EXPECT_EQ(S(EscapeXMLAttrib(Tessel("a&b \""))), "a&amp;b \"");
  EXPECT_EQ(S(EscapeXMLAttrib(Tessel("a&b '"))), "a&amp;b &#39;");
}

// Each character becomes a hex reference to its code point with at least two digits, so tab is
// "&#x09;". Multi-byte characters give one reference each. Nil reads as empty.
TEST_F(XMLCommandsEscapeTest, EscapeToNumeric) {
  EXPECT_EQ(S(EscapeToNumeric(Tessel(""))), "");
  EXPECT_EQ(S(EscapeToNumeric(Tessel())), "");
  EXPECT_EQ(S(EscapeToNumeric(Tessel("A<\t"))), "&#x41;&#x3C;&#x09;");
  EXPECT_EQ(S(EscapeToNumeric(Tessel("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"))), "&#xE9;&#x20AC;&#x1F600;");
}

// Each routine beeps once and reports its own name, then answers empty.
TEST_F(XMLCommandsEscapeTest, MissingTextIsReportedAndAnswersEmpty) {
  RecordingHost host;
  EXPECT_EQ(S(EscapeXMLString(Tessel())), "");
  EXPECT_EQ(S(EscapeXMLAttrib(Tessel())), "");
  EXPECT_EQ(S(UnEscapeXMLString(Tessel())), "");
  EXPECT_EQ(host.beeps, 3);
  EXPECT_EQ(host.messages, (std::vector<String>{"EscapeXMLString", "EscapeXMLAttrib", "UnEscapeXMLString1"}));
}

// A missing CDATA table is reported by routine name before NilObjectException is raised. The table
// is put back before the report is checked, so later tests see it.
TEST_F(XMLCommandsEscapeTest, MissingTableIsReportedAndRaisesNilObject) {
  RecordingHost host;
  Ref<MultiReplace> saved = XML_Constants::TheXmlTables->ECData;
  XML_Constants::TheXmlTables->ECData = nullptr;
  EXPECT_THROW(EscapeCDataString(Tessel("x")), NilObjectException);
  XML_Constants::TheXmlTables->ECData = saved;
  EXPECT_EQ(host.messages, std::vector<String>{"EscapeCDataString"});

  XmlTablesRef globals = XML_Constants::TheXmlTables;
  // With no global tables at all, the throw comes with no report, so the message count stays at 1.
  XML_Constants::TheXmlTables = nullptr;
  EXPECT_THROW(EscapeXMLString(Tessel("x")), NilObjectException);
  XML_Constants::TheXmlTables = globals;
  EXPECT_EQ(host.messages.size(), 1u) << "before start-up nothing is asked of a present text";
}

// The element-name and attribute-name checks differ: "=" passes only for elements, while "?", "!"
// and ">" pass only for attributes; the token check refuses all four. The empty text passes only
// the value check. A control character fails the name checks but passes the value check. "<", or
// both quote kinds together, fail the value check.
TEST_F(XMLCommandsEscapeTest, NameAndValueChecks) {
  struct Case {
    const char* text;
    bool element, attrib, token, value;
  };
  const Case cases[] = {
      {"a:b", true, true, true, true},       {"1st", true, true, true, true},
      {"a b", false, false, false, true},    {"a?", false, true, false, true},
      {"a!", false, true, false, true},      {"a>b", false, true, false, true},
      {"a=b", true, false, false, true},     {"a<b", false, false, false, false},
      {"", false, false, false, true},       {"it's", false, false, false, true},
      {"q\"'", false, false, false, false},  {"x-y_z.0", true, true, true, true},
      {"\xC3\xA9", true, true, true, true}, {"a\x03", false, false, false, true},
      {"a\xE2\x80\xBF" "b", true, true, true, true}, {"\xC2\xB7x", true, true, true, true},
      {"a\xC3\x97", true, true, false, true},
  };
  for (const Case& c : cases) {
    const Tessel t(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextOKForElementName(t), c.element);
    EXPECT_EQ(TextOKForAttribName(t), c.attrib);
    EXPECT_EQ(XMLNameTokenIsValid(t), c.token);
    EXPECT_EQ(TextOKForAttribValue(t), c.value);
  }
  EXPECT_FALSE(TextOKForElementName(Tessel()));
  EXPECT_FALSE(XMLNameTokenIsValid(Tessel()));
}

// Both the "<!--" start and the "-->" end are needed, and the two may overlap as in "<!-->". Nil
// is not a comment.
TEST_F(XMLCommandsEscapeTest, IsComment) {
  for (const char* yes : {"<!---->", "<!-->", "<!-- x -->"}) EXPECT_TRUE(IsComment(Tessel(yes))) << yes;
  for (const char* no : {"<!--x", "<!DOCTYPE x>", "a!-->", "", "<!"})
    EXPECT_FALSE(IsComment(Tessel(no))) << no;
  EXPECT_FALSE(IsComment(Tessel()));
}

}  // namespace
