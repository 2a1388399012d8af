// Loading DTD and entity text, the reuse of the single-entry DTD cache, and the
// flattened copies of parsed DTDs in the Cached folder.
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/runtime/BinaryStream.h"
#include "text/Files.h"
#include "validation/DocumentValidation.h"
#include "validation/DtdResolver.h"
#include "validation/AppDtdManager.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "xml/ByteRoutines.h"

namespace DocumentValidation {
namespace {
struct CacheSlot {
  std::mutex lock;
  std::shared_ptr<const CachedDTD> entry;
};
// Never torn down: a worker thread may still validate as the process ends.
CacheSlot& Slot() {
  static CacheSlot* slot = new CacheSlot();
  return *slot;
}
}  // namespace

std::shared_ptr<const CachedDTD> DTDCache() {
  std::lock_guard<std::mutex> hold(Slot().lock);
  return Slot().entry;
}

void SetDTDCache(std::shared_ptr<const CachedDTD> entry) {
  {
    std::lock_guard<std::mutex> hold(Slot().lock);
    Slot().entry.swap(entry);
  }
  // The entry replaced goes here (unless a reader still holds it), outside the lock.
}
}  // namespace DocumentValidation

namespace DtdResolver {

namespace {

const char kMarker[] = "\"<'usecache<'\"";

void ClearDTDCacheNow() { DocumentValidation::SetDTDCache(nullptr); }

// Keeps a folder among the default search folders for the length of a scope.
class SearchFolderScope {
 public:
  explicit SearchFolderScope(const Ref<FileRef>& folder) : folder_(folder) {
    Files::AddToDefaultFind(folder_);
  }
  ~SearchFolderScope() { Files::RemoveFromDefaultFind(folder_); }
  SearchFolderScope(const SearchFolderScope&) = delete;
  SearchFolderScope& operator=(const SearchFolderScope&) = delete;

 private:
  Ref<FileRef> folder_;
};

String DateText(Double seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", seconds);
  return buffer;
}

// The source a flattened copy was saved from, read from its first line; nil when the
// copy has no such line.
Ref<FileRef> SourceOfCopy(const Ref<FileRef>& copy) {
  static const String kStart = "<!-- Cached copy of ";
  const String head = Files::ReadFileBytes(copy, 4096);
  if (head.compare(0, kStart.size(), kStart) != 0) return nullptr;
  const std::size_t end = head.find(' ', kStart.size());
  if (end == String::npos) return nullptr;
  String path;
  if (!FileRef::PathFromFileURL(head.substr(kStart.size(), end - kStart.size()), path)) return nullptr;
  return New<FileRef>(path);
}

}  // namespace

Tessel CacheMarker() { return Tessel(kMarker, 14); }

String CachedCopyHeader(const Ref<FileRef>& source) {
  // The URL form percent-encodes what could end the comment early.
  String url = FileRef::FileURLFromPath(source->NativePath());
  for (std::size_t p = url.find("--"); p != String::npos; p = url.find("--", p)) url.replace(p + 1, 1, "%2D");
  // The date to the nanosecond and the size: a copy made of a DTD that was saved again
  // within the same second no longer stands for it.
  const FileRef::Stamp stamp = source->FileStamp();
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, ".%09lld",
                static_cast<long long>(stamp.modifiedNanoseconds % 1000000000));
  return "<!-- Cached copy of " + url + " modified " + DateText(Files::GetModificationDate(source)) +
         fraction + " size " + std::to_string(stamp.size) + " -->\n";
}

Ref<FileRef> GetCachedDTDFile(const Ref<FileRef>& f) {
  const Ref<FileRef> cachedFolder = DTDCachedFolder();
  if (!f || !f->Exists() || !cachedFolder) return f;
  Ref<FileRef> c = cachedFolder->Child(f->Name());
  if (!c || !c->Exists() || c->Directory() || !Files::CanReadFile(c) || c->Length() <= 0) return f;
  if (!ByteRoutines::StrEqualsB(c->Name(), f->Name())) return f;
  // Only a copy saved from this very file, as it is now, stands for it.
  const String header = CachedCopyHeader(f);
  if (Files::ReadFileBytes(c, static_cast<Integer>(header.size())) != header) return f;
  return c;
}

Boolean GetDTDData(const Tessel& publicId, const Tessel& systemId, Tessel& data, Ref<FileRef>& file,
                   Boolean useCache, Boolean isDTD, Boolean dontAsk, Ref<AppDtdManager>* reused,
                   const String& holder, VerdictRef* unreadable) {
  data = Tessel::New();
  file = nullptr;
  if (IsEmpty(publicId) && IsEmpty(systemId)) return true;

  Ref<FileRef> f = GetDTDFile(publicId, systemId, isDTD, dontAsk, holder);
  if (!f || !f->Exists()) return false;

  if (isDTD) {
    f = GetCachedDTDFile(f);
    const std::shared_ptr<const DocumentValidation::CachedDTD> entry = DocumentValidation::DTDCache();
    const Ref<AppDtdManager> cached = entry ? entry->manager : nullptr;
    if (useCache && cached && entry->file && Files::FilesAreSame(f, entry->file)) {
      if (f->FileStamp() == entry->stamp) {
        // The entity check may look for files: it follows this call's "don't ask".
        cached->DontAskForResources = dontAsk;
        Boolean missing = false;
        Boolean changed;
        {
          SearchFolderScope scope(f->Parent());
          changed = cached->ExternalDTDEntitiesChanged(missing);
        }
        if (missing) return false;
        if (!changed) {
          data = CacheMarker();
          file = f;
          if (reused) *reused = cached;
          return true;
        }
      } else {
        ClearDTDCacheNow();
      }
    }
  }

  const Int64 length = f->Length();
  const Double kb = static_cast<Double>(length) / 1024.0;
  if (!CurrentValidationHost().AskUserFreeMemoryKBProceed(static_cast<Integer>(3 * kb),
                                                          static_cast<Integer>(4 * kb), "load the DTD")) {
    data = Tessel("Not enough memory to load the DTD.");
    return false;
  }
  if (length > kMaxDTDFileBytes) {
    data = Tessel("The file '" + f->Name() + "' is larger than " +
                  std::to_string(kMaxDTDFileBytes / (1024 * 1024)) + " MB and was not read.");
    return false;
  }

  VerdictRef error;
  const Tessel text = Files::ReadExternalText(f, error);
  if (error) {
    String reason = TextOf(error->Reason);
    if (error->CharPos >= 0 && error->Line > 0)
      reason += " At byte " + std::to_string(error->CharPos) + ", line " + std::to_string(error->Line) +
                ", column " + std::to_string(error->Column) + " of the file '" + f->Name() + "'.";
    data = Tessel(reason);
    if (unreadable) *unreadable = error;
    return false;
  }
  data = text.IsNil() ? Tessel::New() : text;
  file = f;
  return true;
}

void ClearDTDCache() { ValidationGuard::WhenIdle(ClearDTDCacheNow); }

Boolean CanCacheDTD() {
  const std::shared_ptr<const DocumentValidation::CachedDTD> entry = DocumentValidation::DTDCache();
  const Ref<FileRef> cachedFolder = DTDCachedFolder();
  return entry && entry->manager && entry->file && entry->file->Exists() && cachedFolder &&
         cachedFolder->Exists();
}

Boolean MenuClearDTDCache_Action() {
  ClearDTDCache();
  return true;
}

Boolean DTDSaveDTDCacheToDisk_Action() {
  // The manager is rendered while no validation uses it: a job may be validating with it, or
  // be about to put another in its place.
  ValidationGuard::WhenIdle([] {
    const std::shared_ptr<const DocumentValidation::CachedDTD> entry = DocumentValidation::DTDCache();
    const Ref<FileRef> cachedFolder = DTDCachedFolder();
    if (!cachedFolder || !entry || !entry->manager || !entry->file) return;
    // A cache filled from a flattened copy is saved again under the copy's own source.
    Ref<FileRef> source = entry->file;
    if (Ref<FileRef> parent = source->Parent(); parent && Files::FilesAreSame(parent, cachedFolder))
      if (Ref<FileRef> original = SourceOfCopy(source)) source = original;

    Ref<FileRef> c = cachedFolder->Child(source->Name());
    const String text = CachedCopyHeader(source) + TextOf(entry->manager->RenderActiveRules());
    if (!c || !Files::WriteFile(c, text, "Arbolet Document"))
      Files::BeepBox("Can't write the cached DTD file.");
    else
      Files::BeepBox("The cached DTD file was created OK.");
  });
  return true;
}

}  // namespace DtdResolver
