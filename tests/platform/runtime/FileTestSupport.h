// Helpers for tests that touch files: a temporary folder removed afterwards, an
// environment whose home and XDG folders lie inside it, byte-level file access,
// and system calls that fail on cue.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/FileRef.h"

namespace filetest {

inline void WriteBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names in a folder, sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Registers a file type for the life of the object (the registry is emptied afterwards).
class ScopedFileType {
 public:
  ScopedFileType(const std::string& name, const std::string& macType, const std::string& macCreator,
                 const std::string& extensions = std::string()) {
    auto type = New<FileType>();
    type->Name = name;
    type->Extensions = extensions;
    type->MacType = macType;
    type->MacCreator = macCreator;
    FileTypeRegistry::Register(type);
  }
  ~ScopedFileType() { FileTypeRegistry::Clear(); }
  ScopedFileType(const ScopedFileType&) = delete;
  ScopedFileType& operator=(const ScopedFileType&) = delete;
};

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/arbolet-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  Ref<FileRef> Item(const std::string& name = std::string()) const {
    return New<FileRef>(name.empty() ? path_ : path_ + "/" + name);
  }
  // Writes a file (making its folders) and answers its path.
  std::string File(const std::string& name, const std::string& data) const {
    std::string p = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    WriteBytes(p, data);
    return p;
  }
  std::string Folder(const std::string& name) const {
    std::string p = path_ + "/" + name;
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::string path_;
};

// Points HOME, the XDG folders, TMPDIR and ARBOLET_DATA_DIR into a temporary
// folder for the life of the object, restoring the old values afterwards.
class IsolatedEnvironment {
 public:
  IsolatedEnvironment() {
    Set("HOME", root_.Folder("home"));
    Set("XDG_CONFIG_HOME", root_.Folder("config"));
    Set("XDG_DATA_HOME", root_.Folder("userdata"));
    Set("XDG_CACHE_HOME", root_.Folder("cache"));
    Set("ARBOLET_DATA_DIR", root_.Folder("shipped"));
  }
  ~IsolatedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  const TempFolder& root() const { return root_; }
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = ::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  TempFolder root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// System calls that fail where a test says: a disk that fills up after some bytes,
// a folder where nothing may be created, a failing sync, close or rename, a target
// that reports it cannot be written, a file system without extended attributes,
// and names that are taken a number of times.
class FaultyCalls : public FileSystemCalls {
 public:
  // Writes succeed for this many bytes in all, then fail with ENOSPC (-1: never).
  long long bytesBeforeFull = -1;
  // Creating a file whose path starts with this folder fails with EACCES.
  std::string readOnlyFolder;
  int fsyncError = 0;
  int closeError = 0;
  int renameError = 0;
  // access(W_OK) on this path fails with EACCES.
  std::string unwritablePath;
  bool noXattrs = false;
  // The first n exclusive creations fail with EEXIST.
  int takenNames = 0;

  int renames = 0;

  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) && !readOnlyFolder.empty() &&
        std::string(path).compare(0, readOnlyFolder.size() + 1, readOnlyFolder + "/") == 0)
      return Failure(EACCES);
    if ((flags & O_EXCL) && takenNames > 0) {
      --takenNames;
      return Failure(EEXIST);
    }
    return FileSystemCalls::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* buffer, std::size_t count) override {
    if (bytesBeforeFull >= 0) {
      if (bytesBeforeFull == 0) return Failure(ENOSPC);
      count = std::min<std::size_t>(count, static_cast<std::size_t>(bytesBeforeFull));
      bytesBeforeFull -= static_cast<long long>(count);
    }
    return FileSystemCalls::Write(fd, buffer, count);
  }
  int Fsync(int fd) override { return fsyncError ? Failure(fsyncError) : FileSystemCalls::Fsync(fd); }
  int Close(int fd) override {
    int rc = FileSystemCalls::Close(fd);
    return closeError ? Failure(closeError) : rc;
  }
  int Rename(const char* from, const char* to) override {
    ++renames;
    return renameError ? Failure(renameError) : FileSystemCalls::Rename(from, to);
  }
  int Access(const char* path, int mode) override {
    if ((mode & W_OK) && path == unwritablePath) return Failure(EACCES);
    return FileSystemCalls::Access(path, mode);
  }
  ssize_t GetXattr(const char* path, const char* name, void* value, std::size_t size) override {
    return noXattrs ? Failure(ENOTSUP) : FileSystemCalls::GetXattr(path, name, value, size);
  }
  int SetXattr(const char* path, const char* name, const void* value, std::size_t size) override {
    return noXattrs ? Failure(ENOTSUP) : FileSystemCalls::SetXattr(path, name, value, size);
  }
  int FSetXattr(int fd, const char* name, const void* value, std::size_t size) override {
    return noXattrs ? Failure(ENOTSUP) : FileSystemCalls::FSetXattr(fd, name, value, size);
  }
  ssize_t ListXattr(const char* path, char* list, std::size_t size) override {
    return noXattrs ? Failure(ENOTSUP) : FileSystemCalls::ListXattr(path, list, size);
  }

 private:
  static int Failure(int error) {
    errno = error;
    return -1;
  }
};

}  // namespace filetest
