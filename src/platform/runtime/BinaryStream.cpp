/*
 * Wraps one file descriptor for reading and writing bytes, and each operation leaves its outcome
 * in lastError_. ReadInto holds the only read loop: Read sizes a string for it, and ReadAll first
 * reads the reported remaining length, then pulls kChunk-sized pieces through ReadMore until
 * nothing more comes. Writes loop until every byte is taken. Close gives up the descriptor once,
 * and later calls see fd_ below zero and answer 0 or false.
 */
#include "platform/runtime/BinaryStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/runtime/FileSystemCalls.h"

BinaryStream::BinaryStream(int fd, bool writable) : fd_(fd), writable_(writable) {}

BinaryStream::~BinaryStream() { Close(); }

// Answers false so callers can write return Fail(). A failure that left errno at 0 is still
// recorded, as EIO.
bool BinaryStream::Fail() {
  lastError_ = errno != 0 ? errno : EIO;
  return false;
}

String BinaryStream::Read(Int64 count) {
  String out;
  // The string is sized only for a real read and then cut to what ReadInto got: asking for 100
  // bytes with 30 left yields 30.
  if (count > 0 && fd_ >= 0) out.resize(static_cast<std::size_t>(count));
  out.resize(static_cast<std::size_t>(ReadInto(out.data(), count)));
  return out;
}

Int64 BinaryStream::ReadInto(char* buffer, Int64 count) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return 0;
  }
  lastError_ = 0;
  if (count <= 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(count);
  std::size_t got = 0;
  while (got < wanted) {
    // Short reads are continued. EINTR retries, 0 means the end of the file, and an error keeps
    // the bytes read so far and records errno.
    ssize_t n = Sys().Read(fd_, buffer + got, wanted - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<Int64>(got);
}

String BinaryStream::ReadAll() {
  Int64 rest = Length() - Position();
  String out = Read(rest > 0 ? rest : 0);
  // A file that grew meanwhile (or reports no length, like a pipe) is read to its end.
  std::unique_ptr<char[]> chunk;
  while (ReadMore(out, kChunk, chunk) > 0) {
  }
  return out;
}

Int64 BinaryStream::ReadMore(String& out, Int64 count, std::unique_ptr<char[]>& chunk) {
  // Through a buffer that is not cleared first: the last read of a file usually finds
  // nothing more.
  if (!chunk) chunk = std::make_unique_for_overwrite<char[]>(kChunk);
  const Int64 got = ReadInto(chunk.get(), std::min<Int64>(count, kChunk));
  if (got > 0) out.append(chunk.get(), static_cast<std::size_t>(got));
  return got;
}

String BinaryStream::ReadAll(Int64 limit, bool& tooLong) {
  tooLong = false;
  const Int64 rest = Length() - Position();
  // With limit 10 and 11 bytes reported left, the call refuses at once. With exactly 10, the loop
  // below asks for room + 1 = 1 more byte, so a file that grew shows up as 11 bytes and is
  // refused.
  if (rest > limit) {
    tooLong = true;
    return String();
  }
  String out = Read(rest > 0 ? rest : 0);
  std::unique_ptr<char[]> chunk;
  // ReadInto clears lastError_ on each call and sets it on a failure, so an error ends this loop
  // with the bytes read so far.
  while (lastError_ == 0) {
    const Int64 room = limit - static_cast<Int64>(out.size());
    if (ReadMore(out, room < kChunk ? room + 1 : kChunk, chunk) <= 0) break;
    if (static_cast<Int64>(out.size()) > limit) {
      tooLong = true;
      return String();
    }
  }
  return out;
}

bool BinaryStream::Write(const String& data) { return Write(data.data(), data.size()); }

bool BinaryStream::Write(const void* data, std::size_t count) {
  if (fd_ < 0 || !writable_) {
    lastError_ = EBADF;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t n = Sys().Write(fd_, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    // A write that takes nothing would repeat forever, so it is reported as EIO.
    if (n == 0) {
      errno = EIO;
      return Fail();
    }
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  lastError_ = 0;
  return true;
}

Int64 BinaryStream::Position() const {
  if (fd_ < 0) return 0;
  off_t pos = Sys().Seek(fd_, 0, SEEK_CUR);
  return pos < 0 ? 0 : pos;
}

void BinaryStream::SetPosition(Int64 position) {
  if (fd_ < 0) return;
  lastError_ = Sys().Seek(fd_, position < 0 ? 0 : position, SEEK_SET) < 0 ? errno : 0;
}

Int64 BinaryStream::Length() const {
  struct stat st {};
  if (fd_ < 0 || Sys().Fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

bool BinaryStream::SetLength(Int64 length) {
  if (fd_ < 0 || !writable_) {
    lastError_ = EBADF;
    return false;
  }
  if (Sys().Truncate(fd_, length < 0 ? 0 : length) != 0) return Fail();
  lastError_ = 0;
  return true;
}

bool BinaryStream::EndOfFile() const { return fd_ < 0 || Position() >= Length(); }

bool BinaryStream::Flush() {
  if (fd_ < 0) return false;
  if (writable_ && Sys().Fsync(fd_) != 0) return Fail();
  lastError_ = 0;
  return true;
}

bool BinaryStream::Close() {
  if (fd_ < 0) return true;
  int fd = fd_;
  // fd_ is given up before close runs, so a failed close is not retried by later calls or by the
  // destructor.
  fd_ = -1;
  if (Sys().Close(fd) != 0) return Fail();
  return true;
}
