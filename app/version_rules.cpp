#include "app/version_rules.h"

#include <array>

namespace {

using Parts = std::array<unsigned, 4>;

bool ParseVersion(const std::wstring& text, Parts& parts) {
  parts = {};
  size_t part = 0;
  bool digit = false;
  for (wchar_t c : text) {
    if (c == L'.') {
      if (!digit || ++part == parts.size()) return false;
      digit = false;
    } else if (c >= L'0' && c <= L'9') {
      parts[part] = parts[part] * 10 + static_cast<unsigned>(c - L'0');
      if (parts[part] > 65535) return false;
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

bool IsNewerVersion(const std::wstring& installed, const std::wstring& ours) {
  Parts a, b;
  return ParseVersion(installed, a) && ParseVersion(ours, b) && a > b;
}
