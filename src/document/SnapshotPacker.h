// SnapshotPacker: packs a document's undo snapshots on a worker thread of its own, so that a
// change of a large document never waits for the state it left to be compressed. The texts
// it packs are shared and read-only; what it packs waits here until the document's thread
// takes it, and that thread is nudged (through MainThread's queue) when there is some.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "document/PackedText.h"
#include "platform/bytes/Tessel.h"
#include "platform/runtime/Types.h"

class SnapshotPacker {
 public:
  // One text packed: the snapshot's id, the text it packed (so that the taker can tell it is
  // still the snapshot's) and its packed form (empty when it did not shrink).
  struct Packed {
    Integer id = 0;
    Tessel text;
    PackedText packed;
  };

  // ready: runs on the main thread, from its queue of posted work, some time after packs have
  // finished; never after the packer is gone.
  explicit SnapshotPacker(std::function<void()> ready);
  // A pack under way stops within one stretch of its text; the worker is waited for.
  ~SnapshotPacker();
  SnapshotPacker(const SnapshotPacker&) = delete;
  SnapshotPacker& operator=(const SnapshotPacker&) = delete;

  // Packs text, snapshot id's, after those asked for before it.
  void Pack(Integer id, const Tessel& text);
  // The packs finished since the last call.
  std::vector<Packed> Take();
  // Waits until every pack asked for has finished.
  void Settle();
  // Forgets the packs asked for and not begun, and those finished and not taken.
  void Clear();

 private:
  struct Shared {
    std::mutex lock;
    std::condition_variable_any changed;
    std::deque<Packed> waiting;
    std::vector<Packed> finished;
    Boolean packing = false;
    std::function<void()> ready;
  };
  static void Work(std::stop_token stop, const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::jthread worker_;
};
