#include "app/usage.h"

#include <windows.h>

#include <cstring>

#include "app/startup_rules.h"
#include "quor_version.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr wchar_t kChineseUsage[] =
    L"用法：quor-rds-setup.exe [/S] [/LOG[=文件]] [/LANG=zh_cn|en] [/D=文件夹] [/?]\n\n"
    L"（无参数）\t安装向导\n"
    L"/S\t静默安装：不显示窗口，把已安装或记住的版本（都没有时为服务端）安装到已有的安装位置或默认文件夹，然后结束\n"
    L"/LOG=文件\t把安装日志写入该文件（UTF-8）；只写 /LOG 时写到用户临时文件夹\n"
    L"/LANG=语言\t界面语言：zh_cn（中文）或 en（英文）；不写时按系统区域设置\n"
    L"/D=文件夹\t与 /S 一起：安装到该文件夹下的 QUOR-RDS；/D= 之后直到行尾的文字都是文件夹，所以放在最后\n"
    L"/?\t显示本说明\n\n"
    L"退出代码：\n"
    L"0\t完成、退出了向导，或显示了本说明\n"
    L"1\t安装失败（静默安装，或向导显示失败提示之后），或无法创建窗口\n"
    L"2\t另一个安装程序正在运行，本程序什么也没做";

constexpr wchar_t kEnglishUsage[] =
    L"Usage: quor-rds-setup.exe [/S] [/LOG[=file]] [/LANG=zh_cn|en] [/D=folder] [/?]\n\n"
    L"(none)\tthe installation wizard\n"
    L"/S\tsilent: no window; installs the edition installed or remembered (Server when there is "
    L"none) where it is installed or into the default folder, then ends\n"
    L"/LOG=file\twrites an installation log to the file (UTF-8); /LOG alone writes it to the "
    L"user's temporary folder\n"
    L"/LANG=language\tthe wizard's language: zh_cn (Chinese) or en (English); without it, the "
    L"system locale's\n"
    L"/D=folder\twith /S: installs into QUOR-RDS below that folder; everything after /D= up to the "
    L"end of the line is the folder, so it comes last\n"
    L"/?\tshows this help\n\n"
    L"Exit codes:\n"
    L"0\tcompleted, the wizard was quit, or this help was shown\n"
    L"1\tthe installation failed (silent, or after the wizard's failure message), or no window "
    L"could be created\n"
    L"2\tanother installer is running; this one did nothing";

}  // namespace

bool IsUsageRequest(const char* ansiCommandLine) {
  if (!ansiCommandLine) return false;
  for (const char* at = std::strstr(ansiCommandLine, "/?"); at; at = std::strstr(at + 1, "/?")) {
    const bool startsArgument = at == ansiCommandLine || IsBlank(at[-1]);
    const bool endsArgument = at[2] == '\0' || IsBlank(at[2]);
    if (startsArgument && endsArgument) return true;
  }
  return false;
}

std::wstring UsageText(const std::wstring& language) {
  const std::wstring title = WindowTitle(language) + L" " + QUOR_VERSION_TEXT;
  return title + L"\n\n" + (IsChineseLanguage(language) ? kChineseUsage : kEnglishUsage);
}

int ShowUsage(const std::wstring& language) {
  MessageBoxW(nullptr, UsageText(language).c_str(), WindowTitle(language).c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}
