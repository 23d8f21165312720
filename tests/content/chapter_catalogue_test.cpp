// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/chapter_catalogue.h"

TEST(Placeholder, Builds) { EXPECT_EQ(nadrasil::EntryAt(22), nullptr); }
