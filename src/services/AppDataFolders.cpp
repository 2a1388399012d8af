#include "services/AppDataFolders.h"

#include <utility>
#include <vector>

#include "platform/runtime/StandardFolders.h"
#include "text/Files.h"

namespace AppDataFolders {

Ref<FileRef> Item(const String& name) {
  Ref<FileRef> userData = SpecialFolder::UserData();
  Ref<FileRef> item = userData ? userData->Child(name) : nullptr;
  if (!item || item->Exists()) return item;
  Ref<FileRef> shipped = SpecialFolder::ApplicationData();
  Ref<FileRef> source = shipped ? shipped->Child(name) : nullptr;
  if (source && source->Directory()) CopyFolder(source, item);
  return item;
}

bool CopyFolder(const Ref<FileRef>& source, const Ref<FileRef>& destination) {
  bool ok = true;
  std::vector<std::pair<Ref<FileRef>, Ref<FileRef>>> pending{{source, destination}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    if (!to->CreateAsFolder()) {
      ok = false;
      continue;
    }
    const Integer count = from->Count();
    for (Integer i = 1; i <= count; ++i) {
      Ref<FileRef> entry = from->Item(i);
      Ref<FileRef> target = entry ? to->Child(entry->Name()) : nullptr;
      if (!target) continue;
      if (entry->Directory())
        pending.emplace_back(entry, target);
      else
        ok = Files::WriteFile(target, Files::ReadFileBytes(entry, -1), entry->Type()) && ok;
    }
  }
  return ok;
}

}  // namespace AppDataFolders
