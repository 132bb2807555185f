#include "app/usage.h"

#include <windows.h>

#include <cstring>

#include "app/startup_rules.h"
#include "quor_version.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr wchar_t kChineseUsage[] =
    L"用法：quor-rds-setup.exe [/S | /PASSIVE] [/EDITION=server|client] [/LOG[=文件]] [/LANG=zh_cn|en] [/D=文件夹] [/?]\n\n"
    L"（无参数）\t安装向导\n"
    L"/S\t静默安装：不显示窗口，把已安装或记住的版本（都没有时为服务端）安装到已有的安装位置或默认文件夹，然后结束\n"
    L"/PASSIVE\t只显示安装进度，不询问任何问题，结束方式与 /S 相同\n"
    L"/EDITION=server|client\t选择要安装的版本（服务端或客户端）；已安装的另一版本被替换\n"
    L"/LOG=文件\t把安装日志写入该文件（UTF-8）；只写 /LOG 时写到用户临时文件夹\n"
    L"/LANG=语言\t界面语言：zh_cn（中文）或 en（英文）；不写时按系统区域设置\n"
    L"/D=文件夹\t与 /S 或 /PASSIVE 一起：安装到该文件夹下的 QUOR-RDS；/D= 之后直到行尾的文字都是文件夹，所以放在最后\n"
    L"/?\t显示本说明\n\n"
    L"退出代码：\n"
    L"0\t安装完成，或显示了本说明\n"
    L"1\t安装失败（静默安装，或显示失败提示之后）、/EDITION= 的值无效，或无法创建窗口\n"
    L"1602\t在安装开始之前退出了向导\n"
    L"1618\t另一个安装程序正在运行，本程序什么也没做\n"
    L"1638\t已安装较新的版本，本程序什么也没改";

constexpr wchar_t kEnglishUsage[] =
    L"Usage: quor-rds-setup.exe [/S | /PASSIVE] [/EDITION=server|client] [/LOG[=file]] [/LANG=zh_cn|en] [/D=folder] "
    L"[/?]\n\n"
    L"(none)\tthe installation wizard\n"
    L"/S\tsilent: no window; installs the edition installed or remembered (Server when there is "
    L"none) where it is installed or into the default folder, then ends\n"
    L"/PASSIVE\tshows the progress only and asks nothing; otherwise as /S\n"
    L"/EDITION=server|client\tthe edition to install; an installed other edition is replaced\n"
    L"/LOG=file\twrites an installation log to the file (UTF-8); /LOG alone writes it to the "
    L"user's temporary folder\n"
    L"/LANG=language\tthe wizard's language: zh_cn (Chinese) or en (English); without it, the "
    L"system locale's\n"
    L"/D=folder\twith /S or /PASSIVE: installs into QUOR-RDS below that folder; everything after /D= "
    L"up to the end of the line is the folder, so it comes last\n"
    L"/?\tshows this help\n\n"
    L"Exit codes:\n"
    L"0\tinstalled, or this help was shown\n"
    L"1\tthe installation failed (silent, or after the failure message), /EDITION= named no "
    L"edition, or no window could be created\n"
    L"1602\tthe wizard was left before the installation started\n"
    L"1618\tanother installer is running; this one did nothing\n"
    L"1638\ta newer version is installed; this one changed nothing";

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

std::wstring UsageText(const std::wstring& language) {
  const std::wstring title = WindowTitle(language) + L" " + QUOR_VERSION_TEXT;
  return title + L"\n\n" + (IsChineseLanguage(language) ? kChineseUsage : kEnglishUsage);
}

int ShowUsage(const std::wstring& language) {
  MessageBoxW(nullptr, UsageText(language).c_str(), WindowTitle(language).c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}
