// The document window's verdicts (Validate, Check Well-Formedness) are the command line's:
// for the bytes read while nothing is edited, for the bytes a save would write once the
// document is edited, in both views, with the bad node or bytes selected.
#include "DocumentTestSupport.h"
#include "services/AppShellHost.h"
#include "validation/DocumentValidation.h"
#include "validation/ValidationEvents.h"

namespace doctest {
namespace {

class WindowVerdictTest : public DocumentTest {
 protected:
  // What the command line answers for the file.
  String CommandLineVerdict(const std::string& name) {
    Ref<AppleEvent> event = New<AppleEvent>();
    event->EventClass = "vmko";
    event->EventID = "vlfp";
    event->HasTextParam = true;
    event->TextParam = Path(name).string();
    return ValidationEvents::Reply("vlfp", event);
  }
  static String Shown() { return CurrentAppShellHost().MessageWindowText(); }
  // What Validate (and, with wellFormedness, Check Well-Formedness after it) shows in each
  // view of the file's window, in turn.
  std::vector<String> ShownInEachView(const std::string& name, bool wellFormedness) {
    std::vector<String> shown;
    Ref<DocumentWindow> w = Open(name);
    if (!w) return shown;
    for (int view = 0; view < 2; ++view) {
      w->Validator().Validate(true);
      w->Validator().Finish();
      shown.push_back(Shown());
      if (wellFormedness) {
        w->Validator().Validate(false);  // Check Well-Formedness
        w->Validator().Finish();
        shown.push_back(Shown());
      }
      if (!w->FlipMode()) break;
    }
    w->Close();
    return shown;
  }
  static NodeRef Selected(const Ref<DocumentWindow>& w) {
    Array<NodeRef> selected;
    w->treeView->GetSelected(selected);
    return selected.Count() == 1 ? selected[0] : nullptr;
  }
};

const std::string kHead =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ELEMENT html (p)*><!ELEMENT p (#PCDATA)>]>\n";

TEST_F(WindowVerdictTest, EachViewGivesTheCommandLinesVerdictOnTheFile) {
  const struct {
    const char* name;
    std::string text;
  } documents[] = {
      {"comment.xml", kHead + "<html><!-- a -- b --><p>x</p></html>\n"},
      {"charref.xml", kHead + "<html><p>&#1;</p></html>\n"},
      {"raw.xml", kHead + "<html><p>\x01</p></html>\n"},
      {"pi.xml", kHead + "<html><?XML target?><p>x</p></html>\n"},
      {"undeclared.xml", "<?xml version=\"1.0\"?>\n<html><p>&nosuch;</p></html>\n"},
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    Write(document.name, document.text);
    const String expected = CommandLineVerdict(document.name);
    ASSERT_EQ(expected.rfind(DocumentValidation::kBadlyFormed, 0), 0u) << expected;
    const std::vector<String> shown = ShownInEachView(document.name, true);
    EXPECT_FALSE(shown.empty());
    for (const String& verdict : shown) EXPECT_EQ(verdict, expected);
  }
}

// Files beside the document read through its DTD: a conditional section in a parameter
// entity's text, an entity in UTF-16 without a byte-order mark.
TEST_F(WindowVerdictTest, ExternalTextsGetTheCommandLinesVerdictInEachView) {
  Write("include.ent", "<![INCLUDE[<!ENTITY x \"y\">]]>");
  String utf16;
  for (char c : std::string("text")) utf16 += c + std::string(1, '\0');
  Write("utf16.ent", utf16);
  const std::string head = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY % e SYSTEM \"include.ent\"> %e; "
                           "<!ENTITY t SYSTEM \"utf16.ent\"><!ELEMENT d (#PCDATA)>]>\n";
  const struct {
    const char* name;
    std::string text;
    bool valid;
  } documents[] = {{"section.xml", head + "<d>&x;</d>\n", true}, {"utf16.xml", head + "<d>&t;</d>\n", false}};
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    Write(document.name, document.text);
    const String expected = CommandLineVerdict(document.name);
    EXPECT_EQ(expected.empty(), document.valid) << expected;
    const std::vector<String> shown = ShownInEachView(document.name, false);
    EXPECT_FALSE(shown.empty());
    for (const String& verdict : shown)
      EXPECT_EQ(verdict, document.valid ? "Your XML is a well-formed document and conforms to the DTD perfectly!"
                                        : expected);
  }
}

TEST_F(WindowVerdictTest, TheBadNodeOrBytesAreSelected) {
  Write("c.xml", kHead + "<html><p>x</p><!-- a -- b --></html>\n");
  Ref<DocumentWindow> w = Open("c.xml");
  ASSERT_TRUE(w);
  ASSERT_FALSE(w->ModeIsSource);
  w->Validator().Validate(true);
  w->Validator().Finish();
  const NodeRef bad = Selected(w);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->Text.ToString().rfind("<!-- a -- b", 0), 0u) << bad->Text.ToString();

  ASSERT_TRUE(w->FlipMode());
  w->Validator().Validate(true);
  w->Validator().Finish();
  const String text = w->sourceField->Text();
  EXPECT_EQ(w->sourceField->SelStart(), static_cast<Integer>(text.find("-- b")));
}

TEST_F(WindowVerdictTest, AnEditedDocumentIsJudgedAsItWouldBeSaved) {
  Write("e.xml", kHead + "<html><!-- a b --><p>x</p></html>\n");
  Ref<DocumentWindow> w = Open("e.xml");
  ASSERT_TRUE(w);
  w->Validator().Validate(true);
  w->Validator().Finish();
  EXPECT_EQ(Shown(), "Your XML is a well-formed document and conforms to the DTD perfectly!");

  // "--" typed into the comment: the file still holds the old text.
  ASSERT_TRUE(w->FlipMode());
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find(" b -->")));
  w->sourceField->SetSelText(" --");
  ASSERT_TRUE(w->Doc().Modified());
  w->Validator().Validate(true);
  w->Validator().Finish();
  const String edited = Shown();
  EXPECT_EQ(edited.rfind(DocumentValidation::kBadlyFormed, 0), 0u) << edited;
  EXPECT_NE(edited.find("'--' isn't allowed inside a comment"), String::npos) << edited;
  EXPECT_EQ(CommandLineVerdict("e.xml"), "");

  // The tree view judges the text it would save, and selects the comment.
  ASSERT_TRUE(w->FlipMode());
  w->Validator().Validate(true);
  w->Validator().Finish();
  const String fromTree = Shown();
  EXPECT_NE(fromTree.find("'--' isn't allowed inside a comment"), String::npos) << fromTree;
  const NodeRef bad = Selected(w);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->Text.ToString().rfind("<!--", 0), 0u) << bad->Text.ToString();

  // Saved, the file gets the same verdict from the command line, byte position included.
  ASSERT_TRUE(w->mSaveFile());
  EXPECT_EQ(CommandLineVerdict("e.xml"), fromTree);
}

}  // namespace
}  // namespace doctest
