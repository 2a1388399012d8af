// The conversion pipeline: EncodingConverter converts a text between two encoding
// descriptors, with optional stages around the change of encoding (transfer
// decoding before, one kind of line end, a byte-order mark after). Every route
// but a plain change between two Unicode forms passes through UTF-8. The text
// travels in a ConversionResult, which also carries the outcome.
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/TextEncoding.h"
#include "platform/runtime/Types.h"
#include "text/Encoding.h"

class ConversionResult : public RefObject {
 public:
  // The text; each stage replaces it; empty after a failure (but for a byte-order mark
  // that post-processing still puts in front).
  String Data;
  // The failure message; empty while the conversion has not failed.
  String ErrMsg;
  // The encoding Data is in; Convert sets it to the target.
  Ref<Encoding> CatalogEncoding;
  // Where the text came from (a FileRef for a file's text).
  Ref<RefObject> SourceData;
  // After a failure: the 1-based byte position, in the text the failing stage was given,
  // of the character that failed (0 when unknown), and that character's code point when
  // the target cannot hold it (-1 when the source bytes themselves were bad).
  Integer ErrPos = 0;
  Integer ErrChar = -1;
  // The platform encoding Data is marked with (strings carry no tag of their own
  // here); nil when unmarked.
  Ref<TextEncoding> DataEnc;

  // ErrMsg := message, Data := empty.
  void SetErr(const String& message);
  // A converted copy: from CatalogEncoding to UTF-8; this result is left unchanged.
  Ref<ConversionResult> ToUTF8() const;
  // A new result with the same Data, mark and CatalogEncoding, and no error.
  Ref<ConversionResult> Clone() const;
  // Data := text, marked with mark; CatalogEncoding := the registry's entry for mark (nil when none).
  void SetDataAndEncoding(const String& text, const Ref<TextEncoding>& mark);
  Boolean HasError() const { return !ErrMsg.empty(); }
  // SourceData when it is a file, else nil.
  Ref<FileRef> File() const;
  // Marks Data as being in the platform encoding of CatalogEncoding, when it has one.
  void ForceEncoding();
};

class EncodingConverter : public RefObject {
 public:
  EncodingConverter(const Ref<Encoding>& from, const Ref<Encoding>& to);

  Ref<Encoding> pFrom;
  Ref<Encoding> pTo;
  // 0 none, 1 "Quoted Printable", 2 "Base 64", 3 "Default Bytes".
  Integer PreProcessType = 0;
  // 0 none, 1 "Prepend UTF BOM", 2 "NFD (Decompose)", 3 "NFC (Compose)", 4 "XML Entities";
  // only 1 has an effect, the others only send the text through UTF-8.
  Integer PostProcessType = 0;
  // 0 none, 1 "CR (Mac)", 2 "LF (Unix)", 3 "CR LF (Windows)".
  Integer LineProcessType = 0;

  // Converts result's Data in place, records a failure in it, and sets its CatalogEncoding to pTo.
  void Convert(const Ref<ConversionResult>& result);
  // "Base 64, Mac Roman to UTF-8, LF (Unix), Prepend UTF BOM" and the like.
  String Name() const;
  static String LineProcessName(Integer kind);
  static String PostProcessName(Integer kind);
  static String PreProcessName(Integer kind);
  // Both ends are set and can be converted.
  Boolean CanConvert() const;
  // Reads a name as Name writes it (", then " also separates the parts).
  void SetName(const String& name);
  // The stages of a script-defined encoding.
  void CustomToUTF8(const Ref<ConversionResult>& result, const Ref<Encoding>& enc);
  void UTF8ToCustom(const Ref<ConversionResult>& result, const Ref<Encoding>& enc);

 private:
  // Each stage answers false when it failed; it has then recorded the failure in result.
  bool TEConv(const Ref<ConversionResult>& result, const Ref<TextEncoding>& fromEnc,
              const Ref<TextEncoding>& toEnc);
  bool UTFConv(const Ref<ConversionResult>& result, const Ref<Encoding>& from,
               const Ref<Encoding>& to);
  void PreProcess(const Ref<ConversionResult>& result);
  String LineProcessAppend() const;
  String PostProcessAppend() const;
  void PostProcess(const Ref<ConversionResult>& result);
  void LineProcess(const Ref<ConversionResult>& result);
  String PreProcessPrepend() const;
  void ConvertSub(const Ref<ConversionResult>& result);
  String MidNamePart() const;
};
