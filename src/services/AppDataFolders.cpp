#include "services/AppDataFolders.h"

#include <utility>
#include <vector>

#include "platform/runtime/StandardFolders.h"
#include "text/FolderStuff.h"

namespace AppDataFolders {

Ref<FolderItem> Item(const String& name) {
  Ref<FolderItem> userData = SpecialFolder::UserData();
  Ref<FolderItem> item = userData ? userData->Child(name) : nullptr;
  if (!item || item->Exists()) return item;
  Ref<FolderItem> shipped = SpecialFolder::ApplicationData();
  Ref<FolderItem> source = shipped ? shipped->Child(name) : nullptr;
  if (source && source->Directory()) CopyFolder(source, item);
  return item;
}

bool CopyFolder(const Ref<FolderItem>& source, const Ref<FolderItem>& destination) {
  bool ok = true;
  std::vector<std::pair<Ref<FolderItem>, Ref<FolderItem>>> pending{{source, destination}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    if (!to->CreateAsFolder()) {
      ok = false;
      continue;
    }
    const Integer count = from->Count();
    for (Integer i = 1; i <= count; ++i) {
      Ref<FolderItem> entry = from->Item(i);
      Ref<FolderItem> target = entry ? to->Child(entry->Name()) : nullptr;
      if (!target) continue;
      if (entry->Directory())
        pending.emplace_back(entry, target);
      else
        ok = FolderStuff::WriteFile(target, FolderStuff::ReadFileBytes(entry, -1), entry->Type()) && ok;
    }
  }
  return ok;
}

}  // namespace AppDataFolders
