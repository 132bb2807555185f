/*
 * Recognizes a help request in the raw command line and shows the help in a message box. Title and
 * body are both chosen from one locale value, so they come out in the same language.
 */
#include "app/usage.h"

#include <windows.h>

#include <cstring>

#include "app/startup_rules.h"
#include "quor_version.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr wchar_t kChineseUsage[] =
    L"用法：quor-rds-setup.exe [/S [/D=文件夹]] [/?]\n\n"
    L"（无参数）\t安装向导\n"
    L"/S\t静默安装：不显示窗口，把记住的版本（没有记住时为服务端）安装到默认文件夹，然后结束\n"
    L"/D=文件夹\t与 /S 一起：安装到该文件夹下的 QUOR-RDS；/D= 之后直到行尾的文字都是文件夹\n"
    L"/?\t显示本说明\n\n"
    L"退出代码：\n"
    L"0\t完成，或显示了本说明\n"
    L"1\t静默安装时产品文件未能放入安装文件夹，或无法创建窗口";

constexpr wchar_t kEnglishUsage[] =
    L"Usage: quor-rds-setup.exe [/S [/D=folder]] [/?]\n\n"
    L"(none)\tthe installation wizard\n"
    L"/S\tsilent: no window; installs the remembered edition (Server when none is remembered) "
    L"into the default folder, then ends\n"
    L"/D=folder\twith /S: installs into QUOR-RDS below that folder; everything after /D= up to the "
    L"end of the line is the folder\n"
    L"/?\tshows this help\n\n"
    L"Exit codes:\n"
    L"0\tcompleted, or this help was shown\n"
    L"1\ta silent installation could not put the product's files in place, or no window could be "
    L"created";

}  // namespace

bool IsUsageRequest(const char* ansiCommandLine) {
  if (!ansiCommandLine) return false;
  // The search goes on one character after a rejected match, so a later one still counts: in "a/?
  // /?" the first follows a letter, the second follows a blank and ends the line.
  for (const char* at = std::strstr(ansiCommandLine, "/?"); at; at = std::strstr(at + 1, "/?")) {
    const bool startsArgument = at == ansiCommandLine || IsBlank(at[-1]);
    // at[2] can be read without a length check: strstr matched two characters, so at worst this is
    // the terminator.
    const bool endsArgument = at[2] == '\0' || IsBlank(at[2]);
    if (startsArgument && endsArgument) return true;
  }
  return false;
}

std::wstring UsageText(unsigned long lcid) {
  const std::wstring title = WindowTitleForLocale(lcid) + L" " + QUOR_VERSION_TEXT;
  return title + L"\n\n" + (IsChineseSystemLocale(lcid) ? kChineseUsage : kEnglishUsage);
}

int ShowUsage() {
  // The system's default locale decides, not the user's.
  const unsigned long lcid = GetSystemDefaultLCID();
  MessageBoxW(nullptr, UsageText(lcid).c_str(), WindowTitleForLocale(lcid).c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}
