#include "TestHost.h"
#include "ucScrollbar.h"

#include <gtest/gtest.h>

using controls::ucScrollbar;

TEST(ScrollbarModel, FreshInstanceTakesDefaults)
{
    platform::TestHost host(17, 200);
    ucScrollbar bar(host);
    bar.InitProperties();
    EXPECT_EQ(bar.Max(), 100);
}
