#pragma once
// The longest path the system operations hand to the system: 259 units and a terminator, what a
// MAX_PATH buffer holds. Past it a call is refused, never passed on to be cut or overrun.
#include <cstddef>
#include <string>

constexpr size_t kMaxPathUnits = 259;

inline bool FitsPathLimit(const std::wstring& path) { return path.size() <= kMaxPathUnits; }
