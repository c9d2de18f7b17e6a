#pragma once
// An owning list: removing an element, clearing the list or destroying it
// frees the elements. Elements are reached by plain pointers.
//
// The list keeps a revision, a value taken from one process-wide counter at
// every change of its membership and at every Touch, so a list whose revision
// is the same as before has not changed. Beside each element it can keep a
// frozen copy of it for undo snapshots (TUndoHistory): the copy is made once
// and reused by every snapshot until the element is touched. The elements of
// the list itself are never shared with a snapshot, so they may be edited in
// place; whoever edits one must Touch it.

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

template <typename T>
class TObjectList {
 public:
  using Storage = std::vector<std::shared_ptr<T>>;

  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&& o) noexcept { *this = std::move(o); }
  TObjectList& operator=(TObjectList&& o) noexcept {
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
  T* operator[](int i) const { return FItems[size_t(i)].get(); }
  T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  // Takes ownership.
  T* Add(T* item) { return AddShared(std::shared_ptr<T>(item)); }
  T* Add(std::unique_ptr<T> item) { return AddShared(std::shared_ptr<T>(std::move(item))); }
  // Adds an element held by a shared pointer made for it (std::make_shared
  // gives the element and its count one allocation); the list must be its
  // only owner.
  T* AddShared(std::shared_ptr<T> item) {
    FItems.push_back(std::move(item));
    FFrozen.emplace_back();
    Changed();
    return FItems.back().get();
  }
  // Takes ownership; the element goes to position i.
  T* Insert(int i, std::unique_ptr<T> item) {
    FItems.insert(FItems.begin() + i, std::shared_ptr<T>(std::move(item)));
    FFrozen.insert(FFrozen.begin() + i, nullptr);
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
    std::shared_ptr<T> item = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    FFrozen.erase(FFrozen.begin() + i);
    Changed();
    return item;
  }
  std::shared_ptr<T> ExtractLast() { return Extract(Count() - 1); }
  void Clear() {
    FItems.clear();
    FFrozen.clear();
    Changed();
  }

  // Records that item (an element of this list) was edited in place.
  void Touch(const T* item) {
    const int i = IndexOf(item);
    if (i >= 0) FFrozen[size_t(i)].reset();
    Changed();
  }
  uint64_t Revision() const { return FRevision; }

  // The frozen copy of the element at i, or null when there is none (the
  // element was added or touched since).
  const std::shared_ptr<const T>& Frozen(int i) const { return FFrozen[size_t(i)]; }
  void SetFrozen(int i, std::shared_ptr<const T> copy) const { FFrozen[size_t(i)] = std::move(copy); }
  // Drops every frozen copy.
  void ForgetFrozen() const {
    for (auto& f : FFrozen) f.reset();
  }

  // Iterates as T*.
  class const_iterator {
   public:
    explicit const_iterator(typename Storage::const_iterator it) : FIt(it) {}
    T* operator*() const { return FIt->get(); }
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

  Storage FItems;
  // A cache beside the elements: filling it does not change the list.
  mutable std::vector<std::shared_ptr<const T>> FFrozen;
  uint64_t FRevision = NextRevision();
};
