// A preference file edited by hand with numbers no setting can use: the program starts,
// and every number that sizes or places something is in a range that works, while a
// limit that works at any value (the undo depth) is kept as written.
#include <QGuiApplication>
#include <QScreen>

#include "ProgramHarness.h"
#include "services/Settings.h"
#include "ui/toolbar/ToolBarWindow.h"

namespace program {
namespace {

TEST_F(ProgramTest, AbsurdNumbersInThePreferenceFileAreBroughtIntoRange) {
  WriteFile(PrefPath(),
            "<arbolet-preferences>\n"
            "   <textsize>100000</textsize>\n"
            "   <maxundos>2147483647</maxundos>\n"
            "   <xmlindent>2147483647</xmlindent>\n"
            "   <windowpositions>\n"
            "      <winarbolet><left>2147483647</left><top>2147483647</top>"
            "<width>0</width><height>500</height></winarbolet>\n"
            "      <clipboard><left>40</left><top>100</top>"
            "<width>100000</width><height>100000</height></clipboard>\n"
            "   </windowpositions>\n"
            "</arbolet-preferences>\n");
  const Ref<Window> doc = StartOnDocument("doc.xml", "<doc><p>text</p></doc>\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Settings::MainTextSize, 72);
  EXPECT_EQ(Settings::SourceViewIndent, 6);
  EXPECT_EQ(Settings::MaxXMLUndos, 2147483647);

  // The tips line's text fits its row, at a size between the smallest offered and the
  // text size.
  const Ref<HelpLabel> tips = ToolBar::Bar()->stToolTips;
  ASSERT_TRUE(tips);
  EXPECT_GE(tips->TextSize(), 9);
  EXPECT_LT(tips->TextSize(), 72);
  EXPECT_LE(tips->LineHeight(), tips->RoomHeight);

  // The document window is on the screen, at a size it can have.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_GE(doc->Width(), doc->MinWidth());
  EXPECT_LE(doc->Width(), screen.width());
  EXPECT_LT(doc->Left(), screen.right());
  EXPECT_LT(doc->Top(), screen.bottom());

  // A window restored at a size larger than the desktop gets the desktop's size at most.
  ASSERT_TRUE(Choose("EditShowClipboard"));
  const Ref<Window> clipboard = WindowTitled("Clipboard");
  ASSERT_TRUE(clipboard);
  EXPECT_LE(clipboard->Width(), screen.width());
  EXPECT_LE(clipboard->Height(), screen.height());
}

}  // namespace
}  // namespace program
