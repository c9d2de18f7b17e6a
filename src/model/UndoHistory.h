#pragma once
// The undo and redo histories of a document: stacks of whole-document
// snapshots. A snapshot of a document that did not change since the latest
// snapshot is that snapshot again; otherwise elements that did not change are
// shared by identity with the snapshots before, so an edit costs about the
// elements it changed, whatever it does to the order of the others.

#include <functional>
#include <memory>
#include <vector>

#include "MapModel.h"

// Most undo snapshots kept.
constexpr int MaxUndo = 100;

class TMapSnapshot;

class TUndoHistory {
 public:
  TUndoHistory();
  ~TUndoHistory();
  TUndoHistory(const TUndoHistory&) = delete;
  TUndoHistory& operator=(const TUndoHistory&) = delete;

  // Records live as the state before a change: appends a snapshot to the
  // undo history, empties the redo history and drops the oldest snapshot
  // beyond MaxUndo.
  void SaveUndo(const TMapData& live);
  // SaveUndo once per move gesture: nothing when a snapshot was already
  // recorded since the last EndMove.
  void SaveMoveUndo(const TMapData& live);
  void EndMove() { FMoveUndoSaved = false; }
  bool MoveUndoSaved() const { return FMoveUndoSaved; }
  // Forgets the latest undo snapshot: the change it was recorded for was
  // taken back by hand (a move gesture given up). Ends the move gesture.
  void DropLatest() {
    if (!FUndo.empty()) FUndo.pop_back();
    FMoveUndoSaved = false;
  }

  // Readies a restored document before the histories change (may throw).
  using TPrepare = std::function<void(TMapData&)>;
  // Moves live to the redo history and returns the latest undo snapshot as a
  // new document to load, readied by prepare; nullptr when there is nothing
  // to undo. When it throws (out of memory, or prepare), both histories are
  // as they were.
  std::unique_ptr<TMapData> Undo(const TMapData& live, const TPrepare& prepare = {});
  // The mirror image of Undo.
  std::unique_ptr<TMapData> Redo(const TMapData& live, const TPrepare& prepare = {});

  int UndoCount() const { return int(FUndo.size()); }
  int RedoCount() const { return int(FRedo.size()); }
  void Clear();

 private:
  using TSnapshotPtr = std::shared_ptr<const TMapSnapshot>;
  // The snapshot of live to append to history (its last one when live did not change since).
  TSnapshotPtr Snapshot(const std::vector<TSnapshotPtr>& history, const TMapData& live) const;
  void Push(std::vector<TSnapshotPtr>& history, const TMapData& live);
  std::unique_ptr<TMapData> Restore(std::vector<TSnapshotPtr>& from, std::vector<TSnapshotPtr>& to,
                                    const TMapData& live, const TPrepare& prepare);

  std::vector<TSnapshotPtr> FUndo;  // the last entry is the most recent
  std::vector<TSnapshotPtr> FRedo;
  bool FMoveUndoSaved = false;
};
