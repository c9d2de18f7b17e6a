#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/ObjectList.h"

namespace {

struct TSmall : TListElement {
  int Value = 0;
};
// Big enough that a few hundred blocks exceed the pool's bound.
struct TBig : TListElement {
  char Payload[1900] = {};
};

TEST(ElementBlockPool, AFreedBlockIsReusedByTheNextListOfItsSize) {
  ElementBlockPool::Trim();
  const void* first;
  {
    TObjectList<TSmall> list;
    for (int i = 0; i < 10; ++i) list.Add(TSmall());
    first = list[0];
  }
  EXPECT_GT(ElementBlockPool::KeptBytes(), 0u);

  TObjectList<TSmall> again;
  TSmall fresh;
  fresh.Value = 42;
  const TSmall* e = again.Add(fresh);
  EXPECT_EQ(static_cast<const void*>(e), first);
  EXPECT_EQ(e->Value, 42);
  EXPECT_EQ(ElementBlockPool::KeptBytes(), 0u);

  // A block of another size is not handed out for this one.
  {
    TObjectList<TBig> big;
    big.Add(TBig());
  }
  const size_t keptBig = ElementBlockPool::KeptBytes();
  EXPECT_GT(keptBig, 0u);
  TObjectList<TSmall> other;
  for (int i = 0; i < 16; ++i) other.Add(TSmall());
  EXPECT_EQ(ElementBlockPool::KeptBytes(), keptBig);
  ElementBlockPool::Trim();
  EXPECT_EQ(ElementBlockPool::KeptBytes(), 0u);
}

TEST(ElementBlockPool, KeepsNoMoreThanItsBound) {
  ElementBlockPool::Trim();
  const size_t biggestBlock = 256 * (sizeof(TVersionHead) + sizeof(TBig)) + sizeof(TElementBlock);
  {
    std::vector<TObjectList<TBig>> lists(3);
    for (auto& list : lists)
      for (int i = 0; i < 256 * 12; ++i) list.Add(TBig());  // about 6 MB a list
  }
  EXPECT_LE(ElementBlockPool::KeptBytes(), ElementBlockPool::kMaxBytes);
  EXPECT_GT(ElementBlockPool::KeptBytes(), ElementBlockPool::kMaxBytes - biggestBlock);

  // The kept blocks serve a list as big again, and what it frees is kept
  // within the bound too.
  const size_t kept = ElementBlockPool::KeptBytes();
  {
    TObjectList<TBig> list;
    for (int i = 0; i < 256 * 12; ++i) list.Add(TBig());
    EXPECT_LT(ElementBlockPool::KeptBytes(), kept - (size_t(5) << 20));
  }
  EXPECT_LE(ElementBlockPool::KeptBytes(), ElementBlockPool::kMaxBytes);
  ElementBlockPool::Trim();
  EXPECT_EQ(ElementBlockPool::KeptBytes(), 0u);
}

}  // namespace
