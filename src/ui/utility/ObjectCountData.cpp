/*
 * Takes and shows snapshots of the live objects. Collect walks each non-nil window in the window
 * list and each of its controls. For every object it records the demangled class, an identifier
 * and the reference count, or only a count per class when combined. It then reads the memory
 * figures and the time. WriteToWin puts one snapshot into the diagnostics window's list and
 * labels, and WriteComparisonToWin puts there the per-class difference of two snapshots instead.
 * The four entry arrays stay parallel, one element per entry, and they are always filled and read
 * together.
 */
#include "ui/utility/ObjectCountData.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "services/Numbers.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/Date.h"
#include "ui/utility/ObjectCountWindow.h"

using Numbers::IntStr;

namespace {

// Demangles the dynamic type's name. When demangling fails, the raw mangled name is used instead.
// The buffer returned by __cxa_demangle is released with free.
String ClassName(const RefObject& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? String(name.get()) : String(mangled);
}

// An identifier that tells objects apart within one run.
Integer Identifier(const RefObject& object) {
  // The object's address shifted right by four bits, with its low 31 bits kept: an object at
  // 0x1230 gets 0x123, that is 291.
  return static_cast<Integer>(reinterpret_cast<std::uintptr_t>(&object) >> 4 & 0x7fffffff);
}

// The second field of /proc/self/statm counts resident pages, which are multiplied by the page
// size in KB: 1000 pages of 4096 bytes give 4000. An unreadable file gives 0.
Integer ResidentKB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return static_cast<Integer>(resident * (sysconf(_SC_PAGESIZE) / 1024));
}

// Reads the value on the MemAvailable: line of /proc/meminfo, which is already in kB. Gives 0 when
// no line has that key.
Integer AvailableKB() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream in(line);
    std::string key;
    long kb = 0;
    if (in >> key >> kb && key == "MemAvailable:") return static_cast<Integer>(kb);
  }
  return 0;
}

// Only positive changes get a plus sign: 5 gives "+5", -3 gives "-3" and 0 gives "0".
String Signed(Integer n) { return n > 0 ? "+" + IntStr(n) : IntStr(n); }

}  // namespace

// The default sources of the memory figures. Collect records 0 for either one that is set to null.
Integer (*ObjectCountData::MemoryInUseKB)() = ResidentKB;
Integer (*ObjectCountData::FreeMemoryKB)() = AvailableKB;

// Starts with one blank entry (empty class, zero counts), so the arrays are parallel and non-empty
// before any Collect. Collect clears it.
ObjectCountData::ObjectCountData() {
  Ids.Append(0);
  Refs.Append(0);
  Classes.Append(String());
  Counts.Append(0);
}

void ObjectCountData::Collect(Boolean combine) {
  IsCombined = combine;
  Ids.Clear();
  Refs.Clear();
  Classes.Clear();
  Counts.Clear();
  // In combined mode, classes are counted here and their entries are appended only after the walk,
  // in the map's sorted order of class names.
  std::map<String, Integer> perClass;
  Integer objects = 0;
  auto add = [&](const RefObject& object) {
    ++objects;
    const String name = ClassName(object);
    if (combine) {
      ++perClass[name];
      return;
    }
    Ids.Append(Identifier(object));
    // Less the handle this walk holds.
    Refs.Append(static_cast<Integer>(object.RefCount() - 1));
    Classes.Append(name);
    Counts.Append(1);
  };
  // Only windows and their controls are visited, and nil ones are skipped.
  for (Integer i = 0; i < WindowCount(); ++i) {
    const Ref<Window> w = WindowAt(i);
    if (!w) continue;
    add(*w);
    for (Integer c = 0; c < w->ControlCount(); ++c)
      if (const Ref<Control> control = w->ControlAt(c)) add(*control);
  }
  for (const auto& [name, count] : perClass) {
    Ids.Append(0);
    Refs.Append(0);
    Classes.Append(name);
    Counts.Append(count);
  }
  // Counts every visited object, whether combined or not.
  Count = objects;
  MemUsed = MemoryInUseKB ? MemoryInUseKB() : 0;
  FreeRAM = FreeMemoryKB ? FreeMemoryKB() : 0;
  TakenAt = static_cast<Int64>(std::time(nullptr));
}

void ObjectCountData::SetCell(ListBox& list, Integer row, Integer column, const String& text) {
  list.SetCell(row, column, text);
}

// Columns are 0 count, 1 class, 2 identifier and 3 reference count. The last two stay blank for
// combined snapshots, whose entries hold zeros there.
void ObjectCountData::WriteToWin(ObjectCountWindow& window) {
  ListBox& list = *window.treeView;
  list.DeleteAllRows();
  for (Integer k = 0; k <= Classes.Ubound(); ++k) {
    list.AddRow(IntStr(Counts[k]));
    const Integer row = list.ListCount() - 1;
    SetCell(list, row, 1, Classes[k]);
    SetCell(list, row, 2, IsCombined ? String() : IntStr(Ids[k]));
    SetCell(list, row, 3, IsCombined ? String() : IntStr(Refs[k]));
  }
  window.stObjCount->SetText("Objects: " + IntStr(Count));
  window.stMemUsed->SetText("MemUsed: " + IntStr(MemUsed) + " KB");
  window.stFreeMem->SetText("FreeMem: " + IntStr(FreeRAM) + " KB");
}

// Gives, for example, "14:03:09  120 objects, 52000 KB", with the time in local time.
String ObjectCountData::Summarise() {
  const std::time_t at = static_cast<std::time_t>(TakenAt);
  std::tm local{};
  localtime_r(&at, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  return String(clock) + "  " + IntStr(Count) + " objects, " + IntStr(MemUsed) + " KB";
}

// Sums Counts, so the result is the same for a combined snapshot (one entry holding the total) and
// an uncombined one (one entry of 1 per object).
Integer ObjectCountData::CountOf(const String& className) const {
  Integer n = 0;
  for (Integer k = 0; k <= Classes.Ubound(); ++k)
    if (Classes[k] == className) n += Counts[k];
  return n;
}

// Builds the net change per class: this snapshot's counts are subtracted and fresh's are added.
// Button 3 before and 5 now gives +2; a class with 2 objects found only in this snapshot gives -2.
// Classes with no net change are left out, and the rest are listed in sorted name order. Because
// counts are summed, combined and uncombined snapshots can be compared.
void ObjectCountData::WriteComparisonToWin(const Ref<ObjectCountData>& fresh, ObjectCountWindow& window) {
  ListBox& list = *window.treeView;
  list.DeleteAllRows();
  std::map<String, Integer> change;
  for (Integer k = 0; k <= Classes.Ubound(); ++k) change[Classes[k]] -= Counts[k];
  for (Integer k = 0; k <= fresh->Classes.Ubound(); ++k) change[fresh->Classes[k]] += fresh->Counts[k];
  for (const auto& [name, delta] : change) {
    if (delta == 0) continue;
    list.AddRow(Signed(delta));
    const Integer row = list.ListCount() - 1;
    SetCell(list, row, 1, name);
    SetCell(list, row, 2, String());
    SetCell(list, row, 3, String());
  }
  window.stObjCount->SetText("Objects: " + Signed(fresh->Count - Count));
  window.stMemUsed->SetText("MemUsed: " + Signed(fresh->MemUsed - MemUsed) + " KB");
  window.stFreeMem->SetText("FreeMem: " + Signed(fresh->FreeRAM - FreeRAM) + " KB");
}

// Linear search that returns the first matching index.
Integer ObjectCountData::InIntArray(const Array<Integer>& values, Integer value) {
  for (Integer k = 0; k <= values.Ubound(); ++k)
    if (values[k] == value) return k;
  return -1;
}
