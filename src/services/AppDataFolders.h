// The folders the program keeps "beside the application" (DTDs, Entities, Holders,
// pictures, sounds). Each is the user's writable copy under $XDG_DATA_HOME/arbolet/,
// seeded from the shipped data folder the first time it is asked for, so that the
// program can add to it (cached DTDs, new holders, entity maps).
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace AppDataFolders {

// The user's item of that name, existing or not. When it does not exist and the shipped
// data folder holds a folder of that name, that folder is first copied there (a copy
// already under way on a worker is waited for). Nil when there is no user data folder.
Ref<FileRef> Item(const String& name);

// The user's item of that name, existing or not, as it stands (nothing is copied). Nil when
// there is no user data folder.
Ref<FileRef> UserItem(const String& name);

// The folder to read the user's folder of that name from, for a caller that reads what is
// there now without waiting for the folder's first copy: the user's folder, or, while it is
// missing (or still being copied), the shipped folder, which is what the copy holds; the copy
// is then made on a worker. The user's missing folder when nothing ships one; nil when there
// is no user data folder.
Ref<FileRef> FolderToRead(const String& name);

// The existing file of that name inside the user's folder of that name (read from where
// FolderToRead says), or nil.
Ref<FileRef> ExistingFile(const String& folderName, const String& name);

// Returns once every copy started by ExistingFile has ended (at the end of the program, and
// before its data folder is taken away).
void AwaitCopies();

// Copies the folder source, with everything inside it, to destination (which must not
// exist yet). False when anything could not be copied.
bool CopyFolder(const Ref<FileRef>& source, const Ref<FileRef>& destination);

}  // namespace AppDataFolders
