// The framework's BinaryStream: bytes read from and written to an open file.
// Every operation records its outcome in LastErrorCode (0 on success, the errno
// value of the failure otherwise), so a writer can check after each step.
// Writes are complete or fail: a short write is continued until all bytes are
// taken or the system refuses.
#pragma once

#include <memory>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class BinaryStream : public RefObject {
 public:
  // Takes over the open descriptor fd.
  BinaryStream(int fd, bool writable);
  ~BinaryStream() override;
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  // Up to count bytes from the position on (fewer at the end of the file).
  String Read(Int64 count);
  // Up to count bytes from the position on into buffer; answers how many were read.
  Int64 ReadInto(char* buffer, Int64 count);
  // Everything from the position to the end.
  String ReadAll();
  // Everything from the position to the end when that is at most limit bytes; otherwise
  // nothing, with tooLong set (never more than limit + 1 bytes are read: a file that
  // grows, or reports a wrong length, cannot make the reader take more).
  String ReadAll(Int64 limit, bool& tooLong);
  // Writes all of data at the position; false (and LastErrorCode set) when the
  // system refused part of it.
  bool Write(const String& data);
  bool Write(const void* data, std::size_t count);

  Int64 Position() const;
  void SetPosition(Int64 position);
  Int64 Length() const;
  // Cuts or extends the file to length bytes.
  bool SetLength(Int64 length);
  // The framework's EOF (a macro name in C).
  bool EndOfFile() const;

  // Hands the written bytes to the disk (fsync).
  bool Flush();
  // Closes the file; false when closing reported an error (for instance a
  // write that the system had deferred). Later calls do nothing.
  bool Close();
  bool IsOpen() const noexcept { return fd_ >= 0; }
  bool Writable() const noexcept { return writable_; }

  Integer LastErrorCode() const noexcept { return lastError_; }

 private:
  bool Fail();
  // Appends up to count bytes (at most kChunk) read through chunk, made on first use;
  // answers how many were read.
  static constexpr Int64 kChunk = 65536;
  Int64 ReadMore(String& out, Int64 count, std::unique_ptr<char[]>& chunk);
  int fd_;
  bool writable_;
  mutable Integer lastError_ = 0;
};
