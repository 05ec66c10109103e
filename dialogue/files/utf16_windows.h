// UTF-8 into the UTF-16 of the Windows API, for names and for the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dialogue {

// The UTF-16 of valid UTF-8; nothing for bytes that are no valid UTF-8,
// and for no bytes at all.
std::optional<std::wstring> utf16_of(std::string_view utf8);

}  // namespace dialogue
