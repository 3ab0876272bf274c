// The main of every test program that links the compiler: first what every program that compiles
// does at its start (the compile object and the services between the compiler's libraries), then
// the tests.
#include "compiler/driver/compile_driver.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    InstallCompilerServices();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
