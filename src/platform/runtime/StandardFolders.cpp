#include "platform/runtime/StandardFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
String Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? String(v) : String();
}

String HomePath() {
  String home = Env("HOME");
  if (!home.empty()) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// $variable/arbolet, or home + fallback + "/arbolet"; made when missing.
Ref<FolderItem> XdgFolder(const char* variable, const char* fallback) {
  String base = Env(variable);
  if (base.empty()) base = HomePath() + fallback;
  Ref<FolderItem> folder = New<FolderItem>(base + "/arbolet");
  SpecialFolder::MakeFolders(folder);
  return folder;
}

Ref<FolderItem> UserDir(const char* variable, const char* fallback) {
  String path = Env(variable);
  if (path.empty()) path = HomePath() + fallback;
  Ref<FolderItem> folder = New<FolderItem>(path);
  return folder->Directory() ? folder : SpecialFolder::Home();
}

#ifndef ARBOLET_DATA_FROM_BINDIR
#define ARBOLET_DATA_FROM_BINDIR "../share/arbolet/data"
#endif
#ifndef ARBOLET_INSTALLED_DATA_DIR
#define ARBOLET_INSTALLED_DATA_DIR "/usr/local/share/arbolet/data"
#endif
// Where the installation rules put the data: from the executable's folder, and in full.
const char* const kDataFromBinDir = ARBOLET_DATA_FROM_BINDIR;
const char* const kInstalledDataDir = ARBOLET_INSTALLED_DATA_DIR;

Ref<FolderItem> ExecutableFolder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return nullptr;
  return New<FolderItem>(String(buffer, static_cast<std::size_t>(n)))->Parent();
}
}  // namespace

namespace SpecialFolder {
Ref<FolderItem> Home() { return New<FolderItem>(HomePath()); }
Ref<FolderItem> Preferences() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }
Ref<FolderItem> UserData() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
Ref<FolderItem> Cache() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }
Ref<FolderItem> Desktop() { return UserDir("XDG_DESKTOP_DIR", "/Desktop"); }
Ref<FolderItem> Documents() { return UserDir("XDG_DOCUMENTS_DIR", "/Documents"); }

Ref<FolderItem> Temporary() {
  String path = Env("TMPDIR");
  return New<FolderItem>(path.empty() ? String("/tmp") : path);
}

Ref<FolderItem> ApplicationData() {
  String configured = Env("ARBOLET_DATA_DIR");
  if (!configured.empty()) return New<FolderItem>(configured);
  Ref<FolderItem> dir = ExecutableFolder();
  if (!dir) return nullptr;
  // An installation keeps data in <prefix>/share/arbolet/data, found from <prefix>/bin
  // wherever the prefix was moved.
  const std::filesystem::path relative = std::filesystem::path(dir->NativePath()) / kDataFromBinDir;
  Ref<FolderItem> installed = New<FolderItem>(relative.lexically_normal().string());
  if (installed->Directory()) return installed;
  // Beside the executable (a build folder links the source tree's), or in the source tree
  // that holds a build folder.
  for (int level = 0; dir && level < 6; ++level, dir = dir->Parent()) {
    Ref<FolderItem> data = dir->Child("data");
    if (data && data->Directory()) return data;
  }
  // The executable alone, copied out of its installation.
  Ref<FolderItem> prefix = New<FolderItem>(String(kInstalledDataDir));
  if (prefix->Directory()) return prefix;
  return nullptr;
}

std::vector<Ref<FolderItem>> ApplicationFolders() {
  std::vector<Ref<FolderItem>> folders{UserData()};
  if (Ref<FolderItem> shipped = ApplicationData()) folders.push_back(shipped);
  return folders;
}

Ref<FolderItem> FindApplicationItem(const String& name) {
  for (const auto& folder : ApplicationFolders()) {
    Ref<FolderItem> item = folder->Child(name);
    if (item && item->Exists()) return item;
  }
  return nullptr;
}

bool MakeFolders(const Ref<FolderItem>& folder) {
  if (!folder) return false;
  if (folder->Directory()) return true;
  std::vector<Ref<FolderItem>> missing;
  for (Ref<FolderItem> f = folder; f && !f->Exists(); f = f->Parent()) missing.push_back(f);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) (*it)->CreateAsFolder();
  return folder->Directory();
}
}  // namespace SpecialFolder
