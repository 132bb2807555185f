// Shared by the skin's tests: source files, the packed archive, and windows built from it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/core/control.h"
#include "kit/core/paint_manager.h"
#include "kit/core/ui_types.h"

namespace DuiLib {
// Readable failure messages for rectangles and sizes.
inline std::ostream& operator<<(std::ostream& os, const UiRect& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
inline std::ostream& operator<<(std::ostream& os, const UiSize& s) {
  return os << "{" << s.cx << ", " << s.cy << "}";
}
}  // namespace DuiLib

namespace skin_test {

// A file of skin/ (e.g. "layouts/agreement.txt"), byte for byte; empty when unreadable.
std::vector<uint8_t> ReadSkinSource(const std::string& relative);
std::string ToString(const std::vector<uint8_t>& bytes);

// The packed skin archive, read once and kept for the whole run (the kit reads it in place).
const std::vector<uint8_t>& SkinArchive();
// Resets the kit's resource settings and installs the packed archive, as the installer does.
bool InstallSkinArchive();

// A paint manager that behaves as if bound to a window, so the Window element applies.
class WindowManager : public DuiLib::CPaintManagerCore {
 public:
  bool HasWindow() const override { return true; }
};

// A window built from a layout of the installed archive and laid out at its Window size.
struct TestWindow {
  WindowManager pm;
  DuiLib::CControlUI* root = nullptr;

  DuiLib::CControlUI* Find(const std::wstring& name) const { return pm.FindControl(name); }
  template <typename T>
  T* FindAs(const std::wstring& name) const { return dynamic_cast<T*>(Find(name)); }
  void Layout() { pm.UpdateLayout(); }
  // Paints the whole client area into a fresh, fully transparent buffer.
  std::vector<uint32_t> Paint();
};

// withFactory: the main window's custom-control factory, as the installer builds install.xml.
// At another DPI the client area is the Window size scaled, as the host sizes the window.
std::unique_ptr<TestWindow> BuildWindow(const std::wstring& layout, bool withFactory,
                                        int dpi = DuiLib::DpiScale::kBaseDpi);

// Premultiplied source over premultiplied destination, rounded as the canvas blends.
uint32_t Over(uint32_t src, uint32_t dst);
// Every channel within 2 of the other's.
bool Near(uint32_t a, uint32_t b);

}  // namespace skin_test
