#include "app/command_line.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

size_t SkipBlanks(const std::wstring& text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// One argument starting at `at`, its quotes dropped; `at` moves past it.
std::wstring NextArgument(const std::wstring& text, size_t& at) {
  std::wstring argument;
  bool quoted = false;
  for (; at < text.size() && (quoted || !IsBlank(text[at])); ++at) {
    if (text[at] == L'"') {
      quoted = !quoted;
    } else {
      argument += text[at];
    }
  }
  return argument;
}

std::wstring WithoutSurroundingQuotes(std::wstring text) {
  size_t end = text.find_last_not_of(L" \t");
  // Text made of blanks alone has no last non-blank, so all of it is erased.
  text.erase(end == std::wstring::npos ? 0 : end + 1);
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
  return text;
}

// A rest shorter than the prefix is simply unequal, since compare stops at the end of the text;
// `at` must not lie past that end.
bool StartsWith(const std::wstring& text, size_t at, const wchar_t* prefix) {
  return text.compare(at, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

}  // namespace

std::wstring ArgumentsOf(const std::wstring& commandLine) {
  size_t at = SkipBlanks(commandLine, 0);
  NextArgument(commandLine, at);
  return commandLine.substr(SkipBlanks(commandLine, at));
}

CommandLineOptions ParseCommandLine(const std::wstring& arguments) {
  CommandLineOptions options;
  std::wstring folder;
  bool hasFolder = false;
  for (size_t at = SkipBlanks(arguments, 0); at < arguments.size(); at = SkipBlanks(arguments, at)) {
    if (StartsWith(arguments, at, L"/D=") || StartsWith(arguments, at, L"\"/D=")) {
      // The folder may be quoted after the equals sign or, as a whole argument, before it.
      std::wstring rest = WithoutSurroundingQuotes(arguments.substr(at));
      folder = WithoutSurroundingQuotes(rest.substr(3));
      hasFolder = true;
      break;
    }
    const std::wstring argument = NextArgument(arguments, at);
    if (argument == L"/S") {
      options.silent = true;
    } else if (argument == L"/PASSIVE") {
      options.passive = true;
    } else if (argument.compare(0, 9, L"/EDITION=") == 0) {
      options.editionText = argument.substr(9);
      options.edition = EditionNamed(options.editionText);
      options.editionRefused = options.edition == Unset;
    } else if (argument == L"/LOG") {
      options.log = true;
      options.logFile.clear();
    } else if (argument.compare(0, 5, L"/LOG=") == 0) {
      options.log = true;
      options.logFile = argument.substr(5);
    } else if (argument.compare(0, 6, L"/LANG=") == 0) {
      options.language = argument.substr(6);
    }
  }
  if (options.silent) options.passive = false;
  if ((options.silent || options.passive) && hasFolder) options.silentDir = folder;
  return options;
}
