/*
 * Keeps a file's resources in memory as a list and stores them as one binary record, first in an
 * extended attribute of the file and, when that is refused, in a sidecar file under the cache
 * folder named by a hash of the file's key. A ResourceFork is built from a record the caller
 * loaded (ResourceForkStore::Load) and changed through AddResource and RemoveResource, which set
 * dirty_. Close, or the destructor, writes it back through Save. Each sidecar starts with a magic
 * line and the key, so a read checks the key before trusting the content.
 */
#include "platform/runtime/ResourceFork.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/SafeFileWriter.h"
#include "platform/runtime/StandardFolders.h"

namespace {
constexpr const char* kForkAttribute = "user.arbolet.rsrc";
constexpr const char* kRecordMagic = "ARSF";
constexpr const char* kSidecarMagic = "arbolet-rsrc\n";

// Writes v as four bytes, most significant first: 0x01020304 gives the bytes 01 02 03 04.
void PutU32(String& out, UInt32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Reads four big-endian bytes at pos and moves pos past them; answers false, with pos untouched,
// when fewer than four remain.
bool GetU32(const String& in, std::size_t& pos, UInt32& v) {
  if (pos + 4 > in.size()) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(in[pos++]);
  return true;
}

// Written as a subtraction so that pos + count cannot overflow for a huge count read from a
// damaged record; it relies on pos <= in.size(), which every earlier successful read keeps.
bool GetBytes(const String& in, std::size_t& pos, UInt32 count, String& out) {
  if (count > in.size() - pos) return false;
  out = in.substr(pos, count);
  pos += count;
  return true;
}

// Resource types are four bytes; shorter ones are padded with spaces.
String FourBytes(const String& type) { return (type + "    ").substr(0, 4); }

// Answers empty when there is no sidecar, it cannot be opened, or its header names another key; a
// sidecar that another key hashed to therefore reads as absent.
String ReadSidecar(const String& key) {
  Ref<FileRef> file = New<FileRef>(ResourceForkStore::SidecarPath(key));
  Ref<BinaryStream> stream = file->OpenRegularForReading();
  if (!stream) return String();
  // A view-state record is small; anything larger is not one of ours.
  bool tooLong = false;
  String content = stream->ReadAll(16 * 1024 * 1024, tooLong);
  String header = String(kSidecarMagic) + key + "\n";
  // Content shorter than the header also fails this comparison.
  if (content.compare(0, header.size(), header) != 0) return String();
  return content.substr(header.size());
}

// Creates the cache folders as needed, then writes through WriteWholeFile, which renames a
// finished temporary into place, so a reader meets either the old sidecar or the whole new one.
bool WriteSidecar(const String& key, const String& record) {
  Ref<FileRef> file = New<FileRef>(ResourceForkStore::SidecarPath(key));
  if (!SpecialFolder::MakeFolders(file->Parent())) return false;
  return WriteWholeFile(file, String(kSidecarMagic) + key + "\n" + record);
}

// A sidecar counts as this key's only when its header matches and its record is not empty, so Save
// and Forget do not delete a clashing sidecar of another key.
bool SidecarBelongsTo(const String& key) { return !ReadSidecar(key).empty(); }
}  // namespace

// A record that fails to decode leaves resources_ empty, so it opens as an empty fork; dirty_
// starts false, so nothing is written back until a change.
ResourceFork::ResourceFork(String path, const String& record) : path_(std::move(path)) {
  Decode(record, resources_);
}

// The result is dropped here; a failure can only be seen by calling Close first.
ResourceFork::~ResourceFork() {
  if (dirty_) Close();
}

// Types are compared after padding, so "STR" finds a resource added as "STR ".
String ResourceFork::GetResource(const String& type, Integer id) const {
  for (const auto& r : resources_)
    if (r.type == FourBytes(type) && r.id == id) return r.data;
  return String();
}

bool ResourceFork::HasResource(const String& type, Integer id) const {
  for (const auto& r : resources_)
    if (r.type == FourBytes(type) && r.id == id) return true;
  return false;
}

String ResourceFork::ResourceName(const String& type, Integer id) const {
  for (const auto& r : resources_)
    if (r.type == FourBytes(type) && r.id == id) return r.name;
  return String();
}

// dirty_ is set even when the new data equals the old, so Close rewrites the record.
void ResourceFork::AddResource(const String& data, const String& type, Integer id, const String& name) {
  dirty_ = true;
  for (auto& r : resources_) {
    if (r.type == FourBytes(type) && r.id == id) {
      r.name = name;
      r.data = data;
      return;
    }
  }
  // New resources go at the end, so Encode writes them in the order they were added.
  resources_.push_back({FourBytes(type), id, name, data});
}

// Removing a resource that is not there leaves dirty_ as it was.
void ResourceFork::RemoveResource(const String& type, Integer id) {
  for (auto it = resources_.begin(); it != resources_.end(); ++it) {
    if (it->type == FourBytes(type) && it->id == id) {
      resources_.erase(it);
      dirty_ = true;
      return;
    }
  }
}

// On failure dirty_ stays true, so a later Close or the destructor tries again.
bool ResourceFork::Close() {
  if (!dirty_) return true;
  if (!ResourceForkStore::Save(path_, Encode(resources_))) return false;
  dirty_ = false;
  return true;
}

// Layout: "ARSF" and the count, then per resource its four-byte type, id, name length, name, data
// length and data, every number big-endian in 32 bits; one resource with name "a" and 2 bytes of
// data adds 4+4+4+1+4+2 = 19 bytes to the 8-byte head.
String ResourceFork::Encode(const std::vector<Resource>& resources) {
  String out = kRecordMagic;
  PutU32(out, static_cast<UInt32>(resources.size()));
  for (const auto& r : resources) {
    out += FourBytes(r.type);
    PutU32(out, static_cast<UInt32>(r.id));
    PutU32(out, static_cast<UInt32>(r.name.size()));
    out += r.name;
    PutU32(out, static_cast<UInt32>(r.data.size()));
    out += r.data;
  }
  return out;
}

// All or nothing: any field that runs past the end clears resources and answers false, so a
// truncated record never yields part of its list.
bool ResourceFork::Decode(const String& record, std::vector<Resource>& resources) {
  resources.clear();
  std::size_t pos = 4;
  UInt32 count = 0;
  // A record shorter than four bytes fails the magic comparison before any count is read.
  if (record.compare(0, 4, kRecordMagic) != 0 || !GetU32(record, pos, count)) return false;
  for (UInt32 i = 0; i < count; ++i) {
    Resource r;
    UInt32 id = 0, length = 0;
    if (!GetBytes(record, pos, 4, r.type) || !GetU32(record, pos, id) || !GetU32(record, pos, length) ||
        !GetBytes(record, pos, length, r.name) || !GetU32(record, pos, length) ||
        !GetBytes(record, pos, length, r.data)) {
      resources.clear();
      return false;
    }
    r.id = static_cast<Integer>(id);
    resources.push_back(std::move(r));
  }
  return true;
}

namespace ResourceForkStore {
// The first GetXattr asks only for the size and the second fills a buffer of that size; the resize
// trims the buffer to what the second call returned. An attribute that is present but empty counts
// as found; if either call fails, the sidecar is tried.
bool Load(const String& path, String& record) {
  ssize_t size = Sys().GetXattr(path.c_str(), kForkAttribute, nullptr, 0);
  if (size >= 0) {
    record.assign(static_cast<std::size_t>(size), '\0');
    size = Sys().GetXattr(path.c_str(), kForkAttribute, record.data(), record.size());
    if (size >= 0) {
      record.resize(static_cast<std::size_t>(size));
      return true;
    }
  }
  record = ReadSidecar(Key(path));
  // An empty sidecar record counts as no fork.
  return !record.empty();
}

// Needs an existing file. When the attribute is set, a sidecar owned by this key is deleted so
// that it cannot outlive the newer attribute.
bool Save(const String& path, const String& record) {
  struct stat st {};
  if (Sys().Stat(path.c_str(), &st) != 0) return false;  // no file, no fork
  String key = Key(path);
  if (Sys().SetXattr(path.c_str(), kForkAttribute, record.data(), record.size()) == 0) {
    if (SidecarBelongsTo(key)) Sys().Unlink(SidecarPath(key).c_str());
    return true;
  }
  if (!WriteSidecar(key, record)) return false;
  // Drops an older attribute, which Load reads ahead of the sidecar and would otherwise answer
  // instead of the new record; the result is not checked.
  Sys().RemoveXattr(path.c_str(), kForkAttribute);
  return true;
}

// For an existing file the resolved path, so that links and relative spellings of one file share a
// key; otherwise the cleaned path, so a key can be taken for a file that is not there.
String Key(const String& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer)) return buffer;
  return FileRef::CleanPath(path);
}

void Forget(const String& key) {
  if (SidecarBelongsTo(key)) Sys().Unlink(SidecarPath(key).c_str());
}

// Only a sidecar is refiled, since an attribute sits on the file itself. The old entry is deleted
// only after the new one is written, and not at all when both paths resolve to the same key.
void Moved(const String& oldKey, const String& newPath) {
  String record = ReadSidecar(oldKey);
  if (record.empty()) return;
  String newKey = Key(newPath);
  if (newKey == oldKey) return;
  if (WriteSidecar(newKey, record)) Sys().Unlink(SidecarPath(oldKey).c_str());
}

String SidecarPath(const String& key) {
  // FNV-1a, 64 bits: short, stable file names; the key inside the file settles clashes.
  UInt64 hash = 1469598103934665603ULL;
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  static const char* kHex = "0123456789abcdef";
  String name;
  // Sixteen hex digits taken from the top four bits down, so leading zeros are kept and every name
  // has the same length.
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 15];
  return SpecialFolder::Cache()->NativePath() + "/rsrc/" + name + ".rsrc";
}
}  // namespace ResourceForkStore
