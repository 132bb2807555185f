// Where a line of text may end: the Unicode line-breaking algorithm (UAX #14). It keeps words
// whole, lets CJK text break between characters, and keeps closing punctuation ("，", "）", "”")
// off the start of a line and opening punctuation ("（", "“") off its end.
// Both builds ask libunibreak.
#pragma once

#include <cstddef>
#include <vector>

namespace DuiLib {

// For each UTF-16 unit of the text: true when a line may end after it. The inside of a surrogate
// pair is never a break; the last unit always is.
std::vector<bool> LineBreaksAfter(const wchar_t* text, size_t len);

}  // namespace DuiLib
