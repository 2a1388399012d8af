// Resolution through the system's XML catalogs, on libxml2's catalog code. The library is
// loaded at the first look-up, not at start: most runs (a command line validating a file
// with its DTD beside it) never ask a catalog, and would pay for loading it and the
// libraries it needs on every start.
#include "validation/SystemCatalog.h"

#include <dlfcn.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/runtime/BinaryStream.h"
#include "validation/DtdResolver.h"

namespace SystemCatalog {

namespace {

// The functions of libxml2 used here, taken from the library loaded on first use; the
// headers give their types only. Its thread-local globals are reached through their
// accessors, as its own macros do.
struct Library {
  decltype(&::xmlInitParser) initParser = nullptr;
  decltype(&::xmlSetGenericErrorFunc) setGenericErrorFunc = nullptr;
  decltype(&::xmlSetStructuredErrorFunc) setStructuredErrorFunc = nullptr;
  decltype(&::__xmlGenericError) genericError = nullptr;
  decltype(&::__xmlGenericErrorContext) genericErrorContext = nullptr;
  decltype(&::__xmlStructuredError) structuredError = nullptr;
  decltype(&::__xmlStructuredErrorContext) structuredErrorContext = nullptr;
  decltype(&::xmlRegisterInputCallbacks) registerInputCallbacks = nullptr;
  decltype(&::xmlPopInputCallbacks) popInputCallbacks = nullptr;
  decltype(&::xmlCatalogAddLocal) catalogAddLocal = nullptr;
  decltype(&::xmlCatalogFreeLocal) catalogFreeLocal = nullptr;
  decltype(&::xmlCatalogLocalResolve) catalogLocalResolve = nullptr;
  decltype(&::xmlCatalogCleanup) catalogCleanup = nullptr;
  xmlFreeFunc* free = nullptr;
  bool ready = false;
};

// Loads the library once; nil when it or one of its functions cannot be had (then no
// catalog answers).
const Library* Lib() {
  static const Library library = [] {
    Library l;
    void* handle = ::dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return l;
    bool all = true;
    const auto take = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
      all = all && function;
    };
    take(l.initParser, "xmlInitParser");
    take(l.setGenericErrorFunc, "xmlSetGenericErrorFunc");
    take(l.setStructuredErrorFunc, "xmlSetStructuredErrorFunc");
    take(l.genericError, "__xmlGenericError");
    take(l.genericErrorContext, "__xmlGenericErrorContext");
    take(l.structuredError, "__xmlStructuredError");
    take(l.structuredErrorContext, "__xmlStructuredErrorContext");
    take(l.registerInputCallbacks, "xmlRegisterInputCallbacks");
    take(l.popInputCallbacks, "xmlPopInputCallbacks");
    take(l.catalogAddLocal, "xmlCatalogAddLocal");
    take(l.catalogFreeLocal, "xmlCatalogFreeLocal");
    take(l.catalogLocalResolve, "xmlCatalogLocalResolve");
    take(l.catalogCleanup, "xmlCatalogCleanup");
    take(l.free, "xmlFree");
    l.ready = all;
    return l;
  }();
  return library.ready ? &library : nullptr;
}

// Set while this thread is inside a catalog look-up: libxml2 then opens every file
// through the reader below, and nothing else of the process is affected.
thread_local bool tLookingUp = false;

std::mutex gMutex;
// One list per catalog file, in the order of XML_CATALOG_FILES, so that a catalog that
// loops only loses its own entries.
std::vector<void*> gLists;
bool gLoaded = false;
String gCatalogFiles;  // XML_CATALOG_FILES as the lists were made from it

// The local absolute path a catalog reference names: an absolute path as it stands, a
// "file:" URL read as such; false for any other URL and for a relative path.
bool LocalPath(const String& reference, String& path) {
  if (reference.empty() || reference.find('\0') != String::npos) return false;
  if (reference[0] == '/') {
    path = reference;
    return true;
  }
  return FileRef::PathFromFileURL(reference, path) && !path.empty() && path[0] == '/';
}

// The reader of catalog files: local regular files only, opened without blocking (a
// FIFO is refused before anything is read from it), at most kMaxDTDFileBytes. A file it
// refuses still gets a context, one that fails at the first read: libxml2 would
// otherwise hand the name on to its own readers, the network's among them.
struct CatalogFile {
  bool refused = true;
  String text;
  std::size_t at = 0;
};

int MatchesEverything(const char*) { return tLookingUp ? 1 : 0; }

void* OpenCatalogFile(const char* uri) {
  auto* file = new CatalogFile;
  String path;
  if (!uri || !LocalPath(uri, path)) return file;
  Ref<BinaryStream> stream = New<FileRef>(path)->OpenRegularForReading();
  if (!stream) return file;
  bool tooLong = false;
  file->text = stream->ReadAll(DtdResolver::kMaxDTDFileBytes, tooLong);
  file->refused = tooLong;
  return file;
}

int ReadCatalogFile(void* context, char* buffer, int length) {
  auto* file = static_cast<CatalogFile*>(context);
  if (file->refused) return -1;
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), file->text.size() - file->at);
  file->text.copy(buffer, n, file->at);
  file->at += n;
  return static_cast<int>(n);
}

int CloseCatalogFile(void* context) {
  delete static_cast<CatalogFile*>(context);
  return 0;
}

// Set when a look-up ran into a catalog that leads back to itself.
thread_local bool tLoopSeen = false;

void IgnoreMessage(void*, const char*, ...) {}
#if LIBXML_VERSION >= 21200
void IgnoreError(void*, const xmlError* error) {
#else
void IgnoreError(void*, xmlErrorPtr error) {
#endif
  if (error && error->code == XML_CATALOG_RECURSION) tLoopSeen = true;
}

// A catalog look-up on this thread: libxml2's messages silenced, its files read by the
// reader above (registered last, it is asked first). The previous handlers and readers
// come back afterwards.
class LookUp {
 public:
  explicit LookUp(const Library& lib)
      : lib_(lib),
        generic_(*lib.genericError()),
        genericContext_(*lib.genericErrorContext()),
        structured_(*lib.structuredError()),
        structuredContext_(*lib.structuredErrorContext()) {
    lib.initParser();  // the default readers first, so that ours comes after them
    lib.setGenericErrorFunc(nullptr, IgnoreMessage);
    lib.setStructuredErrorFunc(nullptr, IgnoreError);
    registered_ =
        lib.registerInputCallbacks(MatchesEverything, OpenCatalogFile, ReadCatalogFile, CloseCatalogFile) >= 0;
    tLookingUp = true;
  }
  ~LookUp() {
    tLookingUp = false;
    if (registered_) lib_.popInputCallbacks();
    lib_.setStructuredErrorFunc(structuredContext_, structured_);
    lib_.setGenericErrorFunc(genericContext_, generic_);
  }
  LookUp(const LookUp&) = delete;
  LookUp& operator=(const LookUp&) = delete;
  bool Ready() const { return registered_; }

 private:
  const Library& lib_;
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
  bool registered_ = false;
};

String CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? String(buffer) : String();
}

// Forgets the lists, and with a reset every catalog file libxml2 has read.
void DropLists(const Library& lib, bool reset) {
  for (void* list : gLists) lib.catalogFreeLocal(list);
  gLists.clear();
  gLoaded = false;
  if (reset) lib.catalogCleanup();
}

// Makes the lists (the files are read when first needed) when XML_CATALOG_FILES changed
// since they were made: unset means /etc/xml/catalog, empty means none; names are
// separated by white space.
void MakeReady(const Library& lib) {
  const char* variable = std::getenv("XML_CATALOG_FILES");
  const String files = variable ? String("=") + variable : String();
  if (gLoaded && files == gCatalogFiles) return;
  DropLists(lib, false);
  const String names = variable ? String(variable) : String("file:///etc/xml/catalog");
  std::size_t start = 0;
  while ((start = names.find_first_not_of(" \t\r\n", start)) != String::npos) {
    const std::size_t end = std::min(names.find_first_of(" \t\r\n", start), names.size());
    String name = names.substr(start, end - start);
    // A relative name in the variable is the user's own, taken as a shell would.
    if (name[0] != '/' && name.find(':') == String::npos) name = CurrentFolder() + "/" + name;
    if (void* list = lib.catalogAddLocal(nullptr, reinterpret_cast<const xmlChar*>(name.c_str())))
      gLists.push_back(list);
    start = end;
  }
  gLoaded = true;
  gCatalogFiles = files;
}

// The first answer of the catalog files, in order, for the public or the system
// identifier. A look-up stopped by a loop of catalogs leaves libxml2's loaded catalogs
// unable to answer later ones: they are then read again, and the next file is asked.
xmlChar* Ask(const Library& lib, const xmlChar* publicId, const xmlChar* systemId) {
  for (std::size_t i = 0; i < gLists.size(); ++i) {
    tLoopSeen = false;
    xmlChar* answer = lib.catalogLocalResolve(gLists[i], publicId, systemId);
    if (tLoopSeen) {
      DropLists(lib, true);
      MakeReady(lib);
    }
    if (answer) return answer;
  }
  return nullptr;
}

// The catalog's answer turned into a file: a readable regular file, links followed.
Ref<FileRef> Usable(const Library& lib, xmlChar* answer, String* offered) {
  if (!answer) return nullptr;
  String path;
  const bool local = LocalPath(reinterpret_cast<const char*>(answer), path);
  (*lib.free)(answer);
  if (!local) return nullptr;
  Ref<FileRef> file = New<FileRef>(FileRef::CleanPath(path));
  if (file->RegularFile() && ::access(file->NativePath().c_str(), R_OK) == 0) return file;
  path = file->NativePath();
  if (offered && offered->empty()) *offered = path;
  return nullptr;
}

}  // namespace

Ref<FileRef> Resolve(const String& publicId, const String& systemId, String* offered) {
  const bool hasPublic = !publicId.empty() && publicId.find('\0') == String::npos;
  const bool hasSystem = !systemId.empty() && systemId.find('\0') == String::npos;
  if (!hasPublic && !hasSystem) return nullptr;

  std::lock_guard<std::mutex> lock(gMutex);
  const Library* lib = Lib();
  if (!lib) return nullptr;
  LookUp scope(*lib);
  // Without our reader libxml2 could fetch a catalog from the network: look nothing up.
  if (!scope.Ready()) return nullptr;
  MakeReady(*lib);
  auto text = [](const String& t) { return reinterpret_cast<const xmlChar*>(t.c_str()); };
  if (hasPublic)
    if (Ref<FileRef> found = Usable(*lib, Ask(*lib, text(publicId), nullptr), offered)) return found;
  if (hasSystem)
    if (Ref<FileRef> found = Usable(*lib, Ask(*lib, nullptr, text(systemId)), offered)) return found;
  return nullptr;
}

}  // namespace SystemCatalog
