/*
 * Checks the reports UTFGuesser::Verify produces for plain and XML data, as full expected
 * sentences. Report clears the collected errors-window text, runs Verify on a fresh guesser under
 * the file name x.xml and returns what was collected. An empty expected string means Verify wrote
 * nothing. Two further tests show that Verify can be called only once per guesser, and that
 * messages go to an installed hook or are otherwise joined in the collected text.
 */
#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "text/EncodingServices.h"
#include "text/UTFGuesser.h"

namespace {

using encoding_test::Bytes;
using encoding_test::UseDefaultEncodings;

// The report Verify writes for data (file x.xml); empty when it writes none.
String Report(const String& data, Boolean xml) {
  // Clearing first keeps text left by an earlier test out of this report.
  EncodingServices::ClearCollectedErrWinText();
  UTFGuesser(Tessel(data), xml, true).Verify("x.xml");
  String text = EncodingServices::CollectedErrWinText();
  // Clearing afterwards leaves the shared collector empty for whatever runs next.
  EncodingServices::ClearCollectedErrWinText();
  return text;
}

// Data with a BOM and valid bytes, or plain ASCII, gives no report. Bad data after a BOM, or data
// that no Unicode form accepts, names the byte position. Data valid only in a non-UTF-8 form names
// that form as acceptable.
TEST(EncodingReports, PlainData) {
  UseDefaultEncodings();
  struct Case {
    String data;
    const char* report;
  } cases[] = {
      {Bytes("EFBBBF") + "caf\xC3\xA9", ""},
      {"caf\xC3\xA9", ""},
      {"plain", ""},
      {Bytes("FEFF 0041 DC00"),
       "The file 'x.xml' is supposed to be in UTF-16 (because of a Unicode BOM in this file), but there is a "
       "bad "
       "data at byte position: 3"},
      {Bytes("41E942"),
       "The file 'x.xml' appears to be in no acceptable Unicode encoding. It is possible that the file is in "
       "UTF-8, "
       "but there is bad data at byte position: 2"},
      {Bytes("0041 0042"), "The file 'x.xml' is acceptable if it is encoded in UTF-16."},
      {Bytes("4100 D841"), "The file 'x.xml' is acceptable if it is encoded in UTF-16-LE."},
      {Bytes("0001DCD8 00110000"),
       "The file 'x.xml' appears to be in no acceptable Unicode encoding. It is possible that the file is in "
       "UTF-32, but there is bad data at byte position: 5. However, it is unlikely to be in that encoding, "
       "more "
       "likely it is not Unicode at all."},
  };
  // Streaming the expected report into the failure message shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(Report(c.data, false), c.report) << c.report;
}

// Without a complete <?xml?> declaration the data is reported as not XML, even when the rest is
// well formed. A declared encoding, a clash between the declaration and valid UTF-8 bytes, bad
// bytes and BOM mismatches each get their own sentence.
TEST(EncodingReports, XMLData) {
  UseDefaultEncodings();
  // A little-endian BOM followed by a declaration. The expected report says the declaration names
  // UTF-16, which differs from the form the BOM gives.
  const String utf16le = Bytes("FFFE") + Bytes(
                                             "3C003F0078006D006C00200065006E0063006F00640069006E0067003D00220"
                                             "05500540046002D0031003600220020003F003E00");
  struct Case {
    String data;
    const char* report;
  } cases[] = {
      {"<a/>", "The file 'x.xml' appears to not be an XML file."},
      {"<?xml version='1.0'", "The file 'x.xml' appears to not be an XML file."},
      {"<?xml version='1.0'?><a/>", ""},
      {"<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>", ""},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
       "The XML file 'x.xml' is not Unicode. It is: ISO-8859-1"},
      {"<?xml version='1.0' encoding='utf-8'?><a/>", "The XML file 'x.xml' is not Unicode. It is: utf-8"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>",
       "The XML file 'x.xml' could pass as valid UTF-8. But the file could also be what it is declared as. "
       "Which "
       "is: ISO-8859-1"},
      {"<?xml version='1.0' encoding='UTF-8'?><a>\xE9</a>",
       "The XML file 'x.xml' is supposed to be in 'UTF-8' but it contains a bad byte at: 42"},
      {Bytes("FFFE") + "<?xml?>!",
       "The XML file 'x.xml' has a BOM saying it is 'UTF-16-LE' but its content suggests that it is "
       "'UTF-8'."},
      {utf16le,
       "The XML file 'x.xml' has an encoding declared in it's <?xml?> tag of 'UTF-16', which doesn't match "
       "the "
       "file's true encoding of 'UTF-16-LE'."},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.data, true), c.report) << c.report;
}

// Verify gives up the guesser's data, so any later Verify or Guess on the same object throws
// NilObjectException. A guesser is good for one check only.
TEST(EncodingReports, VerifyLetsGoOfTheData) {
  UTFGuesser g(Tessel("abc"), false, true);
  g.Verify("x.xml");
  EXPECT_THROW(g.Verify("x.xml"), NilObjectException);
  EXPECT_THROW(g.Guess(), NilObjectException);
}

// With a hook installed, each report reaches the lambda as one message.
TEST(EncodingReports, GoToTheErrorsWindowHook) {
  std::vector<String> shown;
  EncodingServices::SetLogErrWinHook([&](const String& message) { shown.push_back(message); });
  UTFGuesser(Tessel("<a/>"), true, true).Verify("y.xml");
  // The lambda holds a reference to the local vector, so the hook is removed before the vector
  // goes out of scope.
  EncodingServices::SetLogErrWinHook(nullptr);
  EXPECT_EQ(shown, std::vector<String>{"The file 'y.xml' appears to not be an XML file."});

  EncodingServices::ClearCollectedErrWinText();
  EncodingServices::LogErrWin("one");
  EncodingServices::LogErrWin("two");
  // Without a hook, messages are collected and joined by two carriage returns: "one" and "two"
  // become "one\r\rtwo".
  EXPECT_EQ(EncodingServices::CollectedErrWinText(), "one\r\rtwo");
  EncodingServices::ClearCollectedErrWinText();
}

}  // namespace
