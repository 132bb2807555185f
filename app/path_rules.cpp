#include "app/path_rules.h"

namespace {

std::wstring WithoutTrailingBackslashes(const std::wstring& path) {
  size_t end = path.find_last_not_of(L'\\');
  return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

}  // namespace

void CollapseDoubledBackslashes(std::wstring& path) {
  size_t from = path.compare(0, 2, L"\\\\") == 0 ? 2 : 0;
  for (size_t found; (found = path.find(L"\\\\", from)) != std::wstring::npos; from = found + 1)
    path.erase(found, 1);
}

bool IsSameFolder(const std::wstring& a, const std::wstring& b) {
  std::wstring x = WithoutTrailingBackslashes(a), y = WithoutTrailingBackslashes(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (AsciiLower(x[i]) != AsciiLower(y[i])) return false;
  return true;
}

std::wstring QuoteIfBlank(const std::wstring& path) {
  return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}
