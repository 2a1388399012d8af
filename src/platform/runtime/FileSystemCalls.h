// The system calls through which all file work of the run time reaches the kernel,
// gathered behind one replaceable object. Tests install a subclass to make a disk
// fill up, a rename fail or a folder refuse writes, which no real disk does on cue
// (and which a test running as root cannot get from chmod).
// Every method behaves like the call it is named after: -1 (or nullptr) with errno set
// on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, std::size_t count);
  virtual ssize_t Write(int fd, const void* buffer, std::size_t count);
  virtual off_t Seek(int fd, off_t offset, int whence);
  virtual int Truncate(int fd, off_t length);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Fstat(int fd, struct stat* st);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);

  virtual int Stat(const char* path, struct stat* st);
  virtual int Lstat(const char* path, struct stat* st);
  virtual ssize_t Readlink(const char* path, char* buffer, std::size_t size);
  virtual int Access(const char* path, int mode);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Mkdir(const char* path, mode_t mode);
  virtual int Rmdir(const char* path);

  // Extended attributes, by path (following symbolic links) and by descriptor.
  virtual ssize_t GetXattr(const char* path, const char* name, void* value, std::size_t size);
  virtual int SetXattr(const char* path, const char* name, const void* value, std::size_t size);
  virtual int RemoveXattr(const char* path, const char* name);
  virtual ssize_t ListXattr(const char* path, char* list, std::size_t size);
  virtual int FSetXattr(int fd, const char* name, const void* value, std::size_t size);
};

// The calls in force (never null: the real system calls when none was installed).
FileSystemCalls& Sys();
// Installs calls (nullptr restores the real ones); answers the previous ones.
FileSystemCalls* InstallFileSystemCalls(FileSystemCalls* calls);

// Installs calls for the lifetime of a scope, restoring the previous ones after it.
class ScopedFileSystemCalls {
 public:
  explicit ScopedFileSystemCalls(FileSystemCalls* calls) : previous_(InstallFileSystemCalls(calls)) {}
  ~ScopedFileSystemCalls() { InstallFileSystemCalls(previous_); }
  ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
  ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

 private:
  FileSystemCalls* previous_;
};
