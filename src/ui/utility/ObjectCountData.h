// One snapshot of the diagnostics window: the program's live windows and their controls,
// each with its class, an identifier and its reference count, combined by class or not;
// the number of objects, the memory in use and the free memory. A snapshot never changes
// once taken; the window freezes snapshots and compares them with the present.
#pragma once

#include "platform/gui/ListBox.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class ObjectCountWindow;

class ObjectCountData : public RefObject {
 public:
  ObjectCountData();

  // One element per entry, parallel.
  Array<Integer> Ids;
  Array<Integer> Refs;
  Array<String> Classes;
  Array<Integer> Counts;
  // The number of objects; the memory in use and the free memory, in kilobytes.
  Integer Count = 0;
  Integer MemUsed = 0;
  Integer FreeRAM = 0;
  Boolean IsCombined = false;

  // Fills the record from the live objects; combine puts the objects of one class into one
  // entry (identifier and reference count 0, the count of objects in Counts).
  virtual void Collect(Boolean combine);
  // Shows the entries in the window's list and the totals in its labels.
  virtual void WriteToWin(ObjectCountWindow& window);
  virtual void SetCell(ListBox& list, Integer row, Integer column, const String& text);
  // The one-line text of a frozen snapshot.
  virtual String Summarise();
  // Shows, per class, how many objects fresh has more (or fewer) than this snapshot, and
  // the changes of the totals.
  virtual void WriteComparisonToWin(const Ref<ObjectCountData>& fresh, ObjectCountWindow& window);
  // The index of value in values; -1 when absent.
  virtual Integer InIntArray(const Array<Integer>& values, Integer value);

  // The number of objects of a class (summed over its entries).
  Integer CountOf(const String& className) const;
  // When the snapshot was taken (seconds since the epoch).
  Int64 TakenAt = 0;

  // The memory in use by the program and the free memory of the system, in kilobytes;
  // replaceable for tests.
  static Integer (*MemoryInUseKB)();
  static Integer (*FreeMemoryKB)();
};
