// Owning wrappers for libcurl handles, on the same template as every other owner (core/Handles.h). They
// live here and not there because the UI library does not link libcurl; the installer alone does.
#pragma once

#include "base/Handles.h"

#include <curl/curl.h>

struct TCurlEasyTraits {
    using Handle = CURL*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { curl_easy_cleanup(h); }
};

struct TCurlSlistTraits {
    using Handle = curl_slist*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { curl_slist_free_all(h); }
};

using CCurlEasy = SkinUI::CUniqueHandle<TCurlEasyTraits>;
using CCurlSlist = SkinUI::CUniqueHandle<TCurlSlistTraits>;
