#include "sysops/entry_names.h"

#include <algorithm>
#include <set>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring ToUpperAscii(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return s;
}

// CON, NUL, COM1, LPT1, ... name a device in every folder, with any extension.
bool IsReservedDeviceName(const std::wstring& component) {
  std::wstring stem = component.substr(0, component.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  stem = ToUpperAscii(stem);
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices) {
    if (stem == device) return true;
  }
  if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
           digit == L'\u00b3';
  }
  return false;
}

bool IsSafeComponent(const std::wstring& component) {
  if (component.empty()) return true;  // doubled or trailing separators add no level
  if (component.back() == L'.' || component.back() == L' ') return false;  // also "." and ".."
  return !IsReservedDeviceName(component);
}

// Drops every "." component with the separator after it: "./a" and "a/./b" name what "a" and
// "a/b" name, and "./" the base folder itself (an empty name).
bool DropDotComponents(std::wstring& name) {
  bool dropped = false;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (end - start == 1 && name[start] == L'.') {
      name.erase(start, end < name.size() ? 2 : 1);
      dropped = true;
    } else {
      start = end + 1;
    }
  }
  return dropped;
}

}  // namespace

std::wstring ApplyEntryNameRules(std::wstring name) {
  static const wchar_t* const kParentParts[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
  for (;;) {
    if (name.size() >= 2 && name[1] == L':') {
      name.erase(0, 2);
      continue;
    }
    if (!name.empty() && IsSeparator(name[0])) {
      name.erase(0, 1);
      continue;
    }
    bool dropped = false;
    for (const wchar_t* part : kParentParts) {
      const size_t at = name.find(part);
      if (at != std::wstring::npos) {
        name.erase(0, at + 4);
        dropped = true;
        break;
      }
    }
    if (!dropped && !DropDotComponents(name)) return name;
  }
}

bool IsSafeEntryName(const std::wstring& name) {
  if (name.empty()) return false;
  if (name.find(L':') != std::wstring::npos || name.find(L'\0') != std::wstring::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of(L"\\/", start);
    if (!IsSafeComponent(name.substr(start, end - start))) return false;
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}


std::string PayloadNameProblem(const std::vector<std::pair<std::string, bool>>& entries, size_t folderUnits) {
  std::set<std::wstring> folded;
  for (const auto& [bytes, isFolder] : entries) {
    for (const unsigned char c : bytes) {
      // Names are decoded with the machine's code page: only ASCII lands under the same name on
      // every machine.
      if (c < 0x20 || c > 0x7E) return "\"" + bytes + "\": not plain ASCII, so not the same name in every code page";
    }
    const std::wstring name = ApplyEntryNameRules(std::wstring(bytes.begin(), bytes.end()));
    if (isFolder && name.empty()) continue;  // the base folder itself
    if (!IsSafeEntryName(name))
      return "\"" + bytes + "\": an unsafe or reserved name (it leaves the folder, or names a device or stream)";
    if (folderUnits + 1 + name.size() > kEntryPathLimit)
      return "\"" + bytes + "\": the path passes " + std::to_string(kEntryPathLimit) + " characters below the default folder";
    std::wstring key = ToUpperAscii(name);
    std::replace(key.begin(), key.end(), L'/', L'\\');
    while (!key.empty() && key.back() == L'\\') key.pop_back();
    if (!isFolder && !folded.insert(key).second)
      return "\"" + bytes + "\": the same name as another entry when letter case is ignored";
  }
  return {};
}
