// The programs' libcurl and minizip are opened on first use; a library or function that
// is not there gives a null function (the caller's failure path), never a crash.
#include "deferred/DeferredLibrary.h"

#include <curl/curl.h>
#include <unzip.h>

#include <gtest/gtest.h>

#include <cstring>

using qarlin::DeferredLibrary;

namespace {

TEST(DeferredLibrary, ResolvesAFunctionOfALibraryOpenedOnFirstUse) {
    DeferredLibrary zlib("z", 1);
    using Version = const char*();
    Version* version = zlib.resolve<Version>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version(), "1.", 2), 0) << version();
    EXPECT_EQ(zlib.resolve<Version>("noSuchFunctionInZlib"), nullptr);
}

TEST(DeferredLibrary, AMissingLibraryGivesNoFunctions) {
    DeferredLibrary missing("qarlin-no-such-library", 7);
    EXPECT_EQ(missing.resolve<void()>("anything"), nullptr);
    EXPECT_EQ(missing.resolve<void()>("anything"), nullptr);
}

// The program's own definitions reach the real libraries: a handle with options of each kind
// of argument, information read back, and an archive that is not there.
TEST(DeferredLibrary, TheDeferredFunctionsCallTheRealOnes) {
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    CURL* easy = curl_easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:9/none"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(1) << 40), CURLE_OK);
    const curl_write_callback discard = [](char*, size_t size, size_t count, void*) { return size * count; };
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard), CURLE_OK);
    // An unknown option is refused by libcurl itself.
    EXPECT_NE(curl_easy_setopt(easy, static_cast<CURLoption>(CURLOPTTYPE_LONG + 9999), 1L), CURLE_OK);
    char* url = nullptr;
    ASSERT_EQ(curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, "http://127.0.0.1:9/none");
    curl_easy_cleanup(easy);

    EXPECT_EQ(unzOpen64("/nonexistent/qarlin-archive.zip"), nullptr);
}

} // namespace
