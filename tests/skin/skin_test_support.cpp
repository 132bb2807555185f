#include "tests/skin/skin_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit/core/builder.h"
#include "kit/core/canvas.h"
#include "kit/core/resources.h"
#include "skin/custom_controls.h"

namespace skin_test {

using namespace DuiLib;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<uint8_t> ReadSkinSource(const std::string& relative) {
  return ReadFile(std::string(QUOR_SKIN_SOURCE_DIR) + "/" + relative);
}

std::string ToString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const std::vector<uint8_t>& SkinArchive() {
  // A failed read is kept as well: the archive then stays empty for the whole run and each install
  // returns false.
  static const std::vector<uint8_t> archive = ReadFile(QUOR_SKIN_ZIP_FILE);
  return archive;
}

bool InstallSkinArchive() {
  CResourceManager::Reset();
  const std::vector<uint8_t>& archive = SkinArchive();
  return !archive.empty() && CResourceManager::SetResourceZip(archive.data(), archive.size());
}

std::vector<uint32_t> TestWindow::Paint() {
  const UiSize size = pm.GetClientSize();
  std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * size.cy, 0);
  CCanvas canvas(pixels.data(), size.cx, size.cy, size.cx);
  pm.Paint(canvas, UiRect{0, 0, size.cx, size.cy});
  return pixels;
}

std::unique_ptr<TestWindow> BuildWindow(const std::wstring& layout, bool withFactory, int dpi) {
  auto window = std::make_unique<TestWindow>();
  // The DPI is set before the layout is parsed and measured.
  window->pm.SetDpi(dpi);
  CDialogBuilderCallbackEx factory;
  CDialogBuilder builder;
  window->root = builder.Create(layout, nullptr, withFactory ? &factory : nullptr, &window->pm, nullptr);
  if (!window->root) return nullptr;
  window->pm.AttachDialog(window->root);
  // The Window size is known only once Create has read the layout, so sizing comes after it and
  // before the layout pass.
  window->pm.SetClientSize(window->pm.GetDpiScale().Size(window->pm.GetInitSize()));
  window->Layout();
  return window;
}

// Premultiplied source over premultiplied destination.
uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t inverse = 255 - (src >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
  }
  return out;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  }
  return true;
}

}  // namespace skin_test
