// The skin-format reference as Markdown: prose for what has no table, and one section per attribute
// table of the library (window, control classes, value kinds).
#pragma once

#include <string>

namespace SkinDoc {

// The whole reference.
std::wstring WriteReference();

}  // namespace SkinDoc
