// Whole numbers as decimal text, written out digit by digit. The C library's formatted printing
// would do it too, but in the installer it brings about 30 KB of floating-point formatting for a
// few counters and time stamps.
#pragma once

#include <string>

// The value in decimal, with leading zeros up to `minDigits` digits (after a minus sign).
template <typename Char = wchar_t>
std::basic_string<Char> DecimalText(long long value, int minDigits = 1) {
  // Digits of the magnitude, last first, in unsigned arithmetic so that the lowest value works.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  Char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<Char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::basic_string<Char> text;
  if (value < 0) text += static_cast<Char>('-');
  for (int pad = count; pad < minDigits; ++pad) text += static_cast<Char>('0');
  while (count > 0) text += digits[--count];
  return text;
}
