// ByteKeyTable lookups, searches and memory, TesselScanner and TesselFields walks.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/ByteKeyTable.h"
#include "platform/bytes/TesselFields.h"
#include "platform/bytes/TesselScanner.h"

namespace {

// The line-end dictionary: LF, CR and CR LF, each valued with its own bytes.
Ref<ByteKeyTable> LineEnds() {
  Ref<ByteKeyTable> d = New<ByteKeyTable>();
  for (const char* key : {"\n", "\r", "\r\n"}) d->SetValue(key, Tessel(key));
  return d;
}

TEST(ByteKeyTable, KeysValuesAndOrder) {
  Ref<ByteKeyTable> d = New<ByteKeyTable>();
  d->ValueTez(Tessel("b"), Tessel("1"));
  d->ValueStr("a", Tessel("2"));
  d->SetValue("b", Tessel("3"));  // replaces
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(Tessel::FromObject(d->Value("b")).ToString(), "3");
  EXPECT_TRUE(d->Value("c").IsNil());
  EXPECT_FALSE(d->HasKey("c"));
  EXPECT_FALSE(d->HasKey("c", true));  // stored now, with nil
  EXPECT_TRUE(d->HasKey("c"));
  Array<Tessel> keys = d->Keys();
  ASSERT_EQ(keys.Count(), 3);
  EXPECT_EQ(keys[0].ToString(), "b");
  EXPECT_EQ(keys[1].ToString(), "a");
  EXPECT_TRUE(d->Remove("a"));
  EXPECT_FALSE(d->Remove("a"));
  EXPECT_EQ(d->Key(1).ToString(), "c");
  EXPECT_EQ(Tessel::FromObject(d->Value("b")).ToString(), "3");
  EXPECT_THROW(d->Key(2), OutOfBoundsException);
  d->Clear();
  EXPECT_EQ(d->Count(), 0);
}

TEST(ByteKeyTable, SearchFindsTheFirstKeyInRange) {
  Ref<ByteKeyTable> d = LineEnds();
  Tessel text("ab\r\ncd\nef");
  EXPECT_EQ(d->Search(text, nullptr, 1, kToEnd), 3);
  EXPECT_EQ(d->Search(text, nullptr, 4, kToEnd), 4);
  EXPECT_EQ(d->Search(text, nullptr, 5, kToEnd), 7);
  EXPECT_EQ(d->Search(text, nullptr, 8, kToEnd), 0);
  EXPECT_EQ(d->Search(text, nullptr, 0, 2), 0);
  EXPECT_EQ(d->Search(Tessel(), nullptr, 1, kToEnd), 0);
  Integer length;
  Ref<RefObject> value;
  EXPECT_EQ(d->SearchObj(text, 1, kToEnd, length, value), 3);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Tessel::FromObject(value).ToString(), "\r\n");
  // The range cuts CR LF: only CR fits.
  EXPECT_EQ(d->SearchObj(text, 1, 3, length, value), 3);
  EXPECT_EQ(length, 1);
  // Ignoring the CR LF object: CR is the longest key left there.
  Ref<RefObject> crlf = d->Value("\r\n");
  EXPECT_EQ(d->SearchObj(text, 1, kToEnd, length, value, crlf), 3);
  EXPECT_EQ(length, 1);
}

// Keys over a three-letter alphabet share prefixes in every way, so setting and removing them
// at random splits and merges the trie's runs. After each step the dictionary must agree with
// a plain map and with a brute-force longest match. Half the keys come as temporary Tessel
// objects, half as Strings: either way the dictionary holds the only copy of the bytes, so
// a run still pointing into a removed key reads freed memory (caught under ASan).
TEST(ByteKeyTable, AgreesWithAPlainMapThroughSetsAndRemoves) {
  std::mt19937 random(20240611);
  auto randomKey = [&random] {
    String key(random() % 7, 'a');
    for (char& c : key) c = static_cast<char>('a' + random() % 3);
    return key;
  };
  const String text = "abcabacbbaccbacaabbbcacbaaacbcab";
  Ref<ByteKeyTable> d = New<ByteKeyTable>();
  std::vector<std::pair<String, String>> model;  // in the order keys were first stored
  for (int step = 0; step < 3000; ++step) {
    const String key = randomKey();
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    if (random() % 3 == 0) {
      EXPECT_EQ(d->Remove(key), it != model.end()) << key;
      if (it != model.end()) model.erase(it);
    } else {
      const String value = std::to_string(step);
      if (step % 2)
        d->SetValue(Tessel(key), Tessel(value));
      else
        d->SetValue(key, Tessel(value));
      if (it == model.end())
        model.emplace_back(key, value);
      else
        it->second = value;
    }
    ASSERT_EQ(d->Count(), static_cast<Integer>(model.size())) << step;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(d->Key(static_cast<Integer>(i)).ToString(), model[i].first) << step;
      ASSERT_EQ(Tessel::FromObject(d->Value(model[i].first)).ToString(), model[i].second) << step;
      longest = std::max(longest, model[i].first.size());
    }
    ASSERT_EQ(d->MaxKeyLength(), static_cast<Integer>(longest)) << step;
    for (std::size_t at = 0; at < text.size(); ++at) {
      std::size_t expected = 0;
      for (const auto& e : model)
        if (!e.first.empty() && text.compare(at, e.first.size(), e.first) == 0)
          expected = std::max(expected, e.first.size());
      Integer entry = -1;
      ASSERT_EQ(d->MatchAt(text.data() + at, text.data() + text.size(), nullptr, &entry),
                static_cast<Integer>(expected))
          << step << " at " << at;
      if (expected) {
        EXPECT_EQ(d->Key(entry).ToString(), text.substr(at, expected));
      }
    }
  }
}

// The bytes the heap holds in all, as the allocator counts them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
std::size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
std::size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
#endif

// A key of megabytes (an entity's replacement text is one) costs the dictionary no more than
// its bytes, and nothing beyond a small constant when it comes as a Tessel, whose object is
// kept. Lookups and matches still see the whole key, also after neighbours split its run.
TEST(ByteKeyTable, LongKeysCostTheirBytesOnly) {
  constexpr std::size_t kKey = 3 << 20;
  constexpr std::size_t kSmall = 64 << 10;
  String bytes(kKey, ' ');
  for (std::size_t i = 0; i < kKey; ++i) bytes[i] = static_cast<char>('a' + (i * 7919 % 26));
  const Tessel key(bytes);

  std::size_t before = HeapInUse();
  Ref<ByteKeyTable> shared = New<ByteKeyTable>();
  shared->SetValue(key, Tessel("long"));
  EXPECT_LT(HeapInUse() - before, kSmall);

  before = HeapInUse();
  Ref<ByteKeyTable> owned = New<ByteKeyTable>();
  owned->SetValue(bytes, Tessel("long"));
  EXPECT_LT(HeapInUse() - before, kKey + kSmall);

  // Neighbours that end inside the long key's run and after it.
  owned->SetValue(bytes.substr(0, kKey / 2), Tessel("half"));
  owned->SetValue(bytes + "!", Tessel("longer"));
  const Tessel text("<" + bytes + "?>");
  Integer length = 0;
  Ref<RefObject> value;
  EXPECT_EQ(owned->SearchObj(text, 1, kToEnd, length, value), 2);
  EXPECT_EQ(length, static_cast<Integer>(kKey));
  EXPECT_EQ(Tessel::FromObject(value).ToString(), "long");
  EXPECT_EQ(owned->SearchObj(text, 1, static_cast<Integer>(kKey), length, value), 2);  // cut short
  EXPECT_EQ(Tessel::FromObject(value).ToString(), "half");
  EXPECT_TRUE(owned->Remove(bytes));
  EXPECT_EQ(owned->SearchObj(text, 1, kToEnd, length, value), 2);
  EXPECT_EQ(Tessel::FromObject(value).ToString(), "half");
  EXPECT_EQ(Tessel::FromObject(owned->Value(bytes + "!")).ToString(), "longer");
  EXPECT_EQ(owned->MaxKeyLength(), static_cast<Integer>(kKey + 1));
  EXPECT_TRUE(owned->Key(1).Equals(Tessel(bytes + "!")));
  EXPECT_TRUE(owned->Remove(bytes + "!"));
  EXPECT_EQ(owned->MaxKeyLength(), static_cast<Integer>(kKey / 2));

  // The reverse table of an entity map has the replacement text as its key.
  Ref<MultiReplace> reverse = New<MultiReplace>();
  reverse->Add(key, "&big;");
  EXPECT_EQ(reverse->ReplaceAll(Tessel("x" + bytes + bytes)).ToString(), "x&big;&big;");
}

// A key showing part of a larger value shares its bytes. The caller may then make its object
// own a copy (UnSplit) and drop the larger value: the dictionary's runs must stay sound.
TEST(ByteKeyTable, SharedKeysOutliveTheCallersObjects) {
  Ref<ByteKeyTable> d = New<ByteKeyTable>();
  const String ab = String(100, 'a') + String(100, 'b');
  Tessel key;
  {
    const Tessel source(String(100, '-') + ab + String(100, '-'));
    key = source.Mid(101, 200);
    d->SetValue(key, Tessel("ab"));
  }
  d->SetValue(ab.substr(0, 150), Tessel("short"));  // splits the run
  key.UnSplit();
  key.SetUTF(8);
  EXPECT_EQ(d->Key(0).UTF(), 0);  // a key comes back as an object of its own
  EXPECT_EQ(Tessel::FromObject(d->Value(ab)).ToString(), "ab");
  Integer length;
  Ref<RefObject> value;
  EXPECT_EQ(d->SearchObj(Tessel("x" + ab), 1, kToEnd, length, value), 2);
  EXPECT_EQ(length, 200);
  EXPECT_EQ(d->SearchObj(Tessel("x" + ab), 1, 199, length, value), 2);
  EXPECT_EQ(Tessel::FromObject(value).ToString(), "short");
}

TEST(TesselScanner, LineEndsWithCrLfAsOneKey) {
  Ref<TesselScanner> s = New<TesselScanner>(LineEnds());
  EXPECT_TRUE(s->MoveNext().IsNil());  // no text
  Tessel text("one\r\ntwo\rthree\nfour");
  s->SetData(text);
  std::vector<String> ends, lines;
  for (Ref<RefObject> v = s->MoveNext(); v; v = s->MoveNext()) {
    ends.push_back(Tessel::FromObject(v).ToString());
    lines.push_back(text.Mid(s->GapStart(), s->GapLength()).ToString());
  }
  EXPECT_EQ(ends, (std::vector<String>{"\r\n", "\r", "\n"}));
  EXPECT_EQ(lines, (std::vector<String>{"one", "two", "three"}));
  // At the end the gap is the rest of the text.
  EXPECT_EQ(text.Mid(s->GapStart(), s->GapLength()).ToString(), "four");
  EXPECT_EQ(s->NextStart(), text.Length() + 1);
  EXPECT_EQ(s->FoundStart(), 0);
}

TEST(TesselScanner, PositionsAndRestart) {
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
  for (const Case& c : cases) {
    TesselFields f(Tessel(c.text), Tessel(c.separator));
    std::vector<String> got;
    while (f.MoveNext()) got.push_back(f.Field().ToString());
    EXPECT_EQ(got, c.fields) << c.text;
  }
  TesselFields tab(Tessel("key"), Tessel("\t"));
  EXPECT_EQ(tab.NextField().ToString(), "key");
  Tessel past = tab.NextField();
  EXPECT_FALSE(past.IsNil());
  EXPECT_EQ(past.Length(), 0);
  TesselFields none(Tessel(), Tessel("/"));
  EXPECT_FALSE(none.MoveNext());
  none.SetData(Tessel("/usr/"));
  EXPECT_EQ(none.NextField().Length(), 0);
  EXPECT_EQ(none.NextField().ToString(), "usr");
  EXPECT_EQ(none.FieldStart(), 2);
}

}  // namespace
