// Entry of the network step tests: libcurl is set up once for the process, as the wizard does, and the
// stand-in's ports are taken from the command line when the program runs against one.
#include "StandinPeer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    CStandinPeer::Init(argc, argv);
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return 2;
    const int nResult = RUN_ALL_TESTS();
    curl_global_cleanup();
    return nResult;
}
