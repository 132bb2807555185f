/*
 * Attaches accessible names and roles to controls, looked up by their layout names, through the
 * portable paint manager core, so no window handle is needed here.
 */
#include "skin/accessible_names.h"

namespace DuiLib {

void DescribeInstallWindow(CPaintManagerCore& pm) {
  pm.SetAccessibleName(L"minbtn", L"最小化");
  pm.SetAccessibleName(L"closebtn", L"关闭");
  pm.SetAccessibleName(L"btn.install.detail", L"自定义安装");
  pm.SetAccessibleName(L"btn.install.quick", L"返回默认安装");
  pm.SetAccessibleName(L"checkbox.accept", L"阅读并同意");
  pm.SetAccessibleName(L"edit.install.path", L"安装到");
  pm.SetAccessibleName(L"progress.install", L"安装进度");
  pm.SetAccessibleName(L"edit.copyright", L"用户协议与隐私政策");
  // These two receive a role but no name from here.
  pm.SetAccessibleRole(L"checkbox.install.server", AccRole::RadioButton);
  pm.SetAccessibleRole(L"checkbox.install.client", AccRole::RadioButton);
}

void DescribePopupWindow(CPaintManagerCore& pm) { pm.SetAccessibleName(L"btnclose", L"关闭"); }

}  // namespace DuiLib
