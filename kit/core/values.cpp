/*
 * Turns the text of layout attributes into numbers, colours, rectangles and name/value pairs,
 * keeping what was read before the text stops fitting. Integers go through ReadInt, whose end
 * position lets ParseIntList step from number to number; ParseRect builds on that list. Colours
 * and attribute lists have their own scanners, and no state is kept between calls.
 */
#include "kit/core/values.h"

#include <climits>

namespace DuiLib {

namespace {

// The blanks that the C library's number readers skip.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads an integer at s[pos]; sets *digitsEnd past the last digit, or to npos without digits.
int ReadInt(const std::wstring& s, size_t pos, size_t* digitsEnd) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == L'+' || s[pos] == L'-')) negative = s[pos++] == L'-';
  const size_t first = pos;
  long long value = 0;
  for (; pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9'; ++pos) {
    // Past INT_MAX further digits are consumed but not added, so value cannot overflow and the end
    // position still lies after the whole number.
    if (value <= INT_MAX) value = value * 10 + (s[pos] - L'0');
  }
  *digitsEnd = pos == first ? std::wstring::npos : pos;
  // Negating before clamping lets "-2147483648" come out exactly as INT_MIN.
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

int ParseInt(const std::wstring& s, size_t* end) {
  size_t digitsEnd = 0;
  const int value = ReadInt(s, 0, &digitsEnd);
  if (end) *end = digitsEnd == std::wstring::npos ? 0 : digitsEnd;
  return digitsEnd == std::wstring::npos ? 0 : value;
}

bool ParseIntList(const std::wstring& s, int* out, int count) {
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (pos > s.size()) return false;
    size_t digitsEnd = 0;
    const int value = ReadInt(s, pos, &digitsEnd);
    if (digitsEnd == std::wstring::npos) return false;
    out[i] = value;
    // The separator's value is not checked. ReadInt skips blanks before a number, so "1, 2" reads
    // as 1 and 2, but "1 ,2" fails at the comma.
    pos = digitsEnd + 1;  // skip exactly one separator
  }
  return true;
}

bool ParseBool(const std::wstring& s) { return s == L"true"; }

uint32_t ParseColor(const std::wstring& s, bool skipLeadingBlanks) {
  size_t pos = 0;
  if (skipLeadingBlanks) {
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
  }
  if (pos < s.size() && s[pos] == L'#') ++pos;
  if (pos + 1 < s.size() && s[pos] == L'0' && (s[pos + 1] == L'x' || s[pos + 1] == L'X') &&
      pos + 2 < s.size() && HexDigit(s[pos + 2]) >= 0) {
    pos += 2;
  }
  uint64_t value = 0;
  for (int digit; pos < s.size() && (digit = HexDigit(s[pos])) >= 0; ++pos) {
    value = (value << 4) | static_cast<unsigned>(digit);
    // Returning here keeps later shifts from pushing high digits out of the 64 bits; leading zeros
    // do not count towards the limit.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& s) {
  std::vector<std::pair<std::wstring, std::wstring>> items;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t equals = s.find(L'=', pos);
    if (equals == std::wstring::npos || equals == pos) break;
    // Without a blank, find returns npos, which is never below equals. A second blank between
    // items ends the list here.
    if (s.find(L' ', pos) < equals) break;  // a blank where the name should be
    if (equals + 1 >= s.size() || s[equals + 1] != L'"') break;
    const size_t close = s.find(L'"', equals + 2);
    if (close == std::wstring::npos) break;
    items.emplace_back(s.substr(pos, equals - pos), s.substr(equals + 2, close - equals - 2));
    if (close + 1 >= s.size() || s[close + 1] != L' ') break;
    pos = close + 2;
  }
  return items;
}

UiRect ParseRect(const std::wstring& s, bool* ok) {
  int v[4] = {0, 0, 0, 0};
  const bool complete = ParseIntList(s, v, 4);
  // A short list leaves zeros behind: "5,6" gives {5,6,0,0} with *ok false.
  if (ok) *ok = complete;
  return UiRect{v[0], v[1], v[2], v[3]};
}

}  // namespace DuiLib
