#include "skin/accessible_names.h"

namespace DuiLib {

namespace {

// The name from the window's string table ("acc.<control name>", filled from the language file),
// else the Chinese of the layout's own language.
void Name(CPaintManagerCore& pm, const std::wstring& control, const wchar_t* chinese) {
  const std::wstring* translated = pm.GetString(L"acc." + control);
  pm.SetAccessibleName(control, translated ? *translated : chinese);
}

}  // namespace

void DescribeInstallWindow(CPaintManagerCore& pm) {
  Name(pm, L"minbtn", L"最小化");
  Name(pm, L"closebtn", L"关闭");
  Name(pm, L"btn.install.detail", L"自定义安装");
  Name(pm, L"btn.install.quick", L"返回默认安装");
  Name(pm, L"checkbox.accept", L"阅读并同意");
  Name(pm, L"edit.install.path", L"安装到");
  Name(pm, L"progress.install", L"安装进度");
  Name(pm, L"edit.copyright", L"用户协议与隐私政策");
  pm.SetAccessibleRole(L"checkbox.install.server", AccRole::RadioButton);
  pm.SetAccessibleRole(L"checkbox.install.client", AccRole::RadioButton);
}

void DescribePopupWindow(CPaintManagerCore& pm) {
  Name(pm, L"btnclose", L"关闭");
  pm.SetAccessibleWindowRole(AccRole::Dialog);
}

}  // namespace DuiLib
