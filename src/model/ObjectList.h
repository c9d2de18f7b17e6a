#pragma once
// An owning list: removing an element, clearing the list or destroying it
// frees the elements. Elements are reached by plain pointers. Undo snapshots
// share unchanged elements with each other (TMapData::Snapshot), so the
// storage is reference-counted; an element of a live document is never shared.

#include <algorithm>
#include <memory>
#include <vector>

template <typename T>
class TObjectList {
 public:
  using Storage = std::vector<std::shared_ptr<T>>;

  int Count() const { return int(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  T* operator[](int i) const { return FItems[size_t(i)].get(); }
  T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  // Takes ownership.
  T* Add(T* item) {
    FItems.emplace_back(item);
    return item;
  }
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  // Adds an element already held by a shared pointer (one made with
  // std::make_shared, or one that undo snapshots share with each other; an
  // element of a live document is never shared).
  T* AddShared(std::shared_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  const std::shared_ptr<T>& Shared(int i) const { return FItems[size_t(i)]; }
  void Reserve(int n) { FItems.reserve(size_t(n)); }
  // Frees the element at i.
  void Delete(int i) { FItems.erase(FItems.begin() + i); }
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
    return item;
  }
  std::shared_ptr<T> ExtractLast() { return Extract(Count() - 1); }
  void Clear() { FItems.clear(); }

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
  Storage FItems;
};
