/*
 * Works on the path text alone and never looks at the disk, so just backslashes, letter case and
 * blanks count.
 */
#include "app/path_rules.h"

#include "base/ascii.h"

namespace {

std::wstring WithoutTrailingBackslashes(const std::wstring& path) {
  size_t end = path.find_last_not_of(L'\\');
  return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

}  // namespace

void CollapseDoubledBackslashes(std::wstring& path) {
  // A leading pair is skipped, so three backslashes in a row become two inside a path but stay
  // three at its start.
  size_t from = path.compare(0, 2, L"\\\\") == 0 ? 2 : 0;
  for (size_t found; (found = path.find(L"\\\\", from)) != std::wstring::npos; from = found + 1)
    path.erase(found, 1);
}

bool IsSameFolder(const std::wstring& a, const std::wstring& b) {
  return EqualIgnoringAsciiCase<wchar_t>(WithoutTrailingBackslashes(a), WithoutTrailingBackslashes(b));
}

std::wstring QuoteIfBlank(const std::wstring& path) {
  return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}
