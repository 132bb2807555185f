#pragma once
// Whole-folder operations: create a path, copy, delete and move a tree. Each stops at the first
// failure it acts on and leaves what was already done. The walks never follow a reparse point
// (junction, symbolic link, mount point), so a link planted in a tree can neither redirect a
// delete to files outside it nor pull outside files into a copy. No path past 259 units is handed
// to the system: a walk that would need one fails there.
#include <string>

// Creates every missing level of `path` (at most 259 characters). A network path (\\server\share)
// keeps its prefix: the share is its first level. True when the path exists afterwards.
bool CreateDirectoryPath(const std::wstring& path);

// Copies the tree below `source` into `destination`, replacing files of the same name. Refuses
// (false, nothing created) an empty text or a destination that is the source or inside it.
bool CopyDirectoryTree(const std::wstring& source, const std::wstring& destination);

// Deletes the tree and the folder itself; a link inside it is removed, never followed. What it
// deletes loses its read-only, hidden and system attributes first (a link keeps its own). True
// when the folder itself was removed; otherwise `stuck`, when given, names the first file or
// folder that stayed.
bool DeleteDirectoryTree(const std::wstring& folder, std::wstring* stuck = nullptr);

enum class MoveResult {
  kMoved,       // the files are at the destination and the source is gone
  kNotCopied,   // the copy failed (or was refused): nothing is deleted
  kSourceKept,  // the copy is complete, but the source could not be deleted (entirely)
};

// Copies, then deletes the source.
MoveResult MoveDirectoryTree(const std::wstring& source, const std::wstring& destination);
