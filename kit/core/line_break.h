// Where a line of text may end: the Unicode line-breaking algorithm (UAX #14). It keeps words
// whole, lets CJK text break between characters, and keeps closing punctuation ("，", "）", "”")
// off the start of a line and opening punctuation ("（", "“") off its end.
//
// The native build and a Windows build with Debian's libunibreak sources use libunibreak
// (line_break.cpp); a Windows build without them asks the system's Uniscribe
// (kit/win32/line_break_uniscribe.cpp), which follows the same algorithm.
#pragma once

#include <cstddef>
#include <vector>

namespace DuiLib {

// For each UTF-16 unit of the text: true when a line may end after it. The inside of a surrogate
// pair is never a break; the last unit always is.
std::vector<bool> LineBreaksAfter(const wchar_t* text, size_t len);

}  // namespace DuiLib
