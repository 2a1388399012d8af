#include "text/EncodingCatalog.h"

#include <map>
#include <mutex>

#include "platform/runtime/TextConverter.h"
#include "text/EncodingServices.h"
#include "text/EncodingConverter.h"
#include "text/EncodingSupport.h"
#include "xml/BusyCursorOff.h"

namespace EncodingCatalog {
namespace {

struct Registry {
  Array<Ref<::Encoding>> encs;
  Ref<::Encoding> gUTF8;
  // Lower-cased internet name -> entry.
  std::map<String, Ref<::Encoding>> NetNameDict;
  // The admission test: a converter from a private UTF-8 descriptor; made by the first Add.
  Ref<EncodingConverter> EncTest;
  // Entries still to be added (AddLater).
  std::function<void()> later;
};

Registry& R() {
  static Registry registry;
  return registry;
}

// Validation jobs ask on their own threads while the main thread does, and the first question
// may fill the registry (the entries put off, the UTF-8 entry kept): every routine here holds
// this lock (the entries put off are added under it, through Add).
std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

// The registry with the entries put off added: for every question but the Unicode ones.
Registry& Complete() {
  Registry& r = R();
  if (r.later) {
    const std::function<void()> build = std::move(r.later);
    r.later = nullptr;
    build();
  }
  return r;
}

}  // namespace

void Add(const Ref<::Encoding>& entry) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  Registry& r = Complete();  // in the order of the adding
  if (!r.EncTest) r.EncTest = New<EncodingConverter>(New<::Encoding>(), nullptr);
  r.EncTest->pTo = entry;
  if (!r.EncTest->CanConvert()) return;
  r.encs.Append(entry);
  String key = EncodingSupport::Lowercase(ConvertEncoding(entry->NetName(), Encodings::UTF8()));
  if (!key.empty())
    r.NetNameDict[key] = entry;
  else
    Diagnostics::Assert(entry->NetName().empty(), "argh");
}

void Add(Integer utf, Boolean bigEndian) { Add(New<::Encoding>(utf, bigEndian)); }

void Add(const Ref<TextEncoding>& enc, const String& nickName) {
  if (enc) Add(New<::Encoding>(enc, nickName));
}

void Add(const String& nickName, Integer base) { Add(GetTextEncoding(base, 0, 0), nickName); }

void AddSep() {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  Complete().encs.Append(nullptr);
}

void AddLater(std::function<void()> build) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  Complete();
  R().later = std::move(build);
}

Integer Count() {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  return Complete().encs.Ubound();
}

Ref<::Encoding> Item(Integer index) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  return Complete().encs[index];
}

Integer IndexOf(const Ref<TextEncoding>& enc) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  if (!enc) return -1;
  Ref<::Encoding> probe = New<::Encoding>(enc, String());
  const Array<Ref<::Encoding>>& encs = Complete().encs;
  for (Integer i = encs.Ubound(); i >= 0; --i)
    if (probe->Equals(encs[i])) return i;
  return -1;
}

Ref<::Encoding> Get(const Ref<TextEncoding>& enc) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  Integer i = IndexOf(enc);
  return i < 0 ? nullptr : R().encs[i];
}

Integer IndexOf(const String& name) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  const Array<Ref<::Encoding>>& encs = Complete().encs;
  for (Integer i = encs.Ubound(); i >= 0; --i)
    if (encs[i] && EncodingSupport::EqualsIgnoringCase(encs[i]->Name(), name)) return i;
  return -1;
}

Ref<::Encoding> Get(const String& name) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  Integer i = IndexOf(name);
  return i < 0 ? nullptr : R().encs[i];
}

Ref<::Encoding> Get(Integer utf, Boolean bigEndian) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  const Array<Ref<::Encoding>>& encs = R().encs;
  for (Integer i = encs.Ubound(); i >= 0; --i)
    if (encs[i] && encs[i]->UTF == utf && encs[i]->BE == bigEndian) return encs[i];
  return nullptr;
}

Ref<::Encoding> GetNetName(const String& name) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  const String key = EncodingSupport::Lowercase(name);
  // A name the entries so far know is one no entry put off takes (those are not Unicode
  // forms): the common case, a document declaring "UTF-8", admits nothing more.
  const auto& index = R().NetNameDict;
  if (const auto known = index.find(key); known != index.end()) return known->second;
  const auto found = Complete().NetNameDict.find(key);
  return found == index.end() ? nullptr : found->second;
}

Ref<::Encoding> UTF8() {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  BusyCursorOff quiet;
  Registry& r = R();
  if (!r.gUTF8) r.gUTF8 = Get(8, true);
  return r.gUTF8;
}

String EncodingName(const Tessel& t) {
  switch (t.UTF()) {
    case 8:
      return "UTF-8";
    case 16:
      return t.BigEndian() ? "UTF-16" : "UTF-16-LE";
    case 32:
      return t.BigEndian() ? "UTF-32" : "UTF-32-LE";
    default:
      return String();
  }
}

Ref<::Encoding> EncodingOf(const Tessel& t) {
  if (t.UTF() == 0) return nullptr;
  return Get(t.UTF(), t.BigEndian());
}

Ref<::Encoding> ReadBOM(const Tessel& t) {
  Tessel copy = t.ObjectCopy();
  copy.SetUTF(0);
  copy.EncodingReadBOM();
  return EncodingOf(copy);
}

void Clear() {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  Registry& r = R();
  r.encs.Clear();
  r.gUTF8 = nullptr;
  r.NetNameDict.clear();
  r.EncTest = nullptr;
  r.later = nullptr;
}

}  // namespace EncodingCatalog
