// What a delivered verdict may do, decided from what is known when it comes, and a validator
// whose owner is no window.
#include <gtest/gtest.h>

#include "editor/DocumentValidator.h"
#include "platform/gui/Timer.h"
#include "services/EditorAppCore.h"
#include "text/EncodingCatalog.h"
#include "validation/DocumentValidation.h"
#include "xml/XML_Constants.h"

namespace {

using Cause = DocumentValidator::Cause;
using enum DocumentValidator::Cause;
using Facts = DocumentValidator::Facts;
using Decision = DocumentValidator::Decision;

// One row of the decision table: the cause, whether the source text was judged, what is known on
// delivery, and the four expected answers.
struct Case {
  const char* name;
  Cause cause;
  bool source;  // the source text was judged
  Facts facts;
  Decision expected;
};

// Designated initializers change only the fields they name; the first row, with Facts left as
// constructed, allows all four effects.
TEST(DocumentValidatorDecide, WhatAVerdictMayDo) {
  // Expected: shows, selects, activates, touchesViewer.
  const Case cases[] = {
      {"the person's, nothing since", kPerson, false, {}, {true, true, true, true}},
      {"keys typed meanwhile", kPerson, false, {.keysTyped = true}, {true, false, true, true}},
      {"the person went elsewhere", kPerson, false, {.personStayed = false}, {true, true, false, false}},
      {"stopped by the cancel keys: says so", kPerson, false, {.stopped = true}, {true, true, true, true}},
      {"superseded", kPerson, false, {.stopped = true, .newerWaits = true}, {false, true, true, true}},
      {"a newer request waits", kPerson, false, {.newerWaits = true}, {true, true, true, true}},
      {"the window closed", kPerson, false, {.closed = true}, {false, true, true, true}},
      {"the person's across a view switch", kPerson, false, {.sameView = false}, {true, false, true, true}},
      {"the text changed since", kPerson, true, {.current = false}, {false, true, true, true}},
      {"a typing pause's, stopped", kTypingPause, true, {.stopped = true}, {false, true, true, true}},
      {"the Enter key's, stopped", kEnterKey, true, {.stopped = true}, {false, true, true, true}},
      {"every change's, stopped", kEveryChange, true, {.stopped = true}, {true, true, true, true}},
      {"a pause's, view switched", kTypingPause, true, {.sameView = false}, {false, false, true, true}},
      {"a tree change's, tree moved on", kTreeChange, false, {.current = false}, {false, true, true, true}},
      {"a tree change's, view switched", kTreeChange, false, {.sameView = false}, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    // Each failure message names the row.
    SCOPED_TRACE(c.name);
    // Only the cause and the source flag are set; the rest of the request stays as constructed.
    DocumentValidator::Request request;
    request.cause = c.cause;
    request.source = c.source;
    const Decision d = DocumentValidator::Decide(request, c.facts);
    EXPECT_EQ(d.shows, c.expected.shows);
    EXPECT_EQ(d.selects, c.expected.selects);
    EXPECT_EQ(d.activates, c.expected.activates);
    EXPECT_EQ(d.touchesViewer, c.expected.touchesViewer);
  }
}

// The validator of a plain owner, no window: a document whose text is the source view's.
class PlainOwner : public DocumentValidator::Owner, public DocumentTextSource {
 public:
  // Registers itself as the document's text source, so the document reads text_.
  explicit PlainOwner(std::string text) : text_(std::move(text)) { document_.SetTextSource(this); }

  Document& OwnerDocument() override { return document_; }
  DocumentValidator::View OwnerView() const override { return DocumentValidator::View::kSource; }
  Integer OwnerSourceBytes() const override { return static_cast<Integer>(text_.size()); }
  Boolean OwnerClosed() const override { return false; }
  void ShowVerdict(const DocumentValidator::Show& show) override { shown.push_back(show); }
  void ShowRun(DocumentValidator::RunSign sign) override { signs.push_back(sign); }
  String OwnerTitle() const override { return "plain"; }
  Boolean OwnerLeft() const override { return left; }
  // Returns no hold, so no input is held during the run.
  std::unique_ptr<InputHold> OwnerHoldInput(std::function<void()>, InputHold::KeyTest) override { return nullptr; }
  // Stores posted calls without running them, so a test can see that none were posted.
  void OwnerPostLater(std::function<void()> call) override { later.push_back(std::move(call)); }
  Ref<RefObject> OwnerKeep() override { return nullptr; }

  String Text() override { return text_; }
  Integer Length() override { return static_cast<Integer>(text_.size()); }
  String Mid(Integer start, Integer length) override {
    // substr throws std::out_of_range when start is past the end, and cuts a length that runs past
    // the end at the end.
    return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  }
  std::function<Tessel()> TextWithLineEnds(const String&) override {
    // The lambda captures its own copy of the text, which it keeps even after the owner is gone.
    return [text = text_] { return Tessel(text); };
  }

  Boolean left = false;
  std::vector<DocumentValidator::Show> shown;
  std::vector<DocumentValidator::RunSign> signs;
  std::vector<std::function<void()>> later;

 private:
  std::string text_;
  Document document_;
};

TEST(DocumentValidatorOwner, APlainOwnerGetsTheVerdictAndSaysWhetherThePersonLeft) {
  XML_Constants::CreateTheXmlTables();
  // Encodings are built only when the catalog reports a negative count.
  if (EncodingCatalog::Count() < 0) EditorAppCore::BuildDefaultEncodings();
  struct {
    const char* name;
    std::string text;
    bool left;
    bool wellFormed;
  } const cases[] = {
      {"broken, the person stayed", "<?xml version=\"1.0\"?>\n<a><b></a>", false, false},
      {"broken, the person left", "<?xml version=\"1.0\"?>\n<a><b></a>", true, false},
      {"well-formed, the person left", "<?xml version=\"1.0\"?>\n<a><b/></a>", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlainOwner owner(c.text);
    owner.left = c.left;
    // Built with a new Timer.
    DocumentValidator validator(owner, New<Timer>());
    validator.Validate(false);
    // Validate(false) then Finish delivers exactly one Show to the owner.
    validator.Finish();
    ASSERT_EQ(owner.shown.size(), 1u);
    const DocumentValidator::Show& show = owner.shown[0];
    ASSERT_TRUE(show.verdict);
    // The reason equals kWellFormed only for the text whose b is closed.
    EXPECT_EQ(show.verdict->Reason.ToString() == DocumentValidation::kWellFormed, c.wellFormed)
        << show.verdict->Reason.ToString();
    EXPECT_TRUE(show.judgedSource);
    // Activating and touching the viewer both follow the person's staying, as in the decision
    // table.
    EXPECT_EQ(show.activates, !c.left);
    EXPECT_EQ(show.touchesViewer, !c.left);
    // Nothing was held, so nothing waited for the next turn of the event loop.
    EXPECT_TRUE(owner.signs.empty());
    EXPECT_TRUE(owner.later.empty());
  }
}

}  // namespace
