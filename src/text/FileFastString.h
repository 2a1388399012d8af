// FileFastString: the append buffer through which documents are saved. Appends fill the
// buffer; each full buffer is converted from UTF-8 to the output encoding and written to
// a temporary sibling of the target (SafeFileWriter). Close (or dropping the last
// reference) puts the new file in place of the target in one atomic step, or, when
// anything failed (a write, the sync, the rename, a character the output encoding cannot
// hold), leaves the target exactly as it was, removes the sibling, tells the user and
// answers false.
#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/SafeFileWriter.h"
#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/ByteSet.h"

class FileFastString : public FastString {
 public:
  // The buffer size of an open writer.
  static constexpr Integer kBufferSize = 65536;

  explicit FileFastString(Integer size = 0) : FastString(size) {}
  // Closes an open writer: the save completes (or fails) here.
  ~FileFastString() override;

  // The output encoding; nil or UTF-8 writes the bytes as they are. False when no
  // converter exists (the output then stays UTF-8).
  virtual Boolean SetOutEncoding(const Ref<TextEncoding>& enc);
  // Starts a save to target: creates the temporary sibling. fileType names the file type
  // whose codes the new file gets. False (nothing changed on disk) when the sibling
  // cannot be made or the target cannot be written.
  virtual Boolean Open(const Ref<FileRef>& target, const String& fileType);
  // Appends data with every CR LF, lone CR and lone LF replaced by lineEnd.
  virtual void WriteLine(const Tessel& data, const String& lineEnd);
  // Writes out and empties the buffer.
  void Flush() override;
  // Finishes the save: true when the target now holds the new text. On failure the
  // target is untouched and the user has been told. Later calls answer the same and do
  // nothing; a writer never opened answers false.
  virtual Boolean Close();
  // Asked by Close right before the new file takes the target's place: false stops the
  // save without a message (the person said no), the target untouched.
  std::function<bool()> ConfirmReplace;

  // The first error recorded; GetErr describes it ("filesystem error: " and the code, or
  // what the conversion could not do).
  virtual Boolean HasError() const { return BSWriteError != 0; }
  virtual String GetErr() const;
  // The errno value of a failed Open (0 when Open worked or was not called).
  Integer OpenErrorCode() const { return pOpenError; }
  // What a person is told when a save to target failed with the errno value code, for the
  // failures that have words of their own (the disk is full, the file's folder is gone);
  // empty for the others.
  static String FailureMessage(Integer code, const Ref<FileRef>& target);

 protected:
  void ResizeOnAppend(Integer length) override;
  // The creation date cannot be set on Linux file systems; nothing else is carried here
  // (the safe writer carries the target's attributes and permission bits).
  virtual void CopyMeta() {}
  // Converts text (the whole buffer when text is empty) and writes it.
  virtual void SlowWrite(const String& text);

  std::unique_ptr<SafeFileWriter> bs;
  Ref<FileRef> MoveToAfterSave;
  Ref<FileRef> tempFile;
  String FileName;
  Ref<TextConverter> conv;
  Integer BSWriteError = 0;
  Ref<ByteSet> LineFinder;

 private:
  void Record(Integer code, const String& text = String());
  void WriteOut(const String& bytes);
  String pErrText;
  Integer pOpenError = 0;
  Boolean pClosed = false;
  Boolean pSaved = false;
};
