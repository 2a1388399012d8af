/*
 * Tests the shared XmlTables instance and nearby helpers. XML_Constants::TheXmlTables and
 * XML_Constants::XMLLineScanner are process-wide, so any test that swaps or feeds them puts them
 * back before it ends. A RecordingHost captures beeps, messages and busy-cursor switches, so
 * Diagnostics and ByteRoutines can be checked without a real host.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/Diagnostics.h"
#include "xml/ByteRoutines.h"
#include "xml/XmlText.h"

using namespace nodetest;

namespace {

class XmlTablesTest : public NodeTest {};

TEST_F(XmlTablesTest, StartUpMakesOneInstanceAndAConstructorRunsOnce) {
  XmlTablesRef first = XML_Constants::TheXmlTables;
  ASSERT_FALSE(first.IsNil());
  // CreateTheXmlTables hands back the existing instance, and a repeated Constructor call leaves
  // its tables and the scanner as they were.
  EXPECT_EQ(XML_Constants::CreateTheXmlTables(), first);

  Ref<MultiReplace> table = first->EString;
  Ref<TesselScanner> scanner = XML_Constants::XMLLineScanner;
  first->Constructor();
  EXPECT_EQ(first->EString, table);
  EXPECT_EQ(XML_Constants::XMLLineScanner, scanner);

  // A second instance builds its own tables (and takes over the shared scanner).
  auto other = New<XmlTables>();
  other->Constructor();
  EXPECT_NE(other->EString, table);
  EXPECT_TRUE(other->DWhiteSpace->XMLEntity());
  EXPECT_EQ(other->DWhiteSpace->Count(), 0);
  EXPECT_FALSE(other->EString->XMLEntity());
  // A fresh instance's resource events default to a nil resource and to not ignoring modification.
  EXPECT_TRUE(other->EventGetResource(Tessel("a"), Tessel("b")).IsNil());
  EXPECT_FALSE(other->EventIgnoreResourceModification(nullptr));
  // Restoring the start-up scanner keeps later tests from scanning with this instance's scanner.
  XML_Constants::XMLLineScanner = scanner;
}

TEST_F(XmlTablesTest, TablesDifferBetweenTextAndAttributes) {
  const XmlTables& g = *XML_Constants::TheXmlTables;
  const Tessel text("<a href='x' t=\"y\">&amp;</a>");
  // Attribute escaping writes numeric references for <, > and the apostrophe, while text escaping
  // uses &lt; and &gt; and leaves quotes alone. Both turn & into &amp;amp;.
  EXPECT_EQ(S(g.EAttrib->ReplaceAll(text)), "&#60;a href=&#39;x&#39; t=\"y\"&#62;&amp;amp;&#60;/a&#62;");
  EXPECT_EQ(S(g.EString->ReplaceAll(text)), "&lt;a href='x' t=\"y\"&gt;&amp;amp;&lt;/a&gt;");
  // Decoding runs one pass, so "&amp;lt;" ends as "&lt;", not "<". Only the text table turns
  // &quot; back into a quote.
  EXPECT_EQ(S(g.DString->ReplaceAll(Tessel("&amp;lt; &quot;"))), "&lt; \"");
  EXPECT_EQ(S(g.DAttrib->ReplaceAll(Tessel("&amp;lt; &quot;"))), "&lt; &quot;");
  const Tessel white(" \r\n\t x");
  EXPECT_EQ(S(g.DWhiteSpace->ReplaceAll(g.EWhiteSpace->ReplaceAll(white))), S(white));
  const Tessel none("nothing to do");
  EXPECT_EQ(S(g.ECData->ReplaceAll(none)), S(none));
}

TEST_F(XmlTablesTest, CharacterSetsMatchWholeCharacters) {
  const XmlTables& g = *XML_Constants::TheXmlTables;
  const Tessel nbsp("a\xC2\xA0");
  // InCharSet gives the 1-based byte position of the first member, or 0 if none. Here 'a' is
  // skipped and the two-byte space starts at 2.
  EXPECT_EQ(nbsp.InCharSet(1, kToEnd, g.uDTDWhiteAndBStart), 2);
  EXPECT_EQ(Tessel("\xC3\x82").InCharSet(1, kToEnd, g.uDTDWhiteAndBEnd), 0) << "C2 or A0 alone is no member";
  EXPECT_EQ(Tessel("b").InCharSet(1, kToEnd, XmlText::XMLStringToCharSet("a-c")), 0)
      << "'-' is a member, not a range";
  EXPECT_EQ(Tessel("a\x03").InCharSet(1, kToEnd, g.uXMLToEscapeTagName), 2);
  EXPECT_EQ(Tessel("x>y").InCharSet(1, kToEnd, g.uTriBracks), 2);
  EXPECT_EQ(Tessel("x&").InCharSet(1, kToEnd, g.uXMLToEscapeString), 2);
  EXPECT_EQ(Tessel("a=b").InCharSet(1, kToEnd, g.uXMLToEscapeAttribName), 2);
}

TEST_F(XmlTablesTest, LineScannerTakesCRLFAsOneLineEnd) {
  TesselScanner& scanner = *XML_Constants::XMLLineScanner;
  const Tessel text("one\r\ntwo\rthree\nfour");
  scanner.SetData(text);
  std::vector<std::string> ends, lines;
  // MoveNext yields each matched line end, and the gap is the text before it. "four" has no end
  // after it, so it is not collected.
  while (Ref<RefObject> found = scanner.MoveNext()) {
    ends.push_back(S(Tessel::FromObject(found)));
    lines.push_back(S(text.Mid(scanner.GapStart(), scanner.GapLength())));
  }
  scanner.SetData(Tessel());
  EXPECT_EQ(ends, (std::vector<std::string>{"\r\n", "\r", "\n"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(DiagnosticsAssert, BeepsAndShowsOnlyWhenFalse) {
  RecordingHost host;
  Diagnostics::Assert(true, "quiet");
  Diagnostics::Assert(false, "shown");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages, std::vector<String>{"shown"});
}

TEST(ByteRoutines, MidAscB) {
  RecordingHost host;
  EXPECT_EQ(ByteRoutines::MidAscB(Tessel("a\xC3\xA9"), 2), 0xC3);
  EXPECT_EQ(ByteRoutines::MidAscB(Tessel("a"), 2), -1);
  // Past the end, the String overload gives 0 where the Tessel one gives -1.
  EXPECT_EQ(ByteRoutines::MidAscB(String("a\xC3\xA9"), 3), 0xA9);
  EXPECT_EQ(ByteRoutines::MidAscB(String("a"), 5), 0);
  EXPECT_THROW(ByteRoutines::MidAscB(Tessel(), 1), NilObjectException);
  // Each of the five calls switches the cursor off and then on, which gives ten entries.
  EXPECT_EQ(host.waitCursorSwitches,
            (std::vector<bool>{false, true, false, true, false, true, false, true, false, true}))
      << "the busy cursor comes back on after a failure too";
}

}  // namespace
