#pragma once
// The rules for the payload's entry names, portable, so that the build checks a payload with the
// very rules the installer extracts it with (payload/name_check).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The longest path the system takes (base/path.h's limit), for the portable check.
constexpr size_t kEntryPathLimit = 259;

// The rules that turn an archive name into the entry's name: a drive prefix, a leading separator,
// everything up to a "\..\"-style part and every "." component ("./name", as archivers writing
// from "." store it) are dropped, again and again until none applies. A folder entry left with an
// empty name is the base folder itself.
std::wstring ApplyEntryNameRules(std::wstring name);

// Whether `name` (relative to the base folder) stays inside it and names no device: no ".."
// component, no drive or stream colon, no reserved device name, no component ending in a dot or
// a blank.
bool IsSafeEntryName(const std::wstring& name);

// The first entry (its name bytes, whether it is a folder) that no installation can take, as a
// message naming it, or empty: a name that is not plain ASCII, an unsafe or reserved name, a
// path past the limit below a folder of `folderUnits` characters, or a file name equal to an
// earlier one when letter case is ignored.
std::string PayloadNameProblem(const std::vector<std::pair<std::string, bool>>& entries, size_t folderUnits);
