/*
 * Finds the user's and the application's well-known folders from environment variables, the
 * password database and the running executable's location. Env and HomePath supply the base paths.
 * XdgFolder makes a per-application subfolder and creates it, while UserDir only checks that the
 * folder exists and falls back to home. ApplicationData tries several places in a fixed order, and
 * ApplicationFolders and FindApplicationItem search the user's copy before the shipped one.
 */
#include "platform/runtime/StandardFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
// Unset, empty and relative values all count as empty, so a relative $HOME or $XDG_* falls back to
// the default exactly as an unset one does.
String Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? String(v) : String();
}

// Tries $HOME, then the password entry of the real user id, then "/" when neither gives a path.
String HomePath() {
  String home = Env("HOME");
  if (!home.empty()) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// $variable/arbolet, or home + fallback + "/arbolet"; made when missing.
Ref<FileRef> XdgFolder(const char* variable, const char* fallback) {
  String base = Env(variable);
  if (base.empty()) base = HomePath() + fallback;
  Ref<FileRef> folder = New<FileRef>(base + "/arbolet");
  // The result of MakeFolders is not checked, so the folder is returned whether or not it could be
  // made.
  SpecialFolder::MakeFolders(folder);
  return folder;
}

// Unlike XdgFolder, this adds no "/arbolet" and makes nothing. With XDG_DESKTOP_DIR unset and no
// ~/Desktop, for example, the answer is Home().
Ref<FileRef> UserDir(const char* variable, const char* fallback) {
  String path = Env(variable);
  if (path.empty()) path = HomePath() + fallback;
  Ref<FileRef> folder = New<FileRef>(path);
  return folder->Directory() ? folder : SpecialFolder::Home();
}

#ifndef ARBOLET_DATA_FROM_BINDIR
// Both defaults apply only when the build defines no value of its own.
#define ARBOLET_DATA_FROM_BINDIR "../share/arbolet/data"
#endif
#ifndef ARBOLET_INSTALLED_DATA_DIR
#define ARBOLET_INSTALLED_DATA_DIR "/usr/local/share/arbolet/data"
#endif
// Where the installation rules put the data: from the executable's folder, and in full.
const char* const kDataFromBinDir = ARBOLET_DATA_FROM_BINDIR;
const char* const kInstalledDataDir = ARBOLET_INSTALLED_DATA_DIR;

}  // namespace

namespace SpecialFolder {
Ref<FileRef> Executable() {
  char buffer[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length n.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // -1 is failure; 0 would be an empty path.
  if (n <= 0) return nullptr;
  return New<FileRef>(String(buffer, static_cast<std::size_t>(n)))->Parent();
}
Ref<FileRef> Home() { return New<FileRef>(HomePath()); }
Ref<FileRef> Preferences() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }
Ref<FileRef> UserData() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
Ref<FileRef> Cache() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }
Ref<FileRef> Desktop() { return UserDir("XDG_DESKTOP_DIR", "/Desktop"); }
Ref<FileRef> Documents() { return UserDir("XDG_DOCUMENTS_DIR", "/Documents"); }

// The folder is neither checked nor created.
Ref<FileRef> Temporary() {
  String path = Env("TMPDIR");
  return New<FileRef>(path.empty() ? String("/tmp") : path);
}

Ref<FileRef> ApplicationData() {
  String configured = Env("ARBOLET_DATA_DIR");
  if (!configured.empty()) return New<FileRef>(configured);
  Ref<FileRef> dir = Executable();
  if (!dir) return nullptr;
  // An installation keeps data in <prefix>/share/arbolet/data, found from <prefix>/bin
  // wherever the prefix was moved.
  const std::filesystem::path relative = std::filesystem::path(dir->NativePath()) / kDataFromBinDir;
  Ref<FileRef> installed = New<FileRef>(relative.lexically_normal().string());
  if (installed->Directory()) return installed;
  // Beside the executable (a build folder links the source tree's), or in the source tree
  // that holds a build folder.
  for (int level = 0; dir && level < 6; ++level, dir = dir->Parent()) {
    Ref<FileRef> data = dir->Child("data");
    if (data && data->Directory()) return data;
  }
  // The executable alone, copied out of its installation.
  Ref<FileRef> prefix = New<FileRef>(String(kInstalledDataDir));
  if (prefix->Directory()) return prefix;
  return nullptr;
}

std::vector<Ref<FileRef>> ApplicationFolders() {
  // UserData comes first, so a user's item shadows a shipped one of the same name. Calling it also
  // creates that folder when it is missing.
  std::vector<Ref<FileRef>> folders{UserData()};
  if (Ref<FileRef> shipped = ApplicationData()) folders.push_back(shipped);
  return folders;
}

Ref<FileRef> FindApplicationItem(const String& name) {
  for (const auto& folder : ApplicationFolders()) {
    Ref<FileRef> item = folder->Child(name);
    if (item && item->Exists()) return item;
  }
  return nullptr;
}

// Collects the missing folders from the target upward, then creates them outermost first. The
// result of each CreateAsFolder is not checked: the final Directory() alone decides the answer. If
// a plain file already has the folder's name, nothing is collected and the answer is false.
bool MakeFolders(const Ref<FileRef>& folder) {
  if (!folder) return false;
  if (folder->Directory()) return true;
  std::vector<Ref<FileRef>> missing;
  for (Ref<FileRef> f = folder; f && !f->Exists(); f = f->Parent()) missing.push_back(f);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) (*it)->CreateAsFolder();
  return folder->Directory();
}
}  // namespace SpecialFolder
