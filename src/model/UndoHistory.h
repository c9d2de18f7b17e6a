#pragma once
// The undo and redo histories of a document: stacks of whole-document
// snapshots. A snapshot of a document that did not change since the latest
// snapshot is that snapshot again; otherwise elements that did not change are
// shared by identity with the snapshots before, so an edit costs about the
// elements it changed, whatever it does to the order of the others.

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

  // Moves live to the redo history and returns the latest undo snapshot as a
  // new document to load; nullptr when there is nothing to undo.
  std::unique_ptr<TMapData> Undo(const TMapData& live);
  // The mirror image of Undo.
  std::unique_ptr<TMapData> Redo(const TMapData& live);

  int UndoCount() const { return int(FUndo.size()); }
  int RedoCount() const { return int(FRedo.size()); }
  void Clear();

 private:
  using TSnapshotPtr = std::shared_ptr<const TMapSnapshot>;
  void Push(std::vector<TSnapshotPtr>& history, const TMapData& live);
  std::unique_ptr<TMapData> Restore(std::vector<TSnapshotPtr>& from, std::vector<TSnapshotPtr>& to,
                                    const TMapData& live);

  std::vector<TSnapshotPtr> FUndo;  // the last entry is the most recent
  std::vector<TSnapshotPtr> FRedo;
  bool FMoveUndoSaved = false;
};
