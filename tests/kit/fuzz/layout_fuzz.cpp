// A whole layout from bytes: built, attached, laid out at a few window sizes and painted, with
// the stand-in text renderer. Extreme sizes, paddings, insets and image rectangles must not
// overflow anywhere on the way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/core/builder.h"
#include "kit/core/canvas.h"
#include "kit/core/paint_manager.h"
#include "tests/kit/fuzz/fuzz_input.h"

namespace {

// A window, so that the layout's Window element applies too.
class FuzzWindow : public DuiLib::CPaintManagerCore {
 public:
  bool HasWindow() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text = FuzzText(data, size);
  if (text.empty() || text[0] != L'<') text.insert(0, L"<");  // layout text, never a file name
  FuzzWindow window;
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* root = builder.Create(text, nullptr, nullptr, &window, nullptr);
  if (!root) return 0;
  window.AttachDialog(root);
  std::vector<uint32_t> pixels(64 * 48);
  for (DuiLib::UiSize client : {DuiLib::UiSize{64, 48}, DuiLib::UiSize{1, 1}, DuiLib::UiSize{670, 420},
                                DuiLib::UiSize{0, 0}, DuiLib::UiSize{30000, 20000}}) {
    window.SetClientSize(client);
    window.UpdateLayout();
    DuiLib::CCanvas canvas(pixels.data(), 64, 48, 64);
    window.Paint(canvas, {0, 0, 64, 48});
    window.OnMouseMove({10, 10});
    window.OnMouseDown({10, 10}, DuiLib::MouseButton::Left);
    window.OnMouseUp({10, 10}, DuiLib::MouseButton::Left);
    if (window.GetRoot() == nullptr) break;
  }
  return 0;
}
