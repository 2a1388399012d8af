/*
 * Saves a document through a bounded append buffer. Open creates a SafeFileWriter whose temporary
 * sibling receives the bytes; when an append would grow the buffer, ResizeOnAppend flushes it
 * instead, raw or through the converter from SetOutEncoding. Failures go through Record, which
 * keeps the first. Close commits the sibling over the target only if nothing failed, else abandons
 * it and tells the user; the destructor calls Close.
 */
#include "text/FileFastString.h"

#include <cerrno>

#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"

FileFastString::~FileFastString() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; the failure has been recorded and shown.
  }
}

void FileFastString::Record(Integer code, const String& text) {
  if (BSWriteError != 0) return;
  // Only the first error is kept; a code of 0 is stored as EIO, so HasError still turns true.
  BSWriteError = code != 0 ? code : EIO;
  pErrText = text;
}

String FileFastString::GetErr() const {
  if (BSWriteError == 0) return String();
  if (!pErrText.empty()) return pErrText;
  return "filesystem error: " + std::to_string(BSWriteError);
}

String FileFastString::FailureMessage(Integer code, const Ref<FileRef>& target) {
  if (!target) return String();
  if (code == ENOSPC || code == EDQUOT)
    return "The disk is full: '" + target->NativePath() +
           "' could not be saved. The file on disk is as it was; make room, or use Save As to save "
           "elsewhere.";
  const Ref<FileRef> folder = target->Parent();
  // A parent that is no longer a directory, after ENOENT or ENOTDIR, is read as the folder having
  // gone.
  if ((code == ENOENT || code == ENOTDIR) && folder && !folder->Directory())
    return "The folder of this file no longer exists: '" + folder->NativePath() +
           "'. Use Save As to save the document elsewhere.";
  return String();
}

Boolean FileFastString::SetOutEncoding(const Ref<TextEncoding>& enc) {
  if (!enc || enc->Equals(Encodings::UTF8())) {
    conv = nullptr;
    return true;
  }
  conv = GetTextConverter(Encodings::UTF8(), enc);
  return static_cast<bool>(conv);
}

Boolean FileFastString::Open(const Ref<FileRef>& target, const String& fileType) {
  pOpenError = 0;
  if (!target) {
    pOpenError = EINVAL;
    return false;
  }
  auto writer = std::make_unique<SafeFileWriter>();
  if (!writer->Open(target, fileType, SafeFileWriter::Codes::kAlways)) {
    pOpenError = writer->ErrorCode();
    return false;
  }
  FileName = target->Name();
  tempFile = writer->TempFile();
  bs = std::move(writer);
  // MoveToAfterSave marks the writer as open; Close does its work only while it is set.
  MoveToAfterSave = target;
  BSWriteError = 0;
  pErrText.clear();
  pClosed = pSaved = false;
  // Open resets a converter set earlier, so an encoding chosen before Open starts clean.
  if (conv) conv->Reset();
  SetSize(kBufferSize);
  return true;
}

void FileFastString::WriteOut(const String& bytes) {
  if (!bs) return;
  if (!bs->Write(bytes)) Record(bs->ErrorCode());
}

void FileFastString::Flush() {
  DisableAutoWaitCursor();
  // Bytes appended before Open stay in the buffer until there is a file to take them.
  if (!bs) return;
  if (!conv) {
    WriteOut(String(View()));
    SetLength(0);
  } else {
    SlowWrite(String());
  }
}

void FileFastString::SlowWrite(const String& text) {
  DisableAutoWaitCursor();
  String chunk = text.empty() ? GetResult().ToString() : text;
  String converted = conv->convert(chunk);
  if (conv->HasError()) Record(EILSEQ, conv->Error().message);
  WriteOut(converted);
}

void FileFastString::ResizeOnAppend(Integer) { Flush(); }

void FileFastString::WriteLine(const Tessel& data, const String& lineEnd) {
  DisableAutoWaitCursor();
  if (!LineFinder) LineFinder = New<ByteSet>("\n\r");
  // Tracing 'a', CR, LF, 'b', LF, 'c' with lineEnd LF: 'a' and LF, the CR LF skipped as one, then
  // 'b', LF and finally 'c'.
  Integer pos = 1;
  while (true) {
    Integer found = data.InCharSet(pos, kToEnd, LineFinder);
    if (found == 0) {
      AppendSection(data, pos, kToEnd);
      return;
    }
    AppendSection(data, pos, found - pos);
    AppendData(lineEnd);
    pos = found + 1;
    if (data.ByteValue(found) == 13 && data.ByteValue(pos) == 10) ++pos;
  }
}

Boolean FileFastString::Close() {
  if (!MoveToAfterSave) return pClosed && pSaved;
  Flush();
  if (conv) {
    String tail = conv->Finish();
    if (conv->HasError()) Record(EILSEQ, conv->Error().message);
    WriteOut(tail);
  }
  CopyMeta();
  bs->beforeReplace = ConfirmReplace;
  // Commit runs only if nothing has failed yet; ConfirmReplace is attached just for it and
  // detached after.
  if (!HasError() && !bs->Commit()) Record(bs->ErrorCode());
  bs->beforeReplace = nullptr;
  // An ECANCELED error is abandoned without a message.
  if (HasError() && BSWriteError == ECANCELED) {
    bs->Abandon();
  } else if (HasError()) {
    bs->Abandon();
    // Only an error with no conversion text gets FailureMessage's words; otherwise, or when those
    // are empty, the generic message with GetErr is shown.
    const String words = pErrText.empty() ? FailureMessage(BSWriteError, MoveToAfterSave) : String();
    Files::BeepBox(!words.empty() ? words : "Unable to save! Error: '" + GetErr() + "' occurred during save!");
  }
  pSaved = !HasError();
  pClosed = true;
  bs.reset();
  MoveToAfterSave = nullptr;
  tempFile = nullptr;
  return pSaved;
}
