#include <gtest/gtest.h>

#include "TestUtil.h"

TEST(MapModel, Smoke) {
  TMapData d;
  EXPECT_EQ(d.Lines.Count(), 0);
}
