// The diagnostic reports of UTFGuesser: Verify explains in the errors window
// whether the bytes fit a Unicode form and, for XML, whether the byte-order mark,
// the layout and the declared encoding agree.
#include "platform/runtime/Types.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingSupport.h"
#include "text/UTFGuesser.h"
#include "xml/BusyCursorOff.h"

namespace {

String Quoted(const String& fileName) { return "'" + fileName + "'"; }

}  // namespace

// Verify answers the 1-based position of the first bad byte in e's current form, 0 when every byte
// fits; BestPos and BestName keep the failing form that got furthest, and that is the form the
// reports name.
Boolean UTFGuesser::Test() {
  Integer v = e.Verify();
  if (v > BestPos) {
    BestPos = v;
    BestName = EncodingCatalog::EncodingName(e);
  }
  return v == 0;
}

// Form and byte order must be set before Test verifies; on success e stays in that form, which
// EncodingName(e) then reports.
Boolean UTFGuesser::ges(Integer utf, Boolean bigEndian) {
  e.SetUTF(utf);
  e.SetBigEndian(bigEndian);
  return Test();
}

void UTFGuesser::Verify(const String& fileName) {
  using EncodingServices::LogErrWin;
  e.SetUTF(0);
  Integer mark = e.EncodingReadBOM();
  // EncodingReadBOM sets e's form when a mark is present and answers a count; Mid(mark + 1) keeps
  // the bytes after it with 1-based positions, so a three-byte mark starts the text at byte 4.
  e = e.Mid(mark + 1);
  Integer z = FindZeroPos();
  if (e.UTF() > 0) {
    if (!Test())
      LogErrWin("The file " + Quoted(fileName) + " is supposed to be in " + BestName +
                " (because of a Unicode BOM in this file), but there is a bad data at byte position: " +
                std::to_string(BestPos));
    else if (XML)
      XMLTest(fileName);
  } else if (XML) {
    XMLTest(fileName);
  } else if (!(z == 0 && ges(8, true))) {
    // Reached only when UTF-8 was not accepted; the chain stops at the first form that verifies,
    // and with z == 0 none is tried.
    bool found = z != 0 && (ges(16, true) || ges(16, false) || ges(32, true) || ges(32, false));
    if (found) {
      LogErrWin("The file " + Quoted(fileName) + " is acceptable if it is encoded in " +
                EncodingCatalog::EncodingName(e) + ".");
    } else {
      String report =
          "The file " + Quoted(fileName) +
          " appears to be in no acceptable Unicode encoding. It is possible that the file is in " + BestName +
          ", but there is bad data at byte position: " + std::to_string(BestPos);
      // substr(0, 6) of a shorter name yields the whole name without throwing.
      if (EncodingSupport::EqualsIgnoringCase(BestName.substr(0, 6), "UTF-32"))
        report += ". However, it is unlikely to be in that encoding, more likely it is not Unicode at all.";
      LogErrWin(report);
    }
  }
  // e is left empty after any report.
  e = Tessel();
}

void UTFGuesser::XMLTest(const String& fileName) {
  using EncodingServices::LogErrWin;
  BusyCursorOff quiet;
  // Taken before EncodingXMLGuess changes e's form; an empty name is treated below as no mark.
  String markName = EncodingCatalog::EncodingName(e);
  e.EncodingXMLGuess();
  String layoutName = EncodingCatalog::EncodingName(e);
  if (layoutName.empty()) {
    LogErrWin("The file " + Quoted(fileName) +
              " cannot be a valid Unicode XML file, because it has high bytes near the start.");
    return;
  }
  if (!markName.empty() && !EncodingSupport::EqualsIgnoringCase(markName, layoutName)) {
    LogErrWin("The XML file " + Quoted(fileName) + " has a BOM saying it is " + Quoted(markName) +
              " but its content suggests that it is " + Quoted(layoutName) + ".");
    return;
  }
  // Converted to UTF-8 so that the '<?xml ' test and the declaration parse read the same bytes for
  // every Unicode form.
  Tessel head = e.Left(200).ConvertToUTF8();
  if (head.MidEquals(1, kToEnd, "<?xml ")) {
    Integer close = head.InByte(1, kToEnd, '>');
    // With no '>', the empty Tessel fails Exists and the file is reported as not XML.
    Tessel line = close > 0 ? head.Left(close) : Tessel::New();
    if (Exists(line)) {
      Boolean isUTF = false;
      String name = XMLExtractEncodingDecl(line, isUTF);
      if (name.empty()) return;
      if (isUTF) {
        if (!EncodingSupport::EqualsIgnoringCase(name, layoutName))
          LogErrWin("The XML file " + Quoted(fileName) + " has an encoding declared in it's <?xml?> tag of " +
                    Quoted(name) + ", which doesn't match the file's true encoding of " + Quoted(layoutName) +
                    ".");
        else if (!Test())
          LogErrWin("The XML file " + Quoted(fileName) + " is supposed to be in " + Quoted(BestName) +
                    " but it contains a bad byte at: " + std::to_string(BestPos));
      } else if (e.UTF() == 8 && e.Verify() == 0 && !e.IsASCII()) {
        LogErrWin(
            "The XML file " + Quoted(fileName) +
            " could pass as valid UTF-8. But the file could also be what it is declared as. Which is: " +
            name);
      } else {
        LogErrWin("The XML file " + Quoted(fileName) + " is not Unicode. It is: " + name);
      }
      return;
    }
  }
  LogErrWin("The file " + Quoted(fileName) + " appears to not be an XML file.");
}
