// Paints the installer's first page from the real skin archive with the kit's software canvas, at
// 1x, 1.5x and 2x, and prints the median time of a whole-window paint (images decoded and scaled
// beforehand, as the window's preparation does; no text renderer, so text is left out):
//   kit_paint_bench <skin.zip>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/core/builder.h"
#include "kit/core/canvas.h"
#include "kit/core/paint_manager.h"
#include "kit/core/resources.h"
#include "skin/custom_controls.h"

using namespace DuiLib;

namespace {

class BenchManager : public CPaintManagerCore {
 public:
  bool HasWindow() const override { return true; }
};

double MedianPaintMs(int dpi) {
  BenchManager pm;
  pm.SetDpi(dpi);
  CDialogBuilderCallbackEx factory;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"install.xml", nullptr, &factory, &pm, nullptr);
  if (!root) return -1;
  pm.AttachDialog(root);
  const UiSize size = pm.GetDpiScale().Size(pm.GetInitSize());
  pm.SetClientSize(size);
  std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * size.cy);
  const UiRect client{0, 0, size.cx, size.cy};
  std::vector<double> ms;
  for (int run = 0; run < 41; ++run) {
    std::fill(pixels.begin(), pixels.end(), 0u);
    CCanvas canvas(pixels.data(), size.cx, size.cy, size.cx);
    const auto start = std::chrono::steady_clock::now();
    pm.Paint(canvas, client);
    const auto end = std::chrono::steady_clock::now();
    if (run > 0) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kit_paint_bench <skin.zip>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (archive.empty() || !CResourceManager::SetResourceZip(archive.data(), archive.size())) {
    std::fprintf(stderr, "kit_paint_bench: %s is no readable archive\n", argv[1]);
    return 1;
  }
  for (int dpi : {96, 144, 192})
    std::printf("first page at %d DPI: a whole-window paint takes %.3f ms (median of 40)\n", dpi, MedianPaintMs(dpi));
  return 0;
}
