/*
 * Exercises EncodingConverter, which turns a ConversionResult's Data from pFrom's encoding into
 * pTo's, optionally undoing base64 or quoted-printable first, changing line ends, and
 * post-processing such as prepending the target's mark. Convert converts a fresh result in place
 * and returns it. Entries are catalog indices, so every test first calls UseDefaultEncodings. Name
 * and SetName are checked as inverses.
 */
#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/EncodingConverter.h"
#include "text/EncodingCatalog.h"

namespace {

using encoding_test::Bytes;
using encoding_test::UseDefaultEncodings;

// Even on failure the returned object is the one conv filled, so it carries ErrMsg, ErrPos and
// whatever Data was left.
Ref<ConversionResult> Convert(EncodingConverter& conv, const String& data) {
  Ref<ConversionResult> result = New<ConversionResult>();
  result->Data = data;
  conv.Convert(result);
  return result;
}

Ref<Encoding> Entry(Integer index) { return EncodingCatalog::Item(index); }

TEST(EncodingConverter, RoundTripsEveryRegistryEntryThroughUTF8) {
  UseDefaultEncodings();
  // A text each entry can hold, by registry index.
  const std::pair<Integer, const char*> samples[] = {
      {0, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {1, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {2, "caf\xC3\xA9"},
      {3, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {4, "caf\xC3\xA9"},
      {6, "caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC2\xA9"},
      {7, "caf\xC3\xA9 \xC2\xBD \xC3\xBF"},
      {8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {9, "\xE4\xB8\xAD\xE6\x96\x87\xE7\xB9\x81\xE9\xAB\x94"},
      {11, "caf\xC3\xA9 \xC3\xBF"},
      {12, "caf\xC3\xA9 \xE2\x82\xAC"},
      {13, "caf\xC3\xA9 \xE2\x82\xAC"},
      {15, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {16, "\xE4\xB8\xAD\xE6\x96\x87\xE7\xAE\x80"},
      {17, "\xE9\x95\x95\xE5\x9F\xBA"},
      {18, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text"},
      {19, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {20, "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"}};
  for (const auto& [index, text] : samples) {
    SCOPED_TRACE(Entry(index)->Name());
    EncodingConverter out(EncodingCatalog::UTF8(), Entry(index));
    Ref<ConversionResult> encoded = Convert(out, text);
    ASSERT_FALSE(encoded->HasError()) << encoded->ErrMsg;
    EXPECT_EQ(encoded->CatalogEncoding, Entry(index));
    // Entry 0 is UTF-8 itself, so only there may the encoded bytes equal the input; every other
    // sample holds a non-ASCII character.
    if (index != 0) {
      EXPECT_NE(encoded->Data, text);
    }
    Ref<ConversionResult> back = encoded->ToUTF8();
    EXPECT_EQ(back->Data, text);
    EXPECT_EQ(encoded->CatalogEncoding, Entry(index));  // ToUTF8 leaves the result alone
  }
}

TEST(EncodingConverter, UnicodeRoutesAndMarks) {
  UseDefaultEncodings();
  EncodingConverter fromUTF16(Entry(1), EncodingCatalog::UTF8());
  EXPECT_EQ(Convert(fromUTF16, Bytes("FEFF 0041 00E9"))->Data, "A\xC3\xA9");  // the mark goes

  String marked = Bytes("EFBBBF") + "x";
  // One entry on both sides passes the bytes through untouched, leading UTF-8 mark included.
  EncodingConverter same(Entry(0), Entry(0));
  EXPECT_EQ(Convert(same, marked)->Data, marked);
  EXPECT_EQ(same.Name(), "No encoding conversion");
  // Two separate default-made encodings are not the same entry, and converting between them strips
  // the leading UTF-8 mark.
  EncodingConverter twoObjects(New<Encoding>(), New<Encoding>());
  EXPECT_EQ(Convert(twoObjects, marked)->Data, "x");

  // An empty text converts to an empty text on every route.
  EXPECT_FALSE(Convert(fromUTF16, "")->HasError());
  EncodingConverter viaRoman(Entry(6), Entry(0));
  EXPECT_FALSE(Convert(viaRoman, "")->HasError());
}

TEST(EncodingConverter, PrependsTheTargetsMark) {
  UseDefaultEncodings();
  struct Case {
    Integer target;
    const char* hex;
  } cases[] = {{1, "FEFF0041"}, {4, "FFFE000041000000"}, {0, "EFBBBF41"}, {6, "41"}};
  // Entry 1 puts FE FF before 00 41, entry 4 a four-byte little-endian mark before a four-byte A,
  // and Mac Roman (6) has no mark, so only 41.
  for (const Case& c : cases) {
    EncodingConverter conv(EncodingCatalog::UTF8(), Entry(c.target));
    conv.PostProcessType = 1;
    EXPECT_EQ(Convert(conv, "A")->Data, Bytes(c.hex)) << c.target;
  }
}

TEST(EncodingConverter, LineEndsGoThroughUTF8) {
  UseDefaultEncodings();
  // Entry 1 is read big-endian and entry 2 written little-endian; with type 2 (LF) the CR LF pair,
  // the lone CR and the LF each become one LF.
  EncodingConverter conv(Entry(1), Entry(2));
  conv.LineProcessType = 2;
  EXPECT_EQ(Convert(conv, Bytes("0061 000D 000A 0062 000D 0063 000A"))->Data,
            Bytes("6100 0A00 6200 0A00 6300 0A00"));
  EncodingConverter crlf(Entry(0), Entry(6));
  // Type 3 (CR LF) turns both the lone CR and the lone LF into CR LF.
  crlf.LineProcessType = 3;
  EXPECT_EQ(Convert(crlf, "a\rb\nc")->Data, "a\r\nb\r\nc");
}

TEST(EncodingConverter, PreProcessing) {
  UseDefaultEncodings();
  EncodingConverter base64(Entry(6), Entry(0));
  // Type 2 undoes base64 first; the bytes it yields are then read as Mac Roman.
  base64.PreProcessType = 2;
  EXPECT_EQ(Convert(base64, "Y2Fmjg==")->Data, "caf\xC3\xA9");
  EncodingConverter qp(Entry(11), Entry(0));
  // Type 1 reads quoted-printable: =E9 becomes byte E9, é in Latin-1 (entry 11), and = before CR
  // LF is a soft break that disappears.
  qp.PreProcessType = 1;
  EXPECT_EQ(Convert(qp, "caf=E9=\r\n!")->Data, "caf\xC3\xA9!");
}

TEST(EncodingConverter, FailuresAreReportedWithTheirPlace) {
  UseDefaultEncodings();
  // The charset name names no known converter, so decoding to UTF-8 fails.
  Ref<Encoding> none =
      New<Encoding>(New<TextEncoding>(0x7777, 0, 0, "x-none", "NO-SUCH-CHARSET"), "None");
  EncodingConverter noConverter(none, Entry(0));
  Ref<ConversionResult> r = Convert(noConverter, "abc");
  EXPECT_EQ(r->ErrMsg, "Conversion to UTF-8 failed");
  EXPECT_EQ(r->Data, "");
  // Data is emptied, yet CatalogEncoding still names the target entry.
  EXPECT_EQ(r->CatalogEncoding, Entry(0));

  // A character the target cannot hold is never dropped or replaced silently.
  EncodingConverter toLatin1(Entry(0), Entry(11));
  r = Convert(toLatin1, "price: 5 \xE2\x82\xAC");
  EXPECT_TRUE(r->HasError());
  EXPECT_EQ(r->ErrMsg, "Conversion from UTF-8 failed");
  // ErrPos counts from 1: the euro sign's first byte follows nine ASCII bytes, so 10; below, FF
  // follows two bytes, so 3.
  EXPECT_EQ(r->ErrChar, 0x20AC);
  EXPECT_EQ(r->ErrPos, 10);
  EXPECT_EQ(r->Data, "");

  // With a mark to prepend, a failed result holds just the mark.
  EncodingConverter toUTF16(Entry(0), Entry(1));
  toUTF16.PostProcessType = 1;
  toUTF16.LineProcessType = 2;
  r = Convert(toUTF16, "ok\xFF");
  EXPECT_EQ(r->ErrMsg, "Conversion from UTF-8 failed");
  EXPECT_EQ(r->ErrPos, 3);
  EXPECT_EQ(r->Data, Bytes("FEFF"));

  // A clone of the failed result carries neither the error nor SourceData.
  Ref<ConversionResult> clone = r->Clone();
  EXPECT_FALSE(clone->HasError());
  EXPECT_FALSE(clone->SourceData);
}

TEST(EncodingConverter, CanConvert) {
  UseDefaultEncodings();
  EXPECT_FALSE(EncodingConverter(Entry(0), nullptr).CanConvert());
  EXPECT_TRUE(EncodingConverter(Entry(0), Entry(20)).CanConvert());
}

TEST(EncodingConverter, NamesRoundTrip) {
  UseDefaultEncodings();
  EncodingConverter conv(Entry(6), Entry(1));
  conv.PreProcessType = 2;
  conv.LineProcessType = 3;
  conv.PostProcessType = 1;
  const String name = "Base 64, Mac Roman (MACINTOSH) to UTF-16, CR LF (Windows), Prepend UTF BOM";
  EXPECT_EQ(conv.Name(), name);

  EncodingConverter read(nullptr, nullptr);
  read.SetName(name);
  EXPECT_EQ(read.pFrom, Entry(6));
  EXPECT_EQ(read.pTo, Entry(1));
  EXPECT_EQ(read.PreProcessType, 2);
  EXPECT_EQ(read.LineProcessType, 3);
  EXPECT_EQ(read.PostProcessType, 1);

  // SetName resets every part the text does not name, so nothing from the previous name survives;
  // matching ignores case.
  read.SetName("mac roman (macintosh) to Nowhere, then lf (unix)");
  EXPECT_EQ(read.pFrom, Entry(6));
  EXPECT_EQ(read.pTo, Entry(0));  // an unknown name takes the UTF-8 entry
  EXPECT_EQ(read.PreProcessType, 0);
  EXPECT_EQ(read.LineProcessType, 2);
  EXPECT_EQ(read.PostProcessType, 0);

  read.SetName("No encoding conversion, XML Entities");
  EXPECT_EQ(read.pFrom, Entry(0));
  EXPECT_EQ(read.pTo, Entry(0));
  EXPECT_EQ(read.PostProcessType, 4);
  EXPECT_EQ(read.Name(), "No encoding conversion, XML Entities");

  // host records runtime messages while it lives; the empty name and the name with only a
  // pre-processing part give one message each, in order.
  RecordingHost host;
  read.SetName("");
  read.SetName("Base 64");
  EXPECT_EQ(host.messages, (std::vector<String>{"Bad s to .SetName", "Bad s(2) to .SetName"}));
}

TEST(ConversionResult, MarksAndEncodings) {
  UseDefaultEncodings();
  Ref<ConversionResult> r = New<ConversionResult>();
  // Mac Roman's catalog entry is 6, and byte 8E is é there.
  r->SetDataAndEncoding("caf\x8E", Encodings::MacRoman());
  EXPECT_EQ(r->CatalogEncoding, Entry(6));
  EXPECT_EQ(r->ToUTF8()->Data, "caf\xC3\xA9");
  r->SetDataAndEncoding("x", Encodings::ASCII());
  EXPECT_FALSE(r->CatalogEncoding);
  r->CatalogEncoding = Entry(2);
  r->ForceEncoding();
  // ForceEncoding takes DataEnc from the catalog entry; finding none, it leaves the earlier ASCII
  // in place.
  EXPECT_EQ(r->DataEnc, Encodings::ASCII());  // UTF-16-LE has no platform encoding without allowLE
  r->CatalogEncoding = Entry(11);
  r->ForceEncoding();
  EXPECT_EQ(r->DataEnc, Encodings::ISOLatin1());
  EXPECT_FALSE(r->File());
}

}  // namespace
