/*
 * Tests the Encoding descriptor and the global EncodingCatalog. An Encoding is one of three
 * things: a Unicode form built from a width and a byte order, a platform TextEncoding wrapped with
 * a nickname, or an automatic descriptor backed by a UTFGuesser that takes over each guessed form
 * during conversion. The catalog is shared state. Tests either rebuild it with UseDefaultEncodings
 * or empty it with Clear, and restore it before the next test relies on the default list. Some
 * entries can be registered with AddLater; they are built on the first question that needs a
 * non-Unicode entry, exactly once even when several threads ask at the same time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "EncodingTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/EncodingConverter.h"
#include "text/Encoding.h"
#include "text/EncodingCatalog.h"
#include "text/UTFGuesser.h"

namespace {

using encoding_test::Bytes;
using encoding_test::UseDefaultEncodings;

// Both byte orders of UTF-8 carry the same EFBBBF mark and net name. For every Unicode form, Name
// and ShortName are the same text, and BOMLen is the byte length of the mark.
TEST(Encoding, UnicodeFormsNamesAndMarks) {
  struct Case {
    Integer utf;
    Boolean be;
    const char* name;
    const char* netName;
    const char* bom;
  } cases[] = {{8, true, "UTF-8", "UTF-8", "EFBBBF"},      {8, false, "UTF-8-LE", "UTF-8", "EFBBBF"},
               {16, true, "UTF-16", "UTF-16", "FEFF"},     {16, false, "UTF-16-LE", "UTF-16", "FFFE"},
               {32, true, "UTF-32", "UTF-32", "0000FEFF"}, {32, false, "UTF-32-LE", "UTF-32", "FFFE0000"}};
  for (const Case& c : cases) {
    Encoding e(c.utf, c.be);
    EXPECT_EQ(e.Name(), c.name);
    EXPECT_EQ(e.ShortName(), c.name);
    EXPECT_EQ(e.NetName(), c.netName);
    EXPECT_EQ(e.UTFStartName(), c.netName);
    EXPECT_EQ(e.GetBOM(), Bytes(c.bom));
    EXPECT_EQ(e.BOMLen(), static_cast<Integer>(Bytes(c.bom).size()));
    EXPECT_TRUE(e.NickName.empty());
  }
}

// Wrapping a platform Unicode encoding turns it into the matching width and byte order and drops
// the given nickname. UCS4 becomes big-endian UTF-32, and plain UTF16 counts as big-endian.
TEST(Encoding, PlatformUnicodeEncodingsBecomeUnicodeForms) {
  struct Case {
    Ref<TextEncoding> enc;
    Integer utf;
    Boolean be;
  } cases[] = {{Encodings::UTF8(), 8, true},      {Encodings::UTF16(), 16, true},
               {Encodings::UCS4(), 32, true},     {Encodings::UTF16BE(), 16, true},
               {Encodings::UTF16LE(), 16, false}, {Encodings::UTF32BE(), 32, true},
               {Encodings::UTF32LE(), 32, false}};
  for (const Case& c : cases) {
    Encoding e(c.enc, "Unicode");
    EXPECT_EQ(e.UTF, c.utf);
    EXPECT_EQ(e.BE, c.be);
    EXPECT_TRUE(e.NickName.empty());
    EXPECT_FALSE(e.IsRB());
  }
}

// A non-Unicode encoding is named by its nickname plus its internet name in parentheses. It has no
// BOM, and UTFStartName falls back to "(Unknown encoding)".
TEST(Encoding, PlatformEncodingNicknames) {
  Encoding latin1(Encodings::ISOLatin1(), "ISO Latin1");
  EXPECT_EQ(latin1.Name(), "ISO Latin1 (ISO-8859-1)");
  EXPECT_EQ(latin1.NetName(), "ISO-8859-1");
  EXPECT_EQ(latin1.UTFStartName(), "(Unknown encoding)");
  EXPECT_EQ(latin1.GetBOM(), "");
  EXPECT_TRUE(latin1.BaseEquals(TextEncodingBase::kISOLatin1));
  // A nickname equal to the internet name apart from case is used as given.
  EXPECT_EQ(Encoding(Encodings::ShiftJIS(), "shift_jis").Name(), "shift_jis");

  // RecordingHost captures beeps and messages, so the complaint about an empty nickname can be
  // counted.
  RecordingHost host;
  Encoding unnamed(New<TextEncoding>(0x7777, 0, 0, "", "ISO-8859-1"), "");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages, std::vector<String>{"BetterEncoding has an empty name!"});
}

// With false, PlatformEncoding gives nothing for UTF-16-LE; with true it maps to the generic
// UTF16. UTF-32 big-endian has no platform encoding even with true. CanConvert fails for a charset
// the converter does not know.
TEST(Encoding, PlatformEncodingTable) {
  Encoding utf16le(16, false), utf16(16, true), utf32(32, true), utf8;
  Encoding roman(Encodings::MacRoman(), "Mac Roman");
  EXPECT_EQ(utf8.PlatformEncoding(false), Encodings::UTF8());
  EXPECT_EQ(utf16.PlatformEncoding(false), Encodings::UTF16());
  EXPECT_FALSE(utf16le.PlatformEncoding(false));
  EXPECT_EQ(utf16le.PlatformEncoding(true), Encodings::UTF16());
  EXPECT_FALSE(utf32.PlatformEncoding(true));
  EXPECT_EQ(roman.PlatformEncoding(false), Encodings::MacRoman());
  EXPECT_TRUE(roman.CanConvert());
  EXPECT_FALSE(
      Encoding(New<TextEncoding>(0x7777, 0, 0, "x-none", "NO-SUCH-CHARSET"), "None").CanConvert());
}

// Equals compares forms and ignores names. Two automatic descriptors are equal whatever their data
// or UTF field, while an automatic descriptor and a fixed one are unequal in either order.
TEST(Encoding, Equality) {
  Ref<Encoding> utf8 = New<Encoding>();
  Ref<Encoding> a = New<Encoding>(Encodings::WindowsANSI(), "Windows ANSI");
  Ref<Encoding> b = New<Encoding>(Encodings::WindowsLatin1(), "Windows Latin1");
  Ref<Encoding> autoA = New<Encoding>(New<UTFGuesser>(Tessel(""), false, true));
  Ref<Encoding> autoB = New<Encoding>(New<UTFGuesser>(Tessel("x"), false, true));
  // Changing autoA's UTF field shows that automatic equality does not look at the current form.
  autoA->UTF = 16;
  EXPECT_TRUE(a->Equals(b));  // names never count
  EXPECT_TRUE(utf8->Equals(New<Encoding>(8, true)));
  EXPECT_FALSE(utf8->Equals(New<Encoding>(8, false)));
  EXPECT_FALSE(New<Encoding>(16, true)->Equals(New<Encoding>(16, false)));
  EXPECT_TRUE(autoA->Equals(autoB));
  EXPECT_FALSE(autoB->Equals(utf8));
  EXPECT_FALSE(utf8->Equals(autoB));
  EXPECT_FALSE(utf8->Equals(nullptr));
  EXPECT_EQ(autoA->Name(), "(Automatic)");
  EXPECT_EQ(autoA->NetName(), "");
}

// UTF-8 input comes back unchanged, BOM included. Other encodings are converted, and a UTF-16 BOM
// is stripped. A failure returns an empty string and fills the out-parameter failure with a
// message and a byte position.
TEST(Encoding, ConvertToUTF8) {
  UseDefaultEncodings();
  Ref<ConversionResult> failure;
  String marked = Bytes("EFBBBF") + "caf\xC3\xA9";
  EXPECT_EQ(New<Encoding>()->ConvertToUTF8(marked, failure), marked);  // UTF-8 is taken as it is
  EXPECT_FALSE(failure);
  EXPECT_EQ(EncodingCatalog::Get(Encodings::MacRoman())->ConvertToUTF8("caf\x8E", failure),
            "caf\xC3\xA9");
  EXPECT_EQ(New<Encoding>(16, false)->ConvertToUTF8(Bytes("FFFE 4100 E900"), failure), "A\xC3\xA9");

  // A failed conversion is never handed back as an empty text without an error.
  EXPECT_EQ(EncodingCatalog::Get(Encodings::WindowsLatin1())->ConvertToUTF8("ok\x81", failure), "");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->ErrMsg, "Conversion to UTF-8 failed");
  EXPECT_EQ(failure->ErrPos, 3);
  // Bad UTF-16 big-endian data is likewise reported at position 3.
  EXPECT_EQ(New<Encoding>(16, true)->ConvertToUTF8(Bytes("0041 DC00"), failure), "");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->ErrPos, 3);
}

// Each conversion guesses again and copies the guess into the descriptor: UTF-16 big-endian, then
// ISO Latin 1, then UTF-8. UTF-8 is taken as it is, so no later guess happens. The name stays
// "(Automatic)" throughout.
TEST(Encoding, AutomaticDescriptorTakesTheGuessedFormOver) {
  UseDefaultEncodings();
  Ref<Encoding> automatic = New<Encoding>(New<UTFGuesser>(Tessel(""), false, true));
  Ref<ConversionResult> failure;
  EXPECT_EQ(automatic->ConvertToUTF8(Bytes("0041 00E9"), failure), "A\xC3\xA9");
  EXPECT_EQ(automatic->UTF, 16);
  EXPECT_TRUE(automatic->BE);
  EXPECT_EQ(automatic->ConvertToUTF8("caf\xE9", failure), "caf\xC3\xA9");  // guessed ISO Latin-1
  EXPECT_TRUE(automatic->BaseEquals(TextEncodingBase::kISOLatin1));
  EXPECT_EQ(automatic->ConvertToUTF8("abc", failure), "abc");
  EXPECT_EQ(automatic->UTF, 8);
  // Once UTF-8, later texts come back as they are, without a new guess.
  EXPECT_EQ(automatic->ConvertToUTF8(Bytes("0041"), failure), Bytes("0041"));
  EXPECT_EQ(automatic->Name(), "(Automatic)");
}

// Count returns the highest index, not the number of entries. Count() == 20 means 21 entries at
// indices 0 to 20, and the null entries are menu separators.
TEST(EncodingCatalog, DefaultList) {
  UseDefaultEncodings();
  const char* names[] = {"UTF-8",
                         "UTF-16",
                         "UTF-16-LE",
                         "UTF-32",
                         "UTF-32-LE",
                         nullptr,
                         "Mac Roman (MACINTOSH)",
                         "DOS Latin1 (IBM850)",
                         "Japanese (X-MAC-JAPANESE)",
                         "Chinese Traditional (X-MAC-CHINESETRAD)",
                         nullptr,
                         "ISO Latin1 (ISO-8859-1)",
                         "Windows ANSI (WINDOWS-1252)",
                         "Windows Latin1 (WINDOWS-1252)",
                         nullptr,
                         "KOI8_R (KOI8-R)",
                         "GB 2312 80 (GB2312)",
                         "GBK 95 (GBK)",
                         "ISO 2022 JP (ISO-2022-JP)",
                         "EUC JP (EUC-JP)",
                         "ShiftJIS (SHIFT_JIS)"};
  ASSERT_EQ(EncodingCatalog::Count(), 20);
  // The loop runs to 20 inclusive to cover the last entry, ShiftJIS.
  for (Integer i = 0; i <= 20; ++i) {
    Ref<Encoding> e = EncodingCatalog::Item(i);
    EXPECT_EQ(e ? e->Name() : String("(separator)"), names[i] ? names[i] : "(separator)") << i;
  }
  EXPECT_THROW(EncodingCatalog::Item(21), OutOfBoundsException);
}

// Name lookups ignore case. By net name, the later of two entries sharing a net name wins, so
// UTF-16 gives the little-endian entry 2 and UTF-32 gives entry 4. A spelling that differs from
// the net name, such as one without the hyphen, finds nothing.
TEST(EncodingCatalog, LookUps) {
  UseDefaultEncodings();
  using namespace EncodingCatalog;
  EXPECT_EQ(Get("utf-16-le"), Item(2));
  EXPECT_EQ(IndexOf("mac roman (macintosh)"), 6);
  EXPECT_EQ(GetNetName("UTF-16"), Item(2));  // the later of the two UTF-16 forms takes the key
  EXPECT_EQ(GetNetName("UTF-32"), Item(4));
  EXPECT_EQ(GetNetName("utf-8"), Item(0));
  EXPECT_EQ(GetNetName("iso-8859-1"), Item(11));
  EXPECT_EQ(GetNetName("Shift_JIS"), Item(20));
  EXPECT_FALSE(GetNetName(""));
  EXPECT_FALSE(GetNetName("ISO8859-1"));
  EXPECT_EQ(Get(Encodings::UTF16BE()), Item(1));
  EXPECT_EQ(Get(Encodings::UCS4()), Item(3));
  // Windows ANSI and Windows Latin1 both wrap WINDOWS-1252, and IndexOf returns the later one, 13.
  EXPECT_EQ(IndexOf(Encodings::WindowsANSI()), 13);  // the later entry of the same encoding
  EXPECT_EQ(IndexOf(Ref<TextEncoding>()), -1);
  EXPECT_EQ(Get(32, false), Item(4));
  EXPECT_EQ(UTF8(), Item(0));
  // UTF8 returns the same entry on every call.
  EXPECT_EQ(UTF8(), UTF8());
}

// ReadBOM returns the catalog entry whose mark starts the data, or null when there is none. It
// does not change the form the data was declared in.
TEST(EncodingCatalog, ByteOrderMarks) {
  UseDefaultEncodings();
  using namespace EncodingCatalog;
  struct Case {
    const char* hex;
    Integer index;  // -1: no mark
  } cases[] = {{"EFBBBF41", 0}, {"FEFF0041", 1},  {"FFFE4100", 2}, {"0000FEFF", 3},
               {"FFFE0000", 4}, {"3C3F786D", -1}, {"", -1}};
  for (const Case& c : cases) {
    Tessel data(Bytes(c.hex));
    data.SetUTF(8);
    Ref<Encoding> found = ReadBOM(data);
    EXPECT_EQ(found, c.index < 0 ? Ref<Encoding>() : Item(c.index)) << c.hex;
    EXPECT_EQ(data.UTF(), 8);  // the data keeps its declared form
  }
  // Data without a BOM has no encoding name and no encoding.
  Tessel plain("x");
  EXPECT_EQ(EncodingName(plain), "");
  EXPECT_FALSE(EncodingOf(plain));
}

// The platform encodings put off: the Unicode questions never admit them; the first other
// question does, once, and the list then is the default one, in its order.
TEST(EncodingCatalog, EntriesPutOffAreAddedAtTheFirstQuestionThatNeedsThem) {
  using namespace EncodingCatalog;
  // Only the five Unicode forms are present; the other entries wait in the AddLater callback.
  Clear();
  EncodingServices::BuildUnicodeEncodings();
  int built = 0;
  AddLater([&built] {
    ++built;
    EncodingServices::BuildOtherEncodings();
  });
  Tessel marked(Bytes("FFFE4100"));
  // Questions about Unicode forms are answered from the entries already present and do not run the
  // callback.
  EXPECT_TRUE(UTF8() && GetNetName("UTF-8") == UTF8() && GetNetName("utf-16") && Get(32, false) &&
              ReadBOM(marked));
  EXPECT_EQ(built, 0);
  // Shift_JIS is not a Unicode net name, so this lookup runs the callback, and the list reaches 21
  // entries.
  EXPECT_TRUE(GetNetName("Shift_JIS"));  // not a Unicode form's name
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Count(), 20);
  EXPECT_EQ(Item(6)->Name(), "Mac Roman (MACINTOSH)");
  // Later questions find the list full and do not run the callback again.
  EXPECT_EQ(built, 1);

  // Every other question, asked first, admits them too; Clear drops them unbuilt.
  const std::function<bool()> questions[] = {
      [] { return Count() == 20; },
      [] { return Item(20) && Item(20)->Name() == "ShiftJIS (SHIFT_JIS)"; },
      [] { return IndexOf("mac roman (macintosh)") == 6; },
      [] { return static_cast<bool>(Get(Encodings::MacRoman())); },
      [] { return GetNetName("iso-8859-1") == Item(11); }};
  // Each question is asked first on a freshly cleared catalog and must itself trigger the pending
  // build to answer correctly.
  for (const auto& question : questions) {
    Clear();
    EncodingServices::BuildUnicodeEncodings();
    AddLater(EncodingServices::BuildOtherEncodings);
    EXPECT_TRUE(question());
  }
  Clear();
  EncodingServices::BuildUnicodeEncodings();
  AddLater([&built] { ++built; });
  // Clear drops the pending callback without running it, so built stays 1 and Count returns -1 for
  // the empty list.
  Clear();
  EXPECT_EQ(Count(), -1);
  EXPECT_EQ(built, 1);
}

TEST(EncodingCatalog, ThreadsAskingAtOnceFillItOnceAndGetTheSameEntries) {
  // Validation jobs read documents on their own threads: their first questions fill the UTF-8
  // entry kept and the entries put off while the others ask.
  using namespace EncodingCatalog;
  Clear();
  EncodingServices::BuildUnicodeEncodings();
  std::atomic<int> built{0};
  AddLater([&built] {
    ++built;
    EncodingServices::BuildOtherEncodings();
  });
  std::atomic<bool> go{false};
  Ref<Encoding> utf8[4], latin1[4];
  std::vector<std::thread> askers;
  // Four threads spin on go so that their first questions arrive as close together as possible.
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      utf8[i] = UTF8();
      latin1[i] = GetNetName("iso-8859-1");
    });
  go.store(true);
  for (std::thread& t : askers) t.join();
  // The pending build ran once, and every thread got the same entries as a later single-threaded
  // lookup.
  EXPECT_EQ(built.load(), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(utf8[i], UTF8());
    EXPECT_TRUE(latin1[i] && latin1[i] == GetNetName("iso-8859-1"));
  }
  // Restores the default list that later tests rely on.
  UseDefaultEncodings();
}

// On an empty catalog every index lookup gives -1 and every Get gives null.
TEST(EncodingCatalog, EmptyListAndAdmission) {
  EncodingCatalog::Clear();
  using namespace EncodingCatalog;
  EXPECT_EQ(Count(), -1);
  EXPECT_EQ(IndexOf(Encodings::MacRoman()), -1);
  EXPECT_EQ(IndexOf("UTF-8"), -1);
  EXPECT_FALSE(Get("UTF-8") || Get(Encodings::MacRoman()) || Get(8, true) || UTF8());

  // None of these three additions is kept, so Count stays -1. An encoding without a converter, a
  // nil encoding and the named code are all rejected.
  Add(New<TextEncoding>(0x7777, 0, 0, "x-none", "NO-SUCH-CHARSET"), "None");  // no converter: dropped
  Add(Ref<TextEncoding>(), "Nil");
  Add("Nothing", 0x7778);
  EXPECT_EQ(Count(), -1);
  // Adding the UTF-8 form makes it entry 0 and the UTF-8 entry.
  Add(8, true);
  EXPECT_EQ(UTF8(), Item(0));
  // Leaves the catalog empty; UseDefaultEncodings rebuilds it because Count is not 20.
  EncodingCatalog::Clear();
}

}  // namespace
