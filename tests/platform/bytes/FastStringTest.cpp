// The append buffer: appends, lengths, results and the resize event.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bytes/FastString.h"

namespace {

TEST(FastString, AppendsOfEveryKind) {
  FastString fs;
  fs.AppendData("ab");
  fs.AppendData(String("c"));
  fs.AppendData(Tessel("d"));
  fs.AppendData(Tessel());  // nil appends nothing
  fs.AppendByte(0);
  fs.AppendByte(0x141);  // modulo 256
  fs.AppendMultiByte('-', 3);
  fs.AppendMultiByte('x', 0);
  fs.AppendMultiByte('x', -2);
  fs.AppendSection("0123456789", 3, 2);
  fs.AppendSection("0123456789", 9, kToEnd);
  fs.AppendSection("0123456789", 11, 1);
  fs.AppendSection("0123456789", 0, 1);
  EXPECT_EQ(fs.View(), std::string_view("abcd\0A---23890", 14));
}

TEST(FastString, NumbersAsTextHexAndBytes) {
  struct Case {
    void (*append)(FastString&);
    std::string_view expected;
  } cases[] = {
      {[](FastString& f) { f.AppendHex(0x9, 2); }, "09"},
      {[](FastString& f) { f.AppendHex(0x20AC, 2); }, "20AC"},
      {[](FastString& f) { f.AppendHex(0x1D11E, 2); }, "1D11E"},
      {[](FastString& f) { f.AppendHex(0xE9, 4); }, "00E9"},
      {[](FastString& f) { f.AppendIntegerAsText(0, 1); }, "0"},
      {[](FastString& f) { f.AppendIntegerAsText(-42, 1); }, "-42"},
      {[](FastString& f) { f.AppendIntegerAsText(7, 3); }, "007"},
      {[](FastString& f) { f.AppendIntegerAsText(-2147483647 - 1, 1); }, "-2147483648"},
      {[](FastString& f) { f.AppendInteger(0x01020304); }, std::string_view("\x01\x02\x03\x04", 4)},
      {[](FastString& f) { f.AppendInteger(-2); }, std::string_view("\xFF\xFF\xFF\xFE", 4)},
      {[](FastString& f) { f.AppendUTF8(0xE9); }, "\xC3\xA9"},
      {[](FastString& f) { f.AppendUTF8(0xD800); }, ""},
  };
  for (const Case& c : cases) {
    FastString fs;
    c.append(fs);
    EXPECT_EQ(fs.View(), c.expected);
  }
}

TEST(FastString, ResultsEmptyTheBufferAndTakeTheForm) {
  FastString fs(0);
  fs.AppendIntegerAsText(12, 1);
  Tessel first = fs.ToTessel();
  EXPECT_EQ(fs.Length(), 0);
  fs.AppendIntegerAsText(345, 1);
  EXPECT_EQ(fs.Operator_Convert().ToString(), "345");  // only the bytes since the last result
  EXPECT_EQ(first.ToString(), "12");

  Tessel form("x");
  form.SetUTF(16);
  form.SetBigEndian(false);
  fs.AppendData("abc");
  Tessel r = fs.GetResult(form);
  EXPECT_EQ(r.UTF(), 16);
  EXPECT_FALSE(r.BigEndian());
  EXPECT_EQ(fs.GetResult().Length(), 0);  // empty, not nil

  // A large result takes the block over; the buffer stays usable and keeps its Size.
  FastString big(100000);
  big.AppendMultiByte('z', 90000);
  Tessel taken = big.GetResult();
  EXPECT_EQ(taken.Length(), 90000);
  EXPECT_EQ(big.Size(), 100000);
  big.AppendData("again");
  EXPECT_EQ(big.View(), "again");
  EXPECT_EQ(taken.ByteValue(90000), 'z');
}

TEST(FastString, LengthSizeAndViews) {
  FastString fs(16);
  EXPECT_EQ(fs.Size(), 16);
  fs.AppendData("abcdef");
  fs.SetLength(3);
  EXPECT_EQ(fs.View(), "abc");
  fs.SetLength(5);
  EXPECT_EQ(fs.Length(), 5);
  fs.SetLength(-1);
  EXPECT_EQ(fs.Length(), 0);
  fs.AppendData("keep");
  Tessel snapshot = fs.ViewBuffer();
  fs.AppendData("more");
  EXPECT_EQ(snapshot.ToString(), "keep");  // a copy, unchanged by later appends
  EXPECT_EQ(fs.View(), "keepmore");
  fs.Compact();
  EXPECT_EQ(fs.Size(), 8);
  fs.AppendData(fs.View());  // appending its own bytes
  EXPECT_EQ(fs.View(), "keepmorekeepmore");
}

// A buffer that writes out whenever an append does not fit, as a file writer does.
class ChunkWriter : public FastString {
 public:
  explicit ChunkWriter(Integer size) : FastString(size) {}
  std::vector<std::string> chunks;
  std::vector<Integer> asked;
  void Flush() override {
    chunks.emplace_back(View());
    SetLength(0);
  }

 protected:
  void ResizeOnAppend(Integer length) override {
    asked.push_back(length);
    Flush();
  }
};

TEST(FastString, ResizeOnAppendLetsASubclassFlush) {
  ChunkWriter w(8);
  w.AppendData("12345");
  w.AppendData("678");  // fits exactly: no event
  EXPECT_TRUE(w.asked.empty());
  w.AppendData("9");
  ASSERT_EQ(w.asked.size(), 1u);
  EXPECT_EQ(w.asked[0], 9);
  EXPECT_EQ(w.chunks.back(), "12345678");
  EXPECT_EQ(w.View(), "9");
  EXPECT_EQ(w.Size(), 8);
  w.AppendData("a longer append than the size");  // flushed first, then taken whole
  EXPECT_EQ(w.chunks.back(), "9");
  EXPECT_EQ(w.View(), "a longer append than the size");

  FastString plain;  // without a handler the buffer just grows
  for (int i = 0; i < 1000; ++i) plain.AppendByte('a' + i % 26);
  EXPECT_EQ(plain.Length(), 1000);
  EXPECT_GE(plain.Size(), 1000);
}

}  // namespace
