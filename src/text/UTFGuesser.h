// UTFGuesser: decides in which encoding a run of raw bytes is written, from a
// byte-order mark, the way zero bytes fall on the bytes of pairs, a test for
// plain ASCII, the layout of an XML text and the encoding the declaration at its
// very start names (a Unicode form only by the layout); a Unicode result is verified. Verify writes a diagnostic report on the bytes
// to the errors window instead.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "text/Encoding.h"

class UTFGuesser : public RefObject {
 public:
  UTFGuesser(const Tessel& data, Boolean xml, Boolean isWhole);

  // The guesser's own copy of the data; the guess writes its result into the copy's
  // declared form and drops a leading byte-order mark from it.
  Tessel e;
  // For the reports: the highest bad-data position a failed test met, and the form that failed there.
  Integer BestPos = 0;
  String BestName;
  // The data is XML text.
  Boolean XML = false;
  // The data is a whole text, not a sample cut at an arbitrary byte.
  Boolean IsWhole = false;
  // The answer, once known.
  Ref<Encoding> Result;

  // Examines the data and writes at most one report (EncodingServices::LogErrWin); the
  // guesser holds no data afterwards.
  void Verify(const String& fileName);
  // Runs the guess and the verification; answers how the guess was found:
  // "The BOM says this is: <name>", "The text is ASCII.", "The text looks like: <name>" or "".
  String Guess();
  // The answer: an entry of the registry, nil when the registry lacks it. Kept in Result.
  Ref<Encoding> GuessedEncoding();
  // Result := the registry's entry for that internet name; true when there is one.
  Boolean EncodingFromName(const String& name);
  // New data; clears BestPos, BestName and Result. Nil data throws NilObjectException.
  void Reset(const Tessel& data);

  // The zero pattern of e: 0 no zero byte, 1 more zeros on first bytes of pairs
  // (big-endian UTF-16), 2 more on second bytes (little-endian), 3 as many on both.
  Integer FindZeroPos() const;
  // The encoding named by the declaration at the very start of data (DeclaredEncoding::Of):
  // an "encoding=" anywhere else names none. isUTF is set, when a name is found, to whether it
  // begins with "UTF-".
  static String XMLExtractEncodingDecl(const Tessel& data, Boolean& isUTF);

 private:
  String GuessSub();
  // The ASCII step: a name declared in the data that the registry holds as a
  // non-Unicode encoding is the answer.
  void TakeDeclaredEncoding();
  Boolean Test();
  Boolean ges(Integer utf, Boolean bigEndian);
  void XMLTest(const String& fileName);
};
