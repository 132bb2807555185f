#pragma once
// Stopping a running program by its image name.
#include <cstdint>
#include <string>

// Stops the first running process whose image name matches `imageName` (ASCII letters compared
// without case): first with "taskkill /f /im", then, if that does not succeed within 2 seconds,
// by terminating it directly. Returns once the stopped processes have really ended (every copy
// after taskkill, the first after direct termination), waiting at most a few seconds: true when
// the first one has ended either way.
bool KillProcessByName(const std::wstring& imageName);

// Runs the system folder's taskkill for `imageName` without a window and waits at most
// `timeoutMs`. True when it ended in time with exit code 0; a child still running is left alone.
bool RunHiddenAndWait(const std::wstring& imageName, uint32_t timeoutMs);
