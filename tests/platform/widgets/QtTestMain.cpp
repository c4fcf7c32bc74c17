// The tests' program: an application object, as the window's program has,
// then every test. Listing the tests needs no window system.
#include "Application.h"

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<TApplication> application;
    if (!::testing::GTEST_FLAG(list_tests)) application = std::make_unique<TApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
