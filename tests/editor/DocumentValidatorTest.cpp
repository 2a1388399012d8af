// What a delivered verdict may do, decided from what is known when it comes: no window needed.
#include <gtest/gtest.h>

#include "editor/DocumentValidator.h"

namespace {

using Cause = DocumentValidator::Cause;
using Facts = DocumentValidator::Facts;
using Decision = DocumentValidator::Decision;

struct Case {
  const char* name;
  Cause cause;
  bool source;  // the source text was judged
  Facts facts;
  Decision expected;  // shows, selects, activates, touchesViewer
};

Facts With(void (*change)(Facts&)) {
  Facts facts;
  change(facts);
  return facts;
}

TEST(DocumentValidatorDecide, WhatAVerdictMayDo) {
  const Case cases[] = {
      {"the person's, nothing since", Cause::kPerson, false, Facts{}, {true, true, true, true}},
      {"keys typed meanwhile select nothing", Cause::kPerson, false, With([](Facts& f) { f.keysTyped = true; }),
       {true, false, true, true}},
      {"the person went to another window", Cause::kPerson, false,
       With([](Facts& f) { f.personStayed = false; }), {true, true, false, false}},
      {"stopped by the cancel keys: says so", Cause::kPerson, false, With([](Facts& f) { f.stopped = true; }),
       {true, true, true, true}},
      {"stopped by a newer request", Cause::kPerson, false, With([](Facts& f) {
         f.stopped = true;
         f.newerWaits = true;
       }),
       {false, true, true, true}},
      {"a newer request waits, this one ran to its end", Cause::kPerson, false,
       With([](Facts& f) { f.newerWaits = true; }), {true, true, true, true}},
      {"the window closed", Cause::kPerson, false, With([](Facts& f) { f.closed = true; }),
       {false, true, true, true}},
      {"the person's across a view switch", Cause::kPerson, false, With([](Facts& f) { f.sameView = false; }),
       {true, false, true, true}},
      {"the text changed since", Cause::kPerson, true, With([](Facts& f) { f.current = false; }),
       {false, true, true, true}},
      {"a typing pause's, stopped", Cause::kTypingPause, true, With([](Facts& f) { f.stopped = true; }),
       {false, true, true, true}},
      {"the Enter key's, stopped", Cause::kEnterKey, true, With([](Facts& f) { f.stopped = true; }),
       {false, true, true, true}},
      {"every change's, stopped", Cause::kEveryChange, true, With([](Facts& f) { f.stopped = true; }),
       {true, true, true, true}},
      {"a typing pause's across a view switch", Cause::kTypingPause, true,
       With([](Facts& f) { f.sameView = false; }), {false, false, true, true}},
      {"a tree change's, the tree moved on", Cause::kTreeChange, false, With([](Facts& f) { f.current = false; }),
       {false, true, true, true}},
      {"a tree change's across a view switch", Cause::kTreeChange, false,
       With([](Facts& f) { f.sameView = false; }), {false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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

}  // namespace
