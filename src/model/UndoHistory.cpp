#include "UndoHistory.h"

#include <cstdint>
#include <unordered_map>

// A snapshot keeps each list as runs of element versions (TFrozenRef). A run
// ends after an element whose identity (the address of its version) hashes
// to a chosen value, so the ends of runs depend on the elements, not on
// their positions: an edit changes only the runs that hold the elements it
// touched, and every other run is shared with the snapshot before.

namespace {

// About one element in `spread` ends a run: a power of two near the square
// root of the list's length, which keeps both the runs an edit copies and the
// list of runs each snapshot holds short. It changes only when the length
// doubles, so consecutive snapshots cut their lists alike.
uint64_t RunSpread(int count) {
  uint64_t spread = 4;
  while (spread * spread < uint64_t(count)) spread *= 2;
  return spread;
}

// Every bit of the address is mixed into every bit of the hash (the last
// step of MurmurHash3). Elements sit at one stride apart in their blocks; a
// plain multiplication kept that regularity in the bits looked at, so that on
// some heap layouts most elements ended runs (every snapshot then held a long
// list of short runs) and elsewhere none did (long runs cut by the bound below,
// at positions an edit shifts, so an edit copied many of them).
bool EndsRun(const void* element, uint64_t spread) {
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(element));
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h % spread == 0;
}

template <typename T>
using TRun = std::vector<TFrozenRef<T>>;

template <typename T>
struct TFrozenList {
  std::vector<std::shared_ptr<const TRun<T>>> Runs;
  int Count = 0;
};

// Freezes the live list: every element gets (or keeps) its version, and runs
// equal to runs of the earlier snapshots are shared with them.
template <typename T>
TFrozenList<T> Freeze(const TObjectList<T>& live, const TFrozenList<T>* earlier1,
                      const TFrozenList<T>* earlier2) {
  std::unordered_map<const void*, const std::shared_ptr<const TRun<T>>*> known;
  for (const TFrozenList<T>* earlier : {earlier1, earlier2})
    if (earlier)
      for (const auto& run : earlier->Runs) known.emplace(run->front().Id(), &run);

  TFrozenList<T> out;
  out.Count = live.Count();
  const uint64_t spread = RunSpread(live.Count());
  // Bound: no run is longer than this, whatever the addresses.
  const size_t maxRun = size_t(2 * spread);
  TRun<T> run;
  auto endRun = [&] {
    if (run.empty()) return;
    const auto it = known.find(run.front().Id());
    if (it != known.end() && **it->second == run)  // the same elements, by identity
      out.Runs.push_back(*it->second);
    else
      out.Runs.push_back(std::make_shared<const TRun<T>>(run.begin(), run.end()));
    run.clear();
  };
  for (int i = 0; i < live.Count(); ++i) {
    run.push_back(live.Frozen(i));
    if (EndsRun(run.back().Id(), spread) || run.size() >= maxRun) endRun();
  }
  endRun();
  out.Runs.shrink_to_fit();
  return out;
}

// Copies the frozen elements into a live list; each copy keeps the version it
// came from, so an element that stays unchanged is shared again.
template <typename T>
void Thaw(const TFrozenList<T>& frozen, TObjectList<T>& out) {
  out.Reserve(frozen.Count);
  for (const auto& run : frozen.Runs)
    for (const auto& element : *run) out.AddFrozen(element);
}

}  // namespace

class TMapSnapshot {
 public:
  TFrozenList<TMapLine> Lines;
  TFrozenList<TMapSymbol> Symbols;
  TFrozenList<TMapText> Texts;
  uint64_t Revision = 0;  // of the document it was taken from
};

TUndoHistory::TUndoHistory() = default;
TUndoHistory::~TUndoHistory() = default;

TUndoHistory::TSnapshotPtr TUndoHistory::Snapshot(const std::vector<TSnapshotPtr>& history,
                                                  const TMapData& live) const {
  const uint64_t revision = live.Revision();
  if (!history.empty() && history.back()->Revision == revision) return history.back();  // nothing changed since
  const TMapSnapshot* a = FUndo.empty() ? nullptr : FUndo.back().get();
  const TMapSnapshot* b = FRedo.empty() ? nullptr : FRedo.back().get();
  auto snapshot = std::make_shared<TMapSnapshot>();
  snapshot->Lines = Freeze(live.Lines, a ? &a->Lines : nullptr, b ? &b->Lines : nullptr);
  snapshot->Symbols = Freeze(live.Symbols, a ? &a->Symbols : nullptr, b ? &b->Symbols : nullptr);
  snapshot->Texts = Freeze(live.Texts, a ? &a->Texts : nullptr, b ? &b->Texts : nullptr);
  snapshot->Revision = revision;
  return snapshot;
}

void TUndoHistory::Push(std::vector<TSnapshotPtr>& history, const TMapData& live) {
  history.push_back(Snapshot(history, live));
}

void TUndoHistory::SaveUndo(const TMapData& live) {
  Push(FUndo, live);
  FRedo.clear();
  if (FUndo.size() > size_t(MaxUndo)) FUndo.erase(FUndo.begin());
}

void TUndoHistory::SaveMoveUndo(const TMapData& live) {
  if (FMoveUndoSaved) return;
  SaveUndo(live);
  FMoveUndoSaved = true;
}

// Everything that can fail comes first (the snapshot of live, the document
// made from the one restored, the caller's preparation of it, room in the
// other history); only then do the histories change.
std::unique_ptr<TMapData> TUndoHistory::Restore(std::vector<TSnapshotPtr>& from,
                                                std::vector<TSnapshotPtr>& to, const TMapData& live,
                                                const TPrepare& prepare) {
  if (from.empty()) return nullptr;
  TSnapshotPtr current = Snapshot(to, live);
  auto data = std::make_unique<TMapData>();
  Thaw(from.back()->Lines, data->Lines);
  Thaw(from.back()->Symbols, data->Symbols);
  Thaw(from.back()->Texts, data->Texts);
  if (prepare) prepare(*data);
  to.reserve(to.size() + 1);
  // No limit here: the two histories together stay within MaxUndo.
  to.push_back(std::move(current));
  from.pop_back();
  return data;
}

std::unique_ptr<TMapData> TUndoHistory::Undo(const TMapData& live, const TPrepare& prepare) {
  return Restore(FUndo, FRedo, live, prepare);
}

std::unique_ptr<TMapData> TUndoHistory::Redo(const TMapData& live, const TPrepare& prepare) {
  return Restore(FRedo, FUndo, live, prepare);
}

void TUndoHistory::Clear() {
  FUndo.clear();
  FRedo.clear();
}
