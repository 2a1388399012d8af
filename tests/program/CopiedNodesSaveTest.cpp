// Copies of an element made as a person makes them (Duplicate, Copy and Paste, a drag with the
// option key) and saved: whatever the element holds over several lines (a CDATA section, a
// comment, a processing instruction, an attribute value, text under xml:space="preserve", text
// beside an element) is written in every copy as the tree holds it, byte for byte, in either
// white-space mode; Undo back to a copy and Redo save the same. And a state no file could hold
// is stepped to by Undo and Redo, without a message, as it was.
#include <pugixml.hpp>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <sstream>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "editor/TreeRowsSupport.h"
#include "platform/runtime/FileRef.h"
#include "services/AppRequests.h"
#include "services/Settings.h"
#include "widgets/TreeListInput.h"
#include "xml/SaveFidelityFixtures.h"

namespace program {
namespace {

using treerows::RowOf;
using treerows::SelectOnly;
using savefidelity::FindElement;
using savefidelity::kLinesInside;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CopiedNodesSaveTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Opens the file as a person opens it, and answers its window.
  Ref<DocumentWindow> Open(const std::filesystem::path& path) {
    if (!App().OpenFileWorked(New<FileRef>(path.string()), OpenAs::kDocument)) return nullptr;
    Pump();
    Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled(path.filename().string()));
    if (w) Activate(Ref<Window>(w));
    return w;
  }
  // Every row shown.
  static void ExpandAll(const Ref<DocumentWindow>& w) {
    SelectOnly(w, RowOf(w, "r"));
    w->treeView->ExpandSelRowFully();
  }
  // The rows selected dragged onto the row, the option key held: a copy goes there (else the
  // rows move there).
  void DragCopy(const Ref<DocumentWindow>& w, Integer fromRow, Integer toRow, bool copy = true) {
    auto input = New<ScriptedTreeListInput>();
    input->option = copy;
    w->treeView->SetInput(input);
    QWidget* widget = w->treeView->Widget();
    const Integer h = w->treeView->RowHeight;
    const auto send = [&](QEvent::Type type, Integer row, Qt::MouseButtons buttons) {
      const QPointF at(60, static_cast<double>((row - w->treeView->ScrollPosition) * h + h / 2));
      QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(widget, &e);
    };
    send(QEvent::MouseButtonPress, fromRow, Qt::LeftButton);
    input->ticks += 30;
    send(QEvent::MouseMove, toRow, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, toRow, Qt::NoButton);
    Pump();
  }
};

TEST_P(CopiedNodesSaveTest, EveryCopyHoldsTheLinesInsideItsNodesAsTheTreeDoes) {
  ASSERT_TRUE(Start());
  const bool ignoreWhite = GetParam();
  Settings::ViewIgnoreWhiteSpace = ignoreWhite;
  Settings::SourceViewIndent = 3;
  int number = 0;
  for (const savefidelity::LinesKind& k : savefidelity::kLinesKinds) {
    SCOPED_TRACE(k.what);
    const std::string name = "kind" + std::to_string(++number) + ".xml";
    const auto path = WriteDoc(name, std::string("<r>\n  <box>\n    ") + k.item + "\n  </box>\n</r>\n");
    const Ref<DocumentWindow> w = Open(path);
    ASSERT_TRUE(w);
    ExpandAll(w);
    std::size_t copies = 1;
    const auto saved = [&](const char* after) {
      SCOPED_TRACE(after);
      dialogs.requests.clear();
      EXPECT_TRUE(Choose("FileSave"));
      const std::string bytes = ReadFile(path);
      EXPECT_EQ(Count(bytes, kLinesInside), copies) << bytes;
      EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
      return bytes;
    };
    SelectOnly(w, RowOf(w, "item"));
    ASSERT_TRUE(Choose("ToolsDuplicate"));
    ++copies;
    saved("Duplicate");
    SelectOnly(w, RowOf(w, "item"));
    ASSERT_TRUE(Choose("EditCopy"));
    SelectOnly(w, RowOf(w, "box"));
    ASSERT_TRUE(Choose("EditPaste"));
    ++copies;
    const std::string pasted = saved("Copy and Paste");
    DragCopy(w, RowOf(w, "item"), RowOf(w, "box"));
    ++copies;
    saved("a drag that copies");
    // Back to the state after the paste, and forward again.
    ASSERT_TRUE(Choose("EditUndo"));
    --copies;
    EXPECT_EQ(saved("Undo"), pasted);
    ASSERT_TRUE(Choose("EditRedo"));
    ++copies;
    saved("Redo");
    w->Doc().SetModified(false);
    ASSERT_TRUE(Choose("FileClose"));
  }
}

// The elements named name in the file, as another reader reads them (every text kept), each
// written back by that reader byte for byte.
std::vector<std::string> ElementsAsRead(const std::string& bytes, const char* name) {
  pugi::xml_document doc;
  const pugi::xml_parse_result read =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!read) return {std::string("unreadable: ") + read.description()};
  std::vector<std::string> found;
  for (const pugi::xpath_node& n : doc.select_nodes((std::string("//") + name).c_str())) {
    std::ostringstream out;
    n.node().print(out, "", pugi::format_raw);
    found.push_back(out.str());
  }
  return found;
}

// Content under xml:space="preserve" holds every text it is given, in either white-space mode:
// a copy pasted from there, or into there, keeps its texts that are white space only, and a
// text or element deleted or moved there leaves no white space behind it in the file and
// writes none twice.
TEST_P(CopiedNodesSaveTest, PreservedContentIsSavedWithExactlyTheTextsOfTheTree) {
  ASSERT_TRUE(Start());
  Settings::ViewIgnoreWhiteSpace = GetParam();
  Settings::SourceViewIndent = 3;
  const std::string text = "<text><tspan>a</tspan> <tspan>b</tspan></text>";
  const auto path = WriteDoc("svg.xml", "<r>\n  <svg xml:space=\"preserve\">" + text +
                                            "\n    <p>Hello <b>x</b> <i>y</i></p></svg>\n  <box>\n"
                                            "    <into xml:space=\"preserve\"><z>-</z></into>\n  </box>\n</r>\n");
  const Ref<DocumentWindow> w = Open(path);
  ASSERT_TRUE(w);
  ExpandAll(w);
  const auto saved = [&](const char* name) {
    dialogs.requests.clear();
    EXPECT_TRUE(Choose("FileSave"));
    EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
    return ElementsAsRead(ReadFile(path), name);
  };
  // Copied from preserved content, pasted into it and into content that is not (where the
  // file may lay the copy out, but the tree holds its texts).
  SelectOnly(w, RowOf(w, "text"));
  ASSERT_TRUE(Choose("EditCopy"));
  for (const char* into : {"svg", "box"}) {
    SelectOnly(w, RowOf(w, into));
    ASSERT_TRUE(Choose("EditPaste"));
  }
  EXPECT_EQ(saved("svg/text"), std::vector<std::string>(2, text));
  const MarkupNode* box = FindElement(w->Doc().Root(), "box");
  ASSERT_TRUE(box);
  const Node& pasted = *box->Children()[box->UboundChild()];
  EXPECT_EQ(pasted.Text.ToString(), "text");
  EXPECT_EQ(pasted.Children().Count(), 3);
  // Another program's text pasted into preserved content.
  const std::string other = "<q><i>c</i> <i>d</i></q>";
  QApplication::clipboard()->setText(QString::fromStdString(other));
  SelectOnly(w, RowOf(w, "into"));
  ASSERT_TRUE(Choose("EditPaste"));
  EXPECT_EQ(saved("q"), std::vector<std::string>{other});
  // An element moved to just after a text that ends in white space, then that text deleted.
  DragCopy(w, RowOf(w, "i"), RowOf(w, "Hello "), false);
  EXPECT_EQ(saved("p"), std::vector<std::string>{"<p>Hello <i>y</i><b>x</b> </p>"});
  SelectOnly(w, RowOf(w, "Hello "));
  ASSERT_TRUE(Choose("EditClear"));
  EXPECT_EQ(saved("p"), std::vector<std::string>{"<p><i>y</i><b>x</b> </p>"});
  w->Doc().SetModified(false);
  ASSERT_TRUE(Choose("FileClose"));
}

INSTANTIATE_TEST_SUITE_P(WhiteSpace, CopiedNodesSaveTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Ignored" : "Kept";
                         });

// A tree may hold what no file may: the XML declaration after white space (white space kept),
// an xml:space value of the person's own (white space ignored). The states before and after
// are stepped through by Undo and Redo as the person saw them, without a message.
class HistoryStatesTest : public ProgramTest {};

TEST_F(HistoryStatesTest, UndoAndRedoStepThroughAStateNoFileCouldHold) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* what;
    bool ignoreWhite;
    const char* bytes;
  };
  const Case cases[] = {
      {"declaration below white space", false, "<?xml version=\"1.0\"?>\n<r>\n  <p>one</p>\n</r>\n"},
      {"xml:space of its own", true, "<r>\n  <p>one</p>\n  <p>two</p>\n</r>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::ViewIgnoreWhiteSpace = c.ignoreWhite;
    const std::string name = c.ignoreWhite ? "space.xml" : "declaration.xml";
    const auto path = WriteDoc(name, c.bytes);
    ASSERT_TRUE(App().OpenFileWorked(New<FileRef>(path.string()), OpenAs::kDocument));
    Pump();
    const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled(name));
    ASSERT_TRUE(w);
    Activate(Ref<Window>(w));
    const MarkupNodeRef root = w->Doc().Root();
    if (c.ignoreWhite) {
      // As the properties window sets a value the person typed.
      Cast<MarkupNode>(root->Child[0])->AttribAdd(Tessel("xml:space"), Tessel("kept"));
    } else {
      const NodeRef declaration = root->Child[0];
      root->RemoveChild(0);
      root->InsertAsMyChild(1, declaration);
    }
    w->Altered();
    const std::string edited = w->Doc().Text();
    SelectOnly(w, RowOf(w, "r"));
    w->treeView->ExpandSelRowFully();
    SelectOnly(w, RowOf(w, "p"));
    ASSERT_TRUE(Choose("ToolsDuplicate"));
    const std::string later = w->Doc().Text();
    dialogs.requests.clear();
    for (const auto& [verb, text] : std::vector<std::pair<const char*, std::string>>{
             {"EditUndo", edited}, {"EditUndo", c.bytes}, {"EditRedo", edited}, {"EditRedo", later}, {"EditUndo", edited}}) {
      ASSERT_TRUE(Choose(verb));
      EXPECT_EQ(w->Doc().Text(), text) << verb;
    }
    EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
    // The element's content read as it was: two rows below it, or three nodes with the
    // white space kept.
    Integer children = -1;
    for (const NodeRef& n : w->Doc().Root()->Children())
      if (n->Text.ToString() == "r") children = n->Children().Count();
    EXPECT_EQ(children, c.ignoreWhite ? 2 : 3);
    w->Doc().SetModified(false);
    ASSERT_TRUE(Choose("FileClose"));
  }
}

}  // namespace
}  // namespace program
