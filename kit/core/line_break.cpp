#include "kit/core/line_break.h"

#include <linebreak.h>

#include <mutex>

namespace DuiLib {

std::vector<bool> LineBreaksAfter(const wchar_t* text, size_t len) {
  static std::once_flag initialised;
  std::call_once(initialised, init_linebreak);
  // The text holds UTF-16 units whatever the width of wchar_t. libunibreak 1.x (Debian's
  // package before trixie) reads U+FFFF as its end-of-text mark and stops on an assertion when
  // one stands inside the text; the noncharacter breaks as a letter does, as U+FFFD does.
  std::vector<utf16_t> units(text, text + len);
  for (utf16_t& unit : units)
    if (unit == 0xFFFF) unit = 0xFFFD;
  std::vector<char> breaks(len);
  if (len > 0) set_linebreaks_utf16(units.data(), len, nullptr, breaks.data());
  std::vector<bool> after(len);
  for (size_t i = 0; i < len; ++i)
    after[i] = breaks[i] == LINEBREAK_MUSTBREAK || breaks[i] == LINEBREAK_ALLOWBREAK;
  if (len > 0) after[len - 1] = true;
  return after;
}

}  // namespace DuiLib
