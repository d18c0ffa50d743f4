// The libcurl and minizip functions that the downloader and the archive reader call, defined in
// each program itself: each opens its library on first use (DeferredLibrary) and calls the real
// function, so neither library is loaded before a download starts. A function that cannot be
// found fails the way the library reports a failure.
// When a new libcurl or minizip function is called, it is added here (and the install test,
// which checks that neither program needs either library at start, says so).
#define CURL_DISABLE_TYPECHECK // the functions themselves, not the type-checking macros
#include <curl/curl.h>
#include <unzip.h>

#include "deferred/DeferredLibrary.h"

#include <type_traits>

using qarlin::DeferredLibrary;

namespace {

DeferredLibrary& curl() {
    static DeferredLibrary library("curl", 4);
    return library;
}

DeferredLibrary& minizip() {
    static DeferredLibrary library("minizip", 1);
    return library;
}

// The library's own function of the same name and type as `Own` (looked up once).
template <auto Own> auto real(DeferredLibrary& library, const char* name) {
    using Function = std::remove_pointer_t<decltype(Own)>;
    static Function* const function = library.resolve<Function>(name);
    return function;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    const auto f = real<&curl_global_init>(curl(), "curl_global_init");
    return f != nullptr ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const auto f = real<&curl_easy_init>(curl(), "curl_easy_init");
    return f != nullptr ? f() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    if (const auto f = real<&curl_easy_cleanup>(curl(), "curl_easy_cleanup"))
        f(handle);
}

// The two variadic functions are defined in C (DeferredVariadicFunctions.c), where their named
// enum parameters may start the argument list; they call the real ones through these.
using SetOption = CURLcode(CURL*, CURLoption, ...);
SetOption* qarlin_real_curl_easy_setopt() {
    return real<&curl_easy_setopt>(curl(), "curl_easy_setopt");
}

using GetInfo = CURLcode(CURL*, CURLINFO, ...);
GetInfo* qarlin_real_curl_easy_getinfo() {
    return real<&curl_easy_getinfo>(curl(), "curl_easy_getinfo");
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const auto f = real<&curl_slist_append>(curl(), "curl_slist_append");
    return f != nullptr ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (const auto f = real<&curl_slist_free_all>(curl(), "curl_slist_free_all"))
        f(list);
}

CURLM* curl_multi_init() {
    const auto f = real<&curl_multi_init>(curl(), "curl_multi_init");
    return f != nullptr ? f() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    const auto f = real<&curl_multi_cleanup>(curl(), "curl_multi_cleanup");
    return f != nullptr ? f(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    const auto f = real<&curl_multi_add_handle>(curl(), "curl_multi_add_handle");
    return f != nullptr ? f(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    const auto f = real<&curl_multi_remove_handle>(curl(), "curl_multi_remove_handle");
    return f != nullptr ? f(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    const auto f = real<&curl_multi_perform>(curl(), "curl_multi_perform");
    return f != nullptr ? f(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready) {
    const auto f = real<&curl_multi_poll>(curl(), "curl_multi_poll");
    return f != nullptr ? f(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    const auto f = real<&curl_multi_info_read>(curl(), "curl_multi_info_read");
    return f != nullptr ? f(multi, queued) : nullptr;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    const auto f = real<&curl_multi_wakeup>(curl(), "curl_multi_wakeup");
    return f != nullptr ? f(multi) : CURLM_INTERNAL_ERROR;
}

unzFile unzOpen64(const void* path) {
    const auto f = real<&unzOpen64>(minizip(), "unzOpen64");
    return f != nullptr ? f(path) : nullptr;
}

unzFile unzOpen2_64(const void* path, zlib_filefunc64_def* functions) {
    const auto f = real<&unzOpen2_64>(minizip(), "unzOpen2_64");
    return f != nullptr ? f(path, functions) : nullptr;
}

int unzClose(unzFile file) {
    const auto f = real<&unzClose>(minizip(), "unzClose");
    return f != nullptr ? f(file) : UNZ_INTERNALERROR;
}

int unzGetGlobalInfo64(unzFile file, unz_global_info64* info) {
    const auto f = real<&unzGetGlobalInfo64>(minizip(), "unzGetGlobalInfo64");
    return f != nullptr ? f(file, info) : UNZ_INTERNALERROR;
}

int unzGoToFirstFile(unzFile file) {
    const auto f = real<&unzGoToFirstFile>(minizip(), "unzGoToFirstFile");
    return f != nullptr ? f(file) : UNZ_INTERNALERROR;
}

int unzGoToNextFile(unzFile file) {
    const auto f = real<&unzGoToNextFile>(minizip(), "unzGoToNextFile");
    return f != nullptr ? f(file) : UNZ_INTERNALERROR;
}

int unzGetCurrentFileInfo64(unzFile file, unz_file_info64* info, char* fileName, uLong fileNameSize, void* extraField,
                            uLong extraFieldSize, char* comment, uLong commentSize) {
    const auto f = real<&unzGetCurrentFileInfo64>(minizip(), "unzGetCurrentFileInfo64");
    return f != nullptr ? f(file, info, fileName, fileNameSize, extraField, extraFieldSize, comment, commentSize)
                        : UNZ_INTERNALERROR;
}

int unzOpenCurrentFile2(unzFile file, int* method, int* level, int raw) {
    const auto f = real<&unzOpenCurrentFile2>(minizip(), "unzOpenCurrentFile2");
    return f != nullptr ? f(file, method, level, raw) : UNZ_INTERNALERROR;
}

int unzReadCurrentFile(unzFile file, voidp buffer, unsigned length) {
    const auto f = real<&unzReadCurrentFile>(minizip(), "unzReadCurrentFile");
    return f != nullptr ? f(file, buffer, length) : UNZ_INTERNALERROR;
}

int unzGetLocalExtrafield(unzFile file, voidp buffer, unsigned length) {
    const auto f = real<&unzGetLocalExtrafield>(minizip(), "unzGetLocalExtrafield");
    return f != nullptr ? f(file, buffer, length) : UNZ_INTERNALERROR;
}

ZPOS64_T unzGetCurrentFileZStreamPos64(unzFile file) {
    const auto f = real<&unzGetCurrentFileZStreamPos64>(minizip(), "unzGetCurrentFileZStreamPos64");
    return f != nullptr ? f(file) : 0;
}

int unzCloseCurrentFile(unzFile file) {
    const auto f = real<&unzCloseCurrentFile>(minizip(), "unzCloseCurrentFile");
    return f != nullptr ? f(file) : UNZ_INTERNALERROR;
}

} // extern "C"
