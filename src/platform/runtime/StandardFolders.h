// StandardFolders: the module SpecialFolder, the framework's well-known folders as a Linux
// desktop has them. Each is read from the environment at every call, so tests can point
// them at temporary folders.
//   Home          $HOME (else the password database)
//   Preferences   $XDG_CONFIG_HOME/arbolet   (default ~/.config/arbolet), made when missing
//   UserData      $XDG_DATA_HOME/arbolet     (default ~/.local/share/arbolet), made when missing:
//                 the user's writable copy of the folders beside the application
//   Cache         $XDG_CACHE_HOME/arbolet    (default ~/.cache/arbolet), made when missing
//   Desktop       $XDG_DESKTOP_DIR (default ~/Desktop; home when that is missing)
//   Documents     $XDG_DOCUMENTS_DIR (default ~/Documents; home when that is missing)
//   Temporary     $TMPDIR (default /tmp)
//   ApplicationData  the shipped data/ folder: $ARBOLET_DATA_DIR when set, else found
//                 from the executable: ../share/arbolet/data of an installation (moved
//                 or not), beside it (a build folder links the source tree's), in a
//                 parent folder of a build tree, else where the installation rules put it
#pragma once

#include <vector>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"

namespace SpecialFolder {
Ref<FileRef> Home();
Ref<FileRef> Preferences();
Ref<FileRef> UserData();
Ref<FileRef> Cache();
Ref<FileRef> Desktop();
Ref<FileRef> Documents();
Ref<FileRef> Temporary();
// Nil when no shipped data folder can be found.
Ref<FileRef> ApplicationData();
// The folders "beside the application" in search order: the user's copy, then the
// shipped one (when found).
std::vector<Ref<FileRef>> ApplicationFolders();
// The first existing item of that name among ApplicationFolders(); nil when none has it.
Ref<FileRef> FindApplicationItem(const String& name);
// The folder of the running executable; nil when it cannot be read.
Ref<FileRef> Executable();
// Makes a folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const Ref<FileRef>& folder);
}  // namespace SpecialFolder
