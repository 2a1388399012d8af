// What a delivered verdict may do, decided from what is known when it comes: no window needed.
#include <gtest/gtest.h>

#include "editor/DocumentValidator.h"

namespace {

using Cause = DocumentValidator::Cause;
using enum DocumentValidator::Cause;
using Facts = DocumentValidator::Facts;
using Decision = DocumentValidator::Decision;

struct Case {
  const char* name;
  Cause cause;
  bool source;  // the source text was judged
  Facts facts;
  Decision expected;
};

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
