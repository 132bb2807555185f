// Text in the ANSI code page (CP_ACP), the encoding of archive entry names made on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// None when a character has no exact form in the code page: a best-fit look-alike or '?' would
// name something else.
std::optional<std::string> WideToAnsi(std::wstring_view text);

// Bytes that are no character of the code page become the system's replacement character, so a
// name still decodes and is then judged by the rules for names.
std::wstring AnsiToWide(std::string_view bytes);
