#include "base/win32/ansi.h"

#include <windows.h>

std::optional<std::string> WideToAnsi(std::wstring_view text) {
  if (text.empty()) return std::string();
  const UINT codePage = GetACP();
  // The UTF-8 code page (a Windows option) takes no best-fit flag and no default character: it
  // holds every character, and only an unpaired surrogate has no form there.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  const int units = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codePage, flags, text.data(), units, nullptr, 0, nullptr, utf8 ? nullptr : &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), units, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring AnsiToWide(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, out.data(), n);
  return out;
}
