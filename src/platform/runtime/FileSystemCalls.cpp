/*
 * Forwards each FileSystemCalls method to the system call of the same name, and sends every caller
 * through Sys(). Sys() answers the installed replacement, or one function-local object of the base
 * class when none is installed. InstallFileSystemCalls swaps a single global pointer and answers
 * the old one, so replacements nest when each is restored in reverse order of installing.
 */
#include "platform/runtime/FileSystemCalls.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {
// Null means no replacement. The pointer does not own its object, so the installer must keep the
// object alive while it is installed.
FileSystemCalls* gCalls = nullptr;

// A function-local static is built on first use, so Sys() answers a ready object however early it
// is first called.
FileSystemCalls& RealCalls() {
  static FileSystemCalls calls;
  return calls;
}
}  // namespace

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) {
  int fd;
  // Open is the only call here that retries on EINTR, so a signal arriving during an open that
  // blocks does not show up as a failure. O_CLOEXEC is added to every flag set, so descriptors
  // opened here do not pass to programs started through exec.
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
ssize_t FileSystemCalls::Read(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }
ssize_t FileSystemCalls::Write(int fd, const void* buffer, std::size_t count) {
  return ::write(fd, buffer, count);
}
off_t FileSystemCalls::Seek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int FileSystemCalls::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystemCalls::Fsync(int fd) { return ::fsync(fd); }
int FileSystemCalls::Close(int fd) { return ::close(fd); }
int FileSystemCalls::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int FileSystemCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystemCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int FileSystemCalls::Stat(const char* path, struct stat* st) { return ::stat(path, st); }
int FileSystemCalls::Lstat(const char* path, struct stat* st) { return ::lstat(path, st); }
ssize_t FileSystemCalls::Readlink(const char* path, char* buffer, std::size_t size) {
  return ::readlink(path, buffer, size);
}
int FileSystemCalls::Access(const char* path, int mode) { return ::access(path, mode); }
int FileSystemCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystemCalls::Unlink(const char* path) { return ::unlink(path); }
int FileSystemCalls::Mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int FileSystemCalls::Rmdir(const char* path) { return ::rmdir(path); }

ssize_t FileSystemCalls::GetXattr(const char* path, const char* name, void* value, std::size_t size) {
  return ::getxattr(path, name, value, size);
}
// Flags 0 creates the attribute, or replaces its value when it already exists.
int FileSystemCalls::SetXattr(const char* path, const char* name, const void* value, std::size_t size) {
  return ::setxattr(path, name, value, size, 0);
}
int FileSystemCalls::RemoveXattr(const char* path, const char* name) { return ::removexattr(path, name); }
ssize_t FileSystemCalls::ListXattr(const char* path, char* list, std::size_t size) {
  return ::listxattr(path, list, size);
}
int FileSystemCalls::FSetXattr(int fd, const char* name, const void* value, std::size_t size) {
  return ::fsetxattr(fd, name, value, size, 0);
}

FileSystemCalls& Sys() { return gCalls ? *gCalls : RealCalls(); }

// The answer may be null when the real calls were in force; passing it back later restores that
// state.
FileSystemCalls* InstallFileSystemCalls(FileSystemCalls* calls) {
  FileSystemCalls* previous = gCalls;
  gCalls = calls;
  return previous;
}
