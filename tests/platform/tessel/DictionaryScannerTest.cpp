// TesselDictionary lookups and searches, TesselScanner and TesselFields walks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tessel/TesselDictionary.h"
#include "platform/tessel/TesselFields.h"
#include "platform/tessel/TesselScanner.h"

namespace {

// The line-end dictionary: LF, CR and CR LF, each valued with its own bytes.
Ref<TesselDictionary> LineEnds() {
  // Each key is valued with a Tessel of its own bytes, so a search result can be read back as the
  // line end it matched.
  Ref<TesselDictionary> d = New<TesselDictionary>();
  for (const char* key : {"\n", "\r", "\r\n"}) d->SetValue(key, Tessel(key));
  return d;
}

TEST(TesselDictionary, KeysValuesAndOrder) {
  Ref<TesselDictionary> d = New<TesselDictionary>();
  d->ValueTez(Tessel("b"), Tessel("1"));
  d->ValueStr("a", Tessel("2"));
  // Setting a key that exists replaces its value but keeps its place: "b" stays first among the
  // keys.
  d->SetValue("b", Tessel("3"));  // replaces
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(Tessel::FromObject(d->Value("b")).ToString(), "3");
  EXPECT_TRUE(d->Value("c").IsNil());
  EXPECT_FALSE(d->HasKey("c"));
  // With true, a missing key is added with a nil value, yet this call still answers false.
  EXPECT_FALSE(d->HasKey("c", true));  // stored now, with nil
  EXPECT_TRUE(d->HasKey("c"));
  Array<Tessel> keys = d->Keys();
  ASSERT_EQ(keys.Count(), 3);
  EXPECT_EQ(keys[0].ToString(), "b");
  EXPECT_EQ(keys[1].ToString(), "a");
  EXPECT_TRUE(d->Remove("a"));
  EXPECT_FALSE(d->Remove("a"));
  // Key is 0-based in insertion order: with "a" removed, index 1 is "c" and index 2 is past the
  // end.
  EXPECT_EQ(d->Key(1).ToString(), "c");
  EXPECT_EQ(Tessel::FromObject(d->Value("b")).ToString(), "3");
  EXPECT_THROW(d->Key(2), OutOfBoundsException);
  d->Clear();
  EXPECT_EQ(d->Count(), 0);
}

TEST(TesselDictionary, SearchFindsTheFirstKeyInRange) {
  Ref<TesselDictionary> d = LineEnds();
  Tessel text("ab\r\ncd\nef");
  // Search returns the 1-based position of the earliest key at or after the start, or 0 if there
  // is none. In "ab\r\ncd\nef", CR is at 3; from 4 the LF is at 4; from 5 the next LF is at 7;
  // from 8 there is nothing.
  EXPECT_EQ(d->Search(text, nullptr, 1, kToEnd), 3);
  EXPECT_EQ(d->Search(text, nullptr, 4, kToEnd), 4);
  EXPECT_EQ(d->Search(text, nullptr, 5, kToEnd), 7);
  EXPECT_EQ(d->Search(text, nullptr, 8, kToEnd), 0);
  EXPECT_EQ(d->Search(text, nullptr, 0, 2), 0);
  EXPECT_EQ(d->Search(Tessel(), nullptr, 1, kToEnd), 0);
  Integer length;
  Ref<RefObject> value;
  // SearchObj also gives the length and value matched; at position 3 the longer key, CR LF, wins
  // over CR.
  EXPECT_EQ(d->SearchObj(text, 1, kToEnd, length, value), 3);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Tessel::FromObject(value).ToString(), "\r\n");
  // The range cuts CR LF: only CR fits.
  EXPECT_EQ(d->SearchObj(text, 1, 3, length, value), 3);
  EXPECT_EQ(length, 1);
  // Ignoring the CR LF object: CR is the longest key left there.
  Ref<RefObject> crlf = d->Value("\r\n");
  // The last argument leaves out that value object, so only the CR key can match there.
  EXPECT_EQ(d->SearchObj(text, 1, kToEnd, length, value, crlf), 3);
  EXPECT_EQ(length, 1);
}

TEST(TesselScanner, LineEndsWithCrLfAsOneKey) {
  Ref<TesselScanner> s = New<TesselScanner>(LineEnds());
  EXPECT_TRUE(s->MoveNext().IsNil());  // no text
  Tessel text("one\r\ntwo\rthree\nfour");
  s->SetData(text);
  std::vector<String> ends, lines;
  // Each MoveNext returns the value of the next key found and sets the gap to the text between the
  // previous match and this one.
  for (Ref<RefObject> v = s->MoveNext(); v; v = s->MoveNext()) {
    ends.push_back(Tessel::FromObject(v).ToString());
    lines.push_back(text.Mid(s->GapStart(), s->GapLength()).ToString());
  }
  EXPECT_EQ(ends, (std::vector<String>{"\r\n", "\r", "\n"}));
  EXPECT_EQ(lines, (std::vector<String>{"one", "two", "three"}));
  // At the end the gap is the rest of the text.
  EXPECT_EQ(text.Mid(s->GapStart(), s->GapLength()).ToString(), "four");
  // After the last match, NextStart is one past the text's length and FoundStart is 0.
  EXPECT_EQ(s->NextStart(), text.Length() + 1);
  EXPECT_EQ(s->FoundStart(), 0);
}

TEST(TesselScanner, PositionsAndRestart) {
  // "\r\n\n": CR LF matches at 1 with length 2 and an empty gap, so the next start is 3; LF
  // matches at 3, giving 4; then nothing is left.
  Ref<TesselScanner> s = New<TesselScanner>(LineEnds(), Tessel("\r\n\n"));
  ASSERT_TRUE(s->MoveNext());
  EXPECT_EQ(s->GapStart(), 1);
  EXPECT_EQ(s->GapLength(), 0);
  EXPECT_EQ(s->FoundStart(), 1);
  EXPECT_EQ(s->FoundLength(), 2);
  EXPECT_EQ(s->NextStart(), 3);
  ASSERT_TRUE(s->MoveNext());
  EXPECT_EQ(s->NextStart(), 4);
  EXPECT_FALSE(s->MoveNext());
  s->SetData(Tessel("x\r"));
  EXPECT_TRUE(s->MoveNext());
  EXPECT_EQ(s->FoundStart(), 2);
  // Keys added after the scanner was made are found too.
  s->Dictionary()->SetValue("x", Tessel("X"));
  s->Reset();
  EXPECT_EQ(Tessel::FromObject(s->MoveNext()).ToString(), "X");
  s->Dispose();
  EXPECT_TRUE(s->Data().IsNil());
  EXPECT_TRUE(s->MoveNext().IsNil());
}

TEST(TesselFields, FieldsBetweenSeparators) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<String> fields;
  } cases[] = {
      {"a=b=c", "=", {"a", "b", "c"}},
      {"x\ny\n", "\n", {"x", "y", ""}},
      {"=", "=", {"", ""}},
      {"", "=", {}},
      {"no separator", "=", {"no separator"}},
      {"a::b", "::", {"a", "b"}},
      {"a\xC3\xA9z", "", {"a", "\xC3\xA9", "z"}},  // no separator: one character each
  };
  // A trailing separator gives a last, empty field, and empty text gives no fields. An empty
  // separator gives one field per character, keeping a UTF-8 character's bytes together.
  for (const Case& c : cases) {
    TesselFields f(Tessel(c.text), Tessel(c.separator));
    std::vector<String> got;
    while (f.MoveNext()) got.push_back(f.Field().ToString());
    EXPECT_EQ(got, c.fields) << c.text;
  }
  TesselFields tab(Tessel("key"), Tessel("\t"));
  EXPECT_EQ(tab.NextField().ToString(), "key");
  // Reading past the last field gives an empty Tessel that is not nil.
  Tessel past = tab.NextField();
  EXPECT_FALSE(past.IsNil());
  EXPECT_EQ(past.Length(), 0);
  TesselFields none(Tessel(), Tessel("/"));
  EXPECT_FALSE(none.MoveNext());
  // The leading separator of "/usr/" makes an empty first field, so "usr" starts at position 2.
  none.SetData(Tessel("/usr/"));
  EXPECT_EQ(none.NextField().Length(), 0);
  EXPECT_EQ(none.NextField().ToString(), "usr");
  EXPECT_EQ(none.FieldStart(), 2);
}

}  // namespace
