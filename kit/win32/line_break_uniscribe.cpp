// LineBreaksAfter for a Windows build without libunibreak's sources: Uniscribe's ScriptBreak,
// which applies the Unicode line-breaking algorithm too. usp10 is loaded at the first wrap.
#include <windows.h>
#include <usp10.h>

#include <vector>

#include "base/win32/system_library.h"
#include "kit/core/line_break.h"

namespace DuiLib {

namespace {

using ScriptBreakFn = HRESULT(WINAPI*)(const WCHAR*, int, const SCRIPT_ANALYSIS*, SCRIPT_LOGATTR*);

ScriptBreakFn ScriptBreakFunction() {
  static const ScriptBreakFn fn = FindFunction<ScriptBreakFn>(LoadSystemLibrary(L"usp10.dll"), "ScriptBreak");
  return fn;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }

}  // namespace

std::vector<bool> LineBreaksAfter(const wchar_t* text, size_t len) {
  std::vector<bool> after(len, false);
  if (len == 0) return after;
  after[len - 1] = true;
  const ScriptBreakFn scriptBreak = ScriptBreakFunction();
  std::vector<SCRIPT_LOGATTR> attributes(len);
  // One run for the whole text: the line-breaking classes come from the characters themselves.
  SCRIPT_ANALYSIS analysis = {};
  if (!scriptBreak || len > 0x7FFFFFFF ||
      FAILED(scriptBreak(text, static_cast<int>(len), &analysis, attributes.data()))) {
    // No breaker: break only where a line break stands, as an unwrapped line would.
    return after;
  }
  // ScriptBreak tells where a line may start; a line may end just before such a place.
  for (size_t i = 0; i + 1 < len; ++i)
    after[i] = attributes[i + 1].fSoftBreak && !IsHighSurrogate(text[i]);
  return after;
}

}  // namespace DuiLib
