/*
 * Scans the text against a three-key table of line endings, each key valued by a one-byte code. It
 * answers the first ending's code when a second ending is missing or equal to it.
 */
#include "text/LineTypeDetector.h"

#include "text/EncodingServices.h"

LineTypeDetector::LineTypeDetector() {
  Ref<ByteKeyTable> dict = New<ByteKeyTable>();
  dict->ValueTez(Tessel::ChrB(13), Tessel::ChrB(0));
  dict->ValueTez(Tessel::ChrB(10), Tessel::ChrB(1));
  dict->ValueStr("\r\n", Tessel::ChrB(2));
  SetDictionary(dict);
}

Integer LineTypeDetector::Detect(const Tessel& text) {
  SetData(text);
  Integer r = DetectSub();
  // Clears the data so the scanner keeps no reference to the text between calls.
  SetData(Tessel());
  return r;
}

Integer LineTypeDetector::DetectSub() {
  Tessel first = Tessel::FromObject(MoveNext());
  if (first.IsNil()) return EncodingServices::PrefSaveLines();
  Tessel second = Tessel::FromObject(MoveNext());
  if (second.IsNil() || second.Equals(first)) return first.ByteValue(1);
  return -1;
}
