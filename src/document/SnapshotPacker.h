// SnapshotPacker: packs a document's undo snapshots on a worker thread of its own, so that a
// change of a large document never waits for the state it left to be compressed, and unpacks
// ahead the snapshots Undo and Redo bring back next, so that a step never waits for that
// either: an unpack goes before the packs that wait, and a pack under way gives way to it
// (it starts again after it). Large texts the document lets go are freed there too, and the
// pages of a tree it disposed given back, so that giving pages back costs the document's
// thread nothing. The texts and packed forms it
// reads are shared and read-only; what it makes waits here until the document's thread takes
// it, and that thread is nudged (through MainThread's queue) when there is some.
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
  // One text packed or unpacked: the snapshot's id, the text (packed: the one it packed, so
  // that the taker can tell it is still the snapshot's; unpacked: the text again, nil when it
  // failed) and the packed form (packed: empty when it did not shrink; unpacked: the one it
  // unpacked).
  struct Packed {
    Integer id = 0;
    Tessel text;
    PackedText packed;
    Boolean unpacked = false;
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
  // Unpacks packed, snapshot id's, before the packs that wait; a pack under way stops within a
  // stretch and is done again afterwards.
  void Unpack(Integer id, const PackedText& packed);
  // Lets text go on the worker (freed there when this was its last handle).
  void Release(Tessel text);
  // Has the worker give the pages of the small blocks' emptied chunks back to the system (a
  // disposed tree's, which the allocator keeps for the next tree).
  void GiveBackPages();
  // Waits until the unpack asked for snapshot id has finished (at once when none is asked).
  void WaitUnpacked(Integer id);
  // The packs finished since the last call.
  std::vector<Packed> Take();
  // Waits until everything asked for has finished.
  void Settle();
  // Forgets what was asked for and not begun, and what finished and was not taken.
  void Clear();
  // Clear, and ready runs no more: the packer may outlive its document.
  void Detach();

 private:
  struct Shared {
    std::mutex lock;
    std::condition_variable_any changed;
    std::deque<Packed> waiting;
    std::deque<Tessel> released;
    Boolean giveBackPages = false;
    std::vector<Packed> finished;
    Boolean working = false;
    // The job under way (while working): its id, whether it unpacks, and the stop that makes a
    // pack give way to an unpack.
    Integer workingId = 0;
    Boolean workingUnpacks = false;
    std::stop_source giveWay;
    std::function<void()> ready;
  };
  void Ask(Packed job);
  // Tells the worker there is work, starting it the first time.
  void Wake();
  // Whether an unpack for id waits or is under way.
  static Boolean Unpacking(const Shared& shared, Integer id);
  static void Work(std::stop_token stop, const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::jthread worker_;
};
