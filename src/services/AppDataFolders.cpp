#include "services/AppDataFolders.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/StandardFolders.h"
#include "text/Files.h"

namespace AppDataFolders {

namespace {

// The first copies of user folders made on workers, by the path of the copy. Each copies a
// shipped folder of a few dozen small files and then ends; the program waits for those still
// under way when it ends.
class Copies {
 public:
  ~Copies() { AwaitAll(); }

  // Starts copying source to destination unless a copy to there is under way.
  void Start(const Ref<FileRef>& source, const Ref<FileRef>& destination) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Worker& worker = workers_[destination->NativePath()];
    if (worker.thread.joinable()) return;
    worker.done = std::make_shared<std::atomic<bool>>(false);
    // The worker has handles of its own: a handle keeps the listing it last made.
    worker.thread = std::thread([from = source->NativePath(), to = destination->NativePath(), done = worker.done] {
      try {
        CopyFolder(New<FileRef>(from), New<FileRef>(to));
      } catch (...) {
        // What could not be copied is missing from the copy, as when it is made in place.
      }
      done->store(true);
    });
  }

  bool UnderWay(const Ref<FileRef>& destination) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto found = workers_.find(destination->NativePath());
    return found != workers_.end() && !found->second.done->load();
  }

  // Returns once no copy to destination is under way.
  void Await(const Ref<FileRef>& destination) {
    Worker worker;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      auto found = workers_.find(destination->NativePath());
      if (found == workers_.end()) return;
      worker = std::move(found->second);
      workers_.erase(found);
    }
    worker.thread.join();
  }

  void AwaitAll() {
    std::map<String, Worker> workers;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& entry : workers) entry.second.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  std::mutex mutex_;
  std::map<String, Worker> workers_;
};

Copies& WorkerCopies() {
  static Copies copies;
  return copies;
}

Ref<FileRef> ShippedFolder(const String& name) {
  Ref<FileRef> shipped = SpecialFolder::ApplicationData();
  Ref<FileRef> source = shipped ? shipped->Child(name) : nullptr;
  return source && source->Directory() ? source : nullptr;
}

}  // namespace

Ref<FileRef> UserItem(const String& name) {
  Ref<FileRef> userData = SpecialFolder::UserData();
  return userData ? userData->Child(name) : nullptr;
}

Ref<FileRef> Item(const String& name) {
  Ref<FileRef> item = UserItem(name);
  if (!item) return item;
  WorkerCopies().Await(item);
  if (item->Exists()) return item;
  if (Ref<FileRef> source = ShippedFolder(name)) CopyFolder(source, item);
  return item;
}

Ref<FileRef> FolderToRead(const String& name) {
  Ref<FileRef> folder = UserItem(name);
  if (!folder || (!WorkerCopies().UnderWay(folder) && folder->Exists())) return folder;
  Ref<FileRef> source = ShippedFolder(name);
  if (!source) return folder;
  WorkerCopies().Start(source, folder);
  return source;
}

Ref<FileRef> ExistingFile(const String& folderName, const String& name) {
  Ref<FileRef> folder = FolderToRead(folderName);
  if (!folder || !folder->Directory()) return nullptr;
  Ref<FileRef> file = folder->Child(name);
  return file && file->Exists() ? file : nullptr;
}

void AwaitCopies() { WorkerCopies().AwaitAll(); }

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
