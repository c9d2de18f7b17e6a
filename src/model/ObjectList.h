#pragma once
// An owning list: removing an element, clearing the list or destroying it
// frees the elements. The list hands its elements out for reading only
// (const T*); Edit is the one way to change an element in place.
//
// The list keeps a revision, a value taken from one process-wide counter at
// every change of its membership and at every Edit, so a list whose
// revision is the same as before has not changed.
//
// Undo snapshots (TUndoHistory) hold the elements as versions (TFrozenRef):
// a version stands for the live element as it is until the element changes,
// and then keeps a copy of it as it was. So a snapshot copies no element, and
// an element is copied once, when it first changes after a snapshot: Edit
// makes that copy before the element can be written, so no edit can reach a
// snapshot.
//
// Every element has a header in front of it: the header is the element's
// first version, so the first snapshot of a document allocates nothing per
// element. An element that leaves its list while a snapshot holds its first
// version stays where it is, unchanged, until the last snapshot lets go of it.
// Elements made with new get their header from TListElement's operator new;
// elements a list makes itself (added whole, copied) sit in blocks of many,
// one allocation for each block, and freed blocks go back to
// ElementBlockPool for the next list to fill.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "ListElement.h"

// The next value of the process-wide revision counter (never 0).
inline uint64_t NextRevision() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

namespace ObjectListDetail {

inline TVersionHead* HeadOf(const void* element) {
  return reinterpret_cast<TVersionHead*>(const_cast<char*>(static_cast<const char*>(element)) -
                                         sizeof(TVersionHead));
}

// What the header of an element whose first version holds a copy points to.
template <typename T>
struct TEdited {
  std::unique_ptr<const T> FirstCopy;
  TVersionHead* Current = nullptr;
};

template <typename T>
T* ElementOf(TVersionHead* head) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(head) + sizeof(TVersionHead));
}

template <typename T>
TVersionHead*& CurrentOf(TVersionHead* head) {
  return (head->Bits & TVersionHead::kCopied) ? static_cast<TEdited<T>*>(head->Edited)->Current : head->Current;
}

template <typename T>
const T& ValueOf(const TVersionHead* v) {
  if (v->Bits & TVersionHead::kElement) {
    if (v->Bits & TVersionHead::kCopied) return *static_cast<const TEdited<T>*>(v->Edited)->FirstCopy;
    return *ElementOf<T>(const_cast<TVersionHead*>(v));
  }
  return *static_cast<const T*>(v->Value);
}

// Frees an element that neither a list, nor whoever took it out, nor a
// snapshot holds any more.
template <typename T>
void FreeIfUnheld(TVersionHead* head) {
  if (head->Refs > 0 || (head->Bits & TVersionHead::kHeld)) return;
  if (head->Bits & TVersionHead::kCopied) delete static_cast<TEdited<T>*>(head->Edited);
  ElementOf<T>(head)->~T();
  FreeElementMemory(head);
}

template <typename T>
void Release(TVersionHead* v) noexcept {
  if (--v->Refs > 0) return;
  if (v->Bits & TVersionHead::kElement) {
    if (v->Bits & TVersionHead::kCopied) {
      // No snapshot needs the copy of the first version any more.
      auto* edited = static_cast<TEdited<T>*>(v->Edited);
      TVersionHead* current = edited->Current;
      delete edited;
      v->Bits &= ~uint32_t(TVersionHead::kCopied);
      v->Current = current;
    }
    FreeIfUnheld<T>(v);
  } else {
    if (v->Bits & TVersionHead::kOwned) delete static_cast<const T*>(v->Value);
    delete v;
  }
}

}  // namespace ObjectListDetail

template <typename T>
class TObjectList;

// A counted reference to one version of an element, as a snapshot holds it.
template <typename T>
class TFrozenRef {
 public:
  TFrozenRef() = default;
  TFrozenRef(const TFrozenRef& o) noexcept : FVersion(o.FVersion) {
    if (FVersion) ++FVersion->Refs;
  }
  TFrozenRef(TFrozenRef&& o) noexcept : FVersion(o.FVersion) { o.FVersion = nullptr; }
  TFrozenRef& operator=(TFrozenRef o) noexcept {
    std::swap(FVersion, o.FVersion);
    return *this;
  }
  ~TFrozenRef() {
    if (FVersion) ObjectListDetail::Release<T>(FVersion);
  }
  const T& Value() const { return ObjectListDetail::ValueOf<T>(FVersion); }
  // The version's identity: equal for references to the same version.
  const void* Id() const { return FVersion; }
  bool operator==(const TFrozenRef& o) const { return FVersion == o.FVersion; }
  bool operator!=(const TFrozenRef& o) const { return FVersion != o.FVersion; }

 private:
  friend class TObjectList<T>;
  explicit TFrozenRef(TVersionHead* v) noexcept : FVersion(v) { ++FVersion->Refs; }
  TVersionHead* FVersion = nullptr;
};

template <typename T>
class TObjectList {
  static_assert(std::is_base_of_v<TListElement, T>, "elements carry a version header");

 public:
  using Storage = std::vector<T*>;

  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&& o) noexcept { *this = std::move(o); }
  ~TObjectList() {
    ReleaseAll();
    CloseBlock();
  }
  TObjectList& operator=(TObjectList&& o) noexcept {
    if (this == &o) return *this;
    ReleaseAll();
    CloseBlock();
    FItems = std::move(o.FItems);
    FRevision = o.FRevision;
    FBlock = std::exchange(o.FBlock, nullptr);
    FBlockUsed = std::exchange(o.FBlockUsed, 0);
    FBlockSize = std::exchange(o.FBlockSize, 0);
    o.FItems.clear();
    o.Changed();
    return *this;
  }

  int Count() const { return int(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  const T* operator[](int i) const { return FItems[size_t(i)]; }
  const T* First() const { return FItems.empty() ? nullptr : FItems.front(); }
  const T* Last() const { return FItems.empty() ? nullptr : FItems.back(); }

  // Takes ownership of an element made by new (it is freed when adding fails).
  const T* Add(T* item) { return Insert(Count(), std::unique_ptr<T>(item)); }
  const T* Add(std::unique_ptr<T> item) { return Insert(Count(), std::move(item)); }
  // Adds a new element made from item, whole: a reader builds the element
  // and hands it in when it is complete.
  const T* Add(T&& item) { return AddWhole(std::move(item)); }
  const T* Add(const T& item) { return AddWhole(item); }
  // Takes ownership; the element goes to position i.
  const T* Insert(int i, std::unique_ptr<T> item) {
    FItems.insert(FItems.begin() + i, item.get());  // out of memory: the list stays as it was
    T* e = item.release();
    ObjectListDetail::HeadOf(e)->Bits |= TVersionHead::kHeld;
    Changed();
    return e;
  }
  // Moves the element at from to position to; the element stays the same.
  void Move(int from, int to) {
    if (from < to)
      std::rotate(FItems.begin() + from, FItems.begin() + from + 1, FItems.begin() + to + 1);
    else
      std::rotate(FItems.begin() + to, FItems.begin() + from, FItems.begin() + from + 1);
    Changed();
  }
  void Reserve(int n) { FItems.reserve(size_t(n)); }
  // Frees the element at i.
  void Delete(int i) {
    T* e = FItems[size_t(i)];
    Preserve(e, true);
    FItems.erase(FItems.begin() + i);
    Let(e);
    Changed();
  }
  // Frees item when it is in the list; returns its former index or -1.
  int Remove(const T* item) {
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == item) return int(i);
    return -1;
  }
  // Takes the element at i out of the list without freeing it; the caller
  // may change it (the snapshots keep it as it is now).
  std::shared_ptr<T> Extract(int i) {
    T* e = FItems[size_t(i)];
    Preserve(e, false);
    // The deleter does nothing until armed: when making the pointer runs out
    // of memory it is called at once, with e still in the list.
    std::shared_ptr<T> item(e, TUnhold());
    std::get_deleter<TUnhold>(item)->Armed = true;
    FItems.erase(FItems.begin() + i);
    DropCurrent(e);
    Changed();
    return item;
  }
  std::shared_ptr<T> ExtractLast() { return Extract(Count() - 1); }
  void Clear() {
    PreserveAll();
    ReleaseAll();
    FItems.clear();
    Changed();
  }

  // The one way to change an element in place: the snapshots that hold
  // item keep it as it is now, then change(T&) changes it. Returns false
  // (and calls nothing) when item is not in the list.
  template <typename F>
  bool Edit(const T* item, F&& change) {
    const int i = IndexOf(item);
    if (i < 0) return false;
    EditAt(i, std::forward<F>(change));
    return true;
  }
  template <typename F>
  void EditAt(int i, F&& change) {
    std::forward<F>(change)(*Unprotect(i));
  }

  uint64_t Revision() const { return FRevision; }
  // Makes now the copies that snapshots will need once the elements leave
  // (may run out of memory), so that dropping the list later needs none.
  void PreserveAll() const {
    for (T* e : FItems) Preserve(e, true);
  }

  // The version of the element at i for a snapshot, made when there is none.
  TFrozenRef<T> Frozen(int i) const {
    T* e = FItems[size_t(i)];
    TVersionHead* head = ObjectListDetail::HeadOf(e);
    TVersionHead*& current = ObjectListDetail::CurrentOf<T>(head);
    if (!current) {
      if (head->Refs == 0) {
        current = head;  // the first version is free to stand for the element again
      } else {
        auto* v = new TVersionHead;
        v->Value = e;
        current = v;
      }
      ++current->Refs;  // the list's own reference
    }
    return TFrozenRef<T>(current);
  }
  // Appends a copy of a snapshot's version; the new element keeps standing
  // for that version until it changes, so that it is shared again.
  void AddFrozen(const TFrozenRef<T>& version) {
    const T* e = Add(version.Value());
    ++version.FVersion->Refs;
    ObjectListDetail::CurrentOf<T>(ObjectListDetail::HeadOf(e)) = version.FVersion;
  }
  // Lets go of every version the list keeps for snapshots (the snapshots
  // keep theirs).
  void ForgetFrozen() const {
    for (T* e : FItems) {
      Preserve(e, false);
      DropCurrent(e);
    }
  }

  // Iterates as const T*.
  class const_iterator {
   public:
    explicit const_iterator(typename Storage::const_iterator it) : FIt(it) {}
    const T* operator*() const { return *FIt; }
    const_iterator& operator++() {
      ++FIt;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return FIt != o.FIt; }
    bool operator==(const const_iterator& o) const { return FIt == o.FIt; }

   private:
    typename Storage::const_iterator FIt;
  };
  const_iterator begin() const { return const_iterator(FItems.begin()); }
  const_iterator end() const { return const_iterator(FItems.end()); }

 private:
  void Changed() { FRevision = NextRevision(); }

  // Bytes from one slot of a block to the next.
  static constexpr size_t kStride = (sizeof(TVersionHead) + sizeof(T) + 7) / 8 * 8;
  static_assert(kStride / 8 <= 0xFF && alignof(T) <= 8, "an element fits a block's slot");
  // Bound: at most this many elements a block, so that a block stays well
  // under the size the allocator maps on its own (about 45 KB for lines).
  static constexpr uint32_t kMaxBlock = 256;

  template <typename U>
  const T* AddWhole(U&& item) {
    if (FItems.size() == FItems.capacity()) FItems.reserve(std::max<size_t>(16, 2 * FItems.size()));
    if (!FBlock || FBlockUsed == FBlockSize) {
      const uint32_t size = std::min(kMaxBlock, std::max<uint32_t>(16, 2 * FBlockSize));
      const size_t bytes = sizeof(TElementBlock) + size * kStride;
      void* memory = ElementBlockPool::Take(bytes);
      CloseBlock();
      FBlock = ::new (memory) TElementBlock();
      FBlock->Alive = 1;  // the list's own, while it fills the block
      FBlock->Bytes = uint32_t(bytes);
      FBlockUsed = 0;
      FBlockSize = size;
    }
    char* slot = reinterpret_cast<char*>(FBlock + 1) + size_t(FBlockUsed) * kStride;
    T* e = ::new (slot + sizeof(TVersionHead)) T(std::forward<U>(item));  // may throw: the slot stays free
    auto* head = ::new (slot) TVersionHead();
    head->Bits = TVersionHead::kElement | TVersionHead::kHeld | TVersionHead::kInBlock |
                 uint32_t(kStride / 8) << TVersionHead::kStrideShift | FBlockUsed << TVersionHead::kSlotShift;
    ++FBlockUsed;
    ++FBlock->Alive;
    FItems.push_back(e);  // room was made above
    Changed();
    return e;
  }
  void CloseBlock() noexcept {
    if (FBlock) TElementBlock::Release(FBlock);
    FBlock = nullptr;
    FBlockUsed = FBlockSize = 0;
  }

  // Frees an extracted element once its last owner lets go (and no snapshot
  // holds it).
  struct TUnhold {
    bool Armed = false;
    void operator()(T* p) const noexcept {
      if (!Armed) return;
      TVersionHead* head = ObjectListDetail::HeadOf(p);
      head->Bits &= ~uint32_t(TVersionHead::kHeld);
      ObjectListDetail::FreeIfUnheld<T>(head);
    }
  };

  T* Unprotect(int i) {
    T* e = FItems[size_t(i)];
    Preserve(e, false);
    DropCurrent(e);
    Changed();
    return e;
  }

  // Before the element e changes (leaving false) or leaves the list, its
  // current version, when a snapshot holds it, gets a copy of it. The first
  // version needs none when the element leaves: the element stays as it is
  // until the snapshots let go. A version that stands for an element of
  // another list (a document restored from a snapshot shares the versions of
  // the one it replaces until that one goes) is that list's to copy.
  static void Preserve(T* e, bool leaving) {
    using namespace ObjectListDetail;
    TVersionHead* head = HeadOf(e);
    TVersionHead* current = CurrentOf<T>(head);
    if (!current || current->Refs <= 1) return;
    if (current == head) {
      if (leaving) return;
      auto edited = std::make_unique<TEdited<T>>();
      edited->FirstCopy.reset(new T(*e));
      edited->Current = head->Current;
      head->Edited = edited.release();
      head->Bits |= TVersionHead::kCopied;
    } else if (!(current->Bits & (TVersionHead::kElement | TVersionHead::kOwned)) && current->Value == e) {
      current->Value = new T(*e);
      current->Bits |= TVersionHead::kOwned;
    }
  }
  // The list lets go of e's current version.
  static void DropCurrent(T* e) noexcept {
    using namespace ObjectListDetail;
    TVersionHead* head = HeadOf(e);
    TVersionHead*& current = CurrentOf<T>(head);
    TVersionHead* v = current;
    if (!v) return;
    current = nullptr;
    Release<T>(v);
  }
  // The list lets go of e (already out of FItems or about to be dropped).
  static void Let(T* e) noexcept {
    DropCurrent(e);
    TVersionHead* head = ObjectListDetail::HeadOf(e);
    head->Bits &= ~uint32_t(TVersionHead::kHeld);
    ObjectListDetail::FreeIfUnheld<T>(head);
  }
  void ReleaseAll() noexcept {
    // The copies are made by PreserveAll where the caller can handle
    // running out of memory; dropping a list after it copies nothing.
    for (T* e : FItems) {
      Preserve(e, true);
      Let(e);
    }
  }

  Storage FItems;
  uint64_t FRevision = NextRevision();
  TElementBlock* FBlock = nullptr;  // the block whole elements go into next
  uint32_t FBlockUsed = 0;
  uint32_t FBlockSize = 0;
};
