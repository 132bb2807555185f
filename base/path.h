// The longest path the layers hand to the system, and the one way they build a path below a
// folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// 259 units and a terminator, what a MAX_PATH buffer holds. Past it a call is refused, never
// passed on to be cut or overrun.
constexpr size_t kMaxPathUnits = 259;

inline bool FitsPathLimit(const std::wstring& path) { return path.size() <= kMaxPathUnits; }

// `name` below `folder`, with a backslash between them. A separator that already ends `folder` is
// kept: the path is exactly its pieces, and a caller that may be given such a folder collapses the
// doubled backslash itself.
inline std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
  std::wstring path;
  path.reserve(folder.size() + 1 + name.size());
  return path.append(folder).append(1, L'\\').append(name);
}
