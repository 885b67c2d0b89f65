#include "tarn/APInt.h"

#include <gtest/gtest.h>

using namespace tarn;

TEST(APIntTest, SmokeAdd) { EXPECT_EQ((APInt(8, 200) + APInt(8, 100)).getZExtValue(), 44u); }
