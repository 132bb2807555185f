// The kit's process-wide resource settings and the one file lookup that serves layout files,
// language files and images: from the in-memory skin archive when one is installed, else from
// the resource folder on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DuiLib {

// Platform hooks, installed by the Win32 host, so the lookup rules stay portable and testable.
// Defaults: UTF-8 for the ANSI conversion, and C stdio on the UTF-8 path for file reads. toAnsi
// gives none for a name with a character the code page lacks; such a name is found nowhere.
struct ResourcePlatform {
  std::function<std::optional<std::string>(const std::wstring&)> toAnsi;  // CP_ACP on Windows
  std::function<bool(const std::wstring& path, std::vector<uint8_t>& out)> readFile;
};

// Layout and language files must hold between 1 byte and this many once unpacked.
constexpr size_t kMaxLayoutFileSize = 4 * 1024 * 1024;
// Names this long or longer are never found in the archive.
constexpr size_t kMaxArchiveNameLength = 256;

class CResourceManager {
 public:
  // Hooks left empty keep their defaults.
  static void SetPlatform(ResourcePlatform platform);
  // A '\' is appended unless the path ends in '\' or '/' (an empty path stays empty).
  static void SetResourcePath(const std::wstring& path);
  static const std::wstring& GetResourcePath();
  // Opens the archive over the caller's memory (no copy; it must stay unchanged while in use) and
  // sets the archive name to "membuffer". Does nothing and returns false while an archive is
  // installed; false as well, with nothing installed, for memory that is no readable archive.
  static bool SetResourceZip(const void* data, size_t size);
  static const std::wstring& GetResourceZip();  // "" or "membuffer"
  static void SetLang(const std::wstring& lang);
  static const std::wstring& GetLang();         // "zh_cn" until set
  static const std::wstring& GetTheme();        // "skin_std"
  static bool LoadLayoutFile(const std::wstring& name, std::vector<uint8_t>& out);
  // As a layout file (without the size limit), "<lang>\<name>" first; when both fail the name is
  // read as a path of its own, relative to the current folder.
  static bool LoadImageFile(const std::wstring& name, std::vector<uint8_t>& out);
  static void Reset();  // back to the initial state: no archive, default settings and hooks
};

}  // namespace DuiLib
