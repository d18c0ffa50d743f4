/* libcurl's two variadic functions for both programs (see DeferredDownloadFunctions.cpp):
 * C, since C++ leaves va_start undefined after a named parameter of enumeration type. */
#define CURL_DISABLE_TYPECHECK /* the functions themselves, not the type-checking macros */
#include <curl/curl.h>

#include <stdarg.h>

typedef CURLcode SetOption(CURL*, CURLoption, ...);
typedef CURLcode GetInfo(CURL*, CURLINFO, ...);
SetOption* qarlin_real_curl_easy_setopt(void);
GetInfo* qarlin_real_curl_easy_getinfo(void);

/* The option's number tells the type of its one argument, as in libcurl itself. */
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    SetOption* const real = qarlin_real_curl_easy_setopt();
    CURLcode result = CURLE_FAILED_INIT;
    va_list arguments;
    if (real == NULL)
        return result;
    va_start(arguments, option);
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(handle, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(handle, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(handle, option, va_arg(arguments, void (*)(void)));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(handle, option, va_arg(arguments, curl_off_t));
    else
        result = real(handle, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

/* Every information item is returned through a pointer. */
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    GetInfo* const real = qarlin_real_curl_easy_getinfo();
    CURLcode result = CURLE_FAILED_INIT;
    va_list arguments;
    if (real == NULL)
        return result;
    va_start(arguments, info);
    result = real(handle, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}
