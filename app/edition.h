#pragma once
// The product's two editions and every name that depends on the edition: the steps read them from
// here and nowhere else. Portable: no Windows calls.
#include <string>

#include "quor_version.h"

// The edition being installed. Wherever a name depends on the edition, Client selects the client
// edition and every other value (Server or a mode never chosen) the server edition.
enum InstallMode : int { Unset = 0, Client = 1, Server = 2 };

constexpr int kEditionFileCount = 5;

struct Edition {
  InstallMode mode;
  const wchar_t* name;               // "Server" or "Client": the settings value, the log, /EDITION=
  const wchar_t* program;            // the program file in the installation folder
  const wchar_t* linkName;           // the program's links in the Start menu and on the desktop
  const wchar_t* uninstallLinkName;  // the uninstaller's link in the Start-menu folder
  const wchar_t* uninstallLinkText;  // that link's description
  const wchar_t* files[kEditionFileCount];  // the files only this edition uses
};

// Client's edition for Client, the Server's for every other mode.
const Edition& EditionOf(InstallMode mode);
const Edition& OtherEdition(InstallMode mode);

// The edition's application-path key below HKEY_LOCAL_MACHINE: the preparation reads it, the
// installation writes it, and an edition switch removes the other one.
std::wstring AppPathsKey(const Edition& edition);

// "Server" or "Client" as a whole text, in any letter case (the command line's /EDITION=), or Unset.
InstallMode EditionNamed(const std::wstring& name);

// The product's names, the same for both editions.
namespace product {
constexpr wchar_t kName[] = QUOR_PRODUCT_NAME;  // the uninstall entry's DisplayName, the links' description
constexpr wchar_t kPublisher[] = QUOR_PUBLISHER;
constexpr wchar_t kStartMenuFolder[] = L"澜岫穿透";  // below the common Programs folder
// Both editions share the one uninstall entry; its key's name is the product code deployment tools match.
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" QUOR_PRODUCT_NAME;
constexpr wchar_t kUninstaller[] = L"uninst.exe";
}  // namespace product
