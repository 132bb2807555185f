// The value syntaxes of layout attributes: integers, integer lists, booleans, colours and
// attribute lists (the value of a Default element or of vscrollbarstyle).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/ui_types.h"

namespace DuiLib {

// Decimal with optional leading blanks and sign; reading stops at the first other character.
// No digits reads as 0. *end receives the index after the last digit (0 when there is none).
// Values beyond the int range are clamped.
int ParseInt(const std::wstring& s, size_t* end = nullptr);

// count numbers: the first from the start, each further one from one character after the end
// of the previous, so exactly one separator character stands between numbers. False when a
// number is missing; out then holds the numbers read before it.
bool ParseIntList(const std::wstring& s, int* out, int count);

// Exactly L"true" is true.
bool ParseBool(const std::wstring& s);

// Optional '#', then hexadecimal digits with an optional "0x", as 0xAARRGGBB. Stops at the first
// other character; no digits reads as 0; a value beyond 32 bits reads as 0xFFFFFFFF.
uint32_t ParseColor(const std::wstring& s, bool skipLeadingBlanks = false);

// name="value" items separated by exactly one blank; anything else ends the list. The name is
// everything up to '=' and must be followed at once by '"'; the value ends at the next '"'.
std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& s);

// "l,t,r,b" through ParseIntList; *ok tells whether all four numbers were there.
UiRect ParseRect(const std::wstring& s, bool* ok = nullptr);

}  // namespace DuiLib
