#include "platform/nxt/bluez_pairing.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The bus library is not linked: the first Bluetooth call loads it. Without a system bus every
// call fails at once, and a pairing says why.
TEST(BluezPairingTest, TheFirstCallLoadsTheBusLibraryAndNoBusIsAClearFailure) {
    const char* pszOld = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string strOld = pszOld ? pszOld : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/veltra-test-system-bus", 1);
    const std::string strBrick = "00:16:53:A1:B2:C3";

    std::vector<std::pair<std::string, std::string>> found;
    EXPECT_FALSE(platform::nxt::BluezSearch(1, found));
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(platform::nxt::BluezIsPaired(strBrick));
    EXPECT_FALSE(platform::nxt::BluezRemovePairing(strBrick));
    std::string strError;
    EXPECT_FALSE(platform::nxt::BluezPair(strBrick, "1234", strError));
    EXPECT_EQ("The system's Bluetooth service cannot be reached", strError);

    void* pLoaded = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(nullptr, pLoaded) << "the calls went through the loaded library";
    if (pLoaded)
        ::dlclose(pLoaded);

    if (pszOld)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", strOld.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
