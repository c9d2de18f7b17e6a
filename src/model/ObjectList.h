#pragma once
// An owning list: removing an element, clearing the list or destroying it
// frees the elements. The list hands its elements out for reading only
// (const T*); Edit is the one way to change an element in place.
//
// The list keeps a revision, a value taken from one process-wide counter at
// every change of its membership and at every Edit, so a list whose
// revision is the same as before has not changed.
//
// Undo snapshots (TUndoHistory) hold the elements through TFrozen handles
// that the list keeps beside them: a handle stands for the live element as it
// is until the element changes or leaves the list, and then keeps a copy of
// it as it was. So a snapshot copies no element, and an element is copied
// once, when it first changes after a snapshot: Edit makes that copy before
// it hands out the element writable, so no edit can reach a snapshot.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The next value of the process-wide revision counter (never 0).
inline uint64_t NextRevision() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

// One element as undo snapshots see it.
template <typename T>
struct TFrozen {
  std::shared_ptr<const T> Copy;  // the element as it was, once it changed or left its list
  const T* Live = nullptr;        // until then the live element itself
  const T& Value() const { return Copy ? *Copy : *Live; }
};

template <typename T>
class TObjectList {
 public:
  using Storage = std::vector<std::shared_ptr<T>>;

  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&& o) noexcept { *this = std::move(o); }
  ~TObjectList() { PreserveAll(); }
  TObjectList& operator=(TObjectList&& o) noexcept {
    PreserveAll();
    FItems = std::move(o.FItems);
    FFrozen = std::move(o.FFrozen);
    FRevision = o.FRevision;
    o.FItems.clear();
    o.FFrozen.clear();
    o.Changed();
    return *this;
  }

  int Count() const { return int(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  const T* operator[](int i) const { return FItems[size_t(i)].get(); }
  const T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  const T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  // Takes ownership.
  const T* Add(T* item) { return AddShared(std::shared_ptr<T>(item)); }
  const T* Add(std::unique_ptr<T> item) { return AddShared(std::shared_ptr<T>(std::move(item))); }
  // Adds an element held by a shared pointer made for it (std::make_shared
  // gives the element and its count one allocation); the list must be its
  // only owner. Returns the element writable for a reader that fills it in
  // right away: no snapshot can hold an element the list has just taken,
  // so until the next snapshot of the list the pointer is safe to write.
  T* AddShared(std::shared_ptr<T> item) {
    FFrozen.emplace_back();
    try {
      FItems.push_back(std::move(item));
    } catch (...) {
      FFrozen.pop_back();  // out of memory: the list stays as it was
      throw;
    }
    Changed();
    return FItems.back().get();
  }
  // Takes ownership; the element goes to position i.
  const T* Insert(int i, std::unique_ptr<T> item) {
    FFrozen.insert(FFrozen.begin() + i, nullptr);
    try {
      FItems.insert(FItems.begin() + i, std::shared_ptr<T>(std::move(item)));
    } catch (...) {
      FFrozen.erase(FFrozen.begin() + i);  // out of memory: the list stays as it was
      throw;
    }
    Changed();
    return FItems[size_t(i)].get();
  }
  // Moves the element at from to position to; the element stays the same.
  void Move(int from, int to) {
    auto rotate = [&](auto& v) {
      if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
      else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
    };
    rotate(FItems);
    rotate(FFrozen);
    Changed();
  }
  void Reserve(int n) {
    FItems.reserve(size_t(n));
    FFrozen.reserve(size_t(n));
  }
  // Frees the element at i.
  void Delete(int i) {
    Preserve(size_t(i));
    FItems.erase(FItems.begin() + i);
    FFrozen.erase(FFrozen.begin() + i);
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
      if (FItems[i].get() == item) return int(i);
    return -1;
  }
  // Takes the element at i out of the list without freeing it.
  std::shared_ptr<T> Extract(int i) {
    Preserve(size_t(i));
    std::shared_ptr<T> item = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    FFrozen.erase(FFrozen.begin() + i);
    Changed();
    return item;
  }
  std::shared_ptr<T> ExtractLast() { return Extract(Count() - 1); }
  void Clear() {
    PreserveAll();
    FItems.clear();
    FFrozen.clear();
    Changed();
  }

  // The one way to change an element in place: the snapshots that hold
  // item keep it as it is now, and item comes back writable for this edit
  // (nullptr when it is not in the list). Call it again for a later edit:
  // a snapshot may have been taken in between.
  T* Edit(const T* item) {
    const int i = IndexOf(item);
    return i >= 0 ? EditAt(i) : nullptr;
  }
  T* EditAt(int i) {
    Preserve(size_t(i));
    FFrozen[size_t(i)].reset();
    Changed();
    return FItems[size_t(i)].get();
  }
  uint64_t Revision() const { return FRevision; }
  // Makes now the copies that snapshots will need once the elements leave
  // (may run out of memory), so that dropping the list later needs none.
  void PreserveAll() const {
    for (size_t i = 0; i < FFrozen.size(); ++i) Preserve(i);
  }

  // The handle of the element at i for a snapshot, made when there is none.
  const std::shared_ptr<TFrozen<T>>& Frozen(int i) const {
    std::shared_ptr<TFrozen<T>>& f = FFrozen[size_t(i)];
    if (!f) {
      f = std::make_shared<TFrozen<T>>();
      f->Live = FItems[size_t(i)].get();
    }
    return f;
  }
  // Gives the element at i a handle that already holds a copy equal to it.
  void SetFrozen(int i, std::shared_ptr<TFrozen<T>> frozen) const { FFrozen[size_t(i)] = std::move(frozen); }
  // Lets go of every handle (the snapshots keep theirs).
  void ForgetFrozen() const {
    for (size_t i = 0; i < FFrozen.size(); ++i) {
      Preserve(i);
      FFrozen[i].reset();
    }
  }

  // Iterates as const T*.
  class const_iterator {
   public:
    explicit const_iterator(typename Storage::const_iterator it) : FIt(it) {}
    const T* operator*() const { return FIt->get(); }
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

  // Before the element at i changes or leaves the list, a handle that
  // snapshots hold gets a copy of it. A handle that stands for an element of
  // another list (a document restored from a snapshot shares the handles of
  // the one it replaces until that one goes) is that list's to copy.
  void Preserve(size_t i) const {
    const std::shared_ptr<TFrozen<T>>& f = FFrozen[i];
    if (!f || f->Copy || f.use_count() <= 1 || f->Live != FItems[i].get()) return;
    f->Copy = std::make_shared<const T>(*FItems[i]);
    f->Live = nullptr;
  }

  Storage FItems;
  // A cache beside the elements: filling it does not change the list.
  mutable std::vector<std::shared_ptr<TFrozen<T>>> FFrozen;
  uint64_t FRevision = NextRevision();
};
