// Resource forks on Linux: a file's named resources (a four-character type, an
// Integer id, a name and bytes) kept together in the extended attribute
// user.arbolet.rsrc of the file. Where the file system refuses the attribute (no
// extended attributes, a value too large, no permission) they go to a sidecar
// store under $XDG_CACHE_HOME/arbolet/rsrc/, keyed by the file's resolved path.
// Losing a fork never blocks anything else: failures only make Close answer false.
#pragma once

#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class ResourceFork : public RefObject {
 public:
  // A fork of the file at path holding the resources of record (see Encode).
  ResourceFork(String path, const String& record);
  // Stores pending changes.
  ~ResourceFork() override;

  // The bytes of the resource; empty when there is none.
  String GetResource(const String& type, Integer id) const;
  bool HasResource(const String& type, Integer id) const;
  String ResourceName(const String& type, Integer id) const;
  // Adds a resource, replacing one of the same type and id.
  void AddResource(const String& data, const String& type, Integer id, const String& name);
  void RemoveResource(const String& type, Integer id);
  Integer ResourceCount() const { return static_cast<Integer>(resources_.size()); }

  // Stores the fork with the file; false when neither the attribute nor the
  // sidecar store took it. The fork stays usable and is stored again on change.
  bool Close();

  // The stored form of a set of resources, and back (false for bytes that are not one).
  struct Resource {
    String type;
    Integer id = 0;
    String name;
    String data;
  };
  static String Encode(const std::vector<Resource>& resources);
  static bool Decode(const String& record, std::vector<Resource>& resources);

 private:
  String path_;
  std::vector<Resource> resources_;
  bool dirty_ = false;
};

// Where forks are kept; used by FileRef.
namespace ResourceForkStore {
// The stored record of the file at path (attribute first, then sidecar).
bool Load(const String& path, String& record);
// Stores a record: in the attribute when the file system takes it (dropping any
// sidecar), else in the sidecar store. False when neither worked.
bool Save(const String& path, const String& record);
// The key under which a file's sidecar is filed: its resolved path.
String Key(const String& path);
// Drops the sidecar entry of a file that has gone (key from Key, taken before).
void Forget(const String& key);
// Refiles the sidecar entry of a file moved from the place of oldKey to newPath.
void Moved(const String& oldKey, const String& newPath);
// The sidecar file for a key.
String SidecarPath(const String& key);
}  // namespace ResourceForkStore
