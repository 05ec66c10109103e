/*
 * Converts in two passes of the same call: the first measures and turns away invalid bytes, so the
 * second can fill a string of exactly that length.
 */
#include "dialogue/files/utf16_windows.h"

#include <windows.h>

namespace dialogue {

std::optional<std::wstring> utf16_of(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), length);
  return text;
}

}  // namespace dialogue
