// Shared fixtures of the controls, builder, layout and paint tests: a paint manager that records
// what it asks of its host, a listener that records notifications, in-memory resource files
// and a tiny PNG writer for test images.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/builder.h"
#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/resources.h"
#include "kit/core/xml.h"

namespace DuiLib {
namespace testing_support {

// A paint manager whose host hooks record their calls.
class TestWindow : public CPaintManagerCore {
 public:
  bool HasWindow() const override { return hasWindow; }
  void Invalidate(const UiRect& r) override { invalidated.push_back(r); }
  void ResizeClient(UiSize sz) override { resized.push_back(sz); }
  void ShowEditField(CEditUI* edit) override { editField = edit; }
  void HideEditField() override { editField = nullptr; }
  void SetClipboardText(const std::wstring& text) override { clipboard = text; }
  void SetTimer(int id, unsigned) override { timers.push_back(id); }

  bool hasWindow = true;
  std::vector<UiRect> invalidated;
  std::vector<UiSize> resized;
  CEditUI* editField = nullptr;
  std::wstring clipboard;
  std::vector<int> timers;
};

// A window attached after keyboard input shows its focus cue at once, whichever window had that
// input: the last input is the process's. Every test of this process starts as a fresh process
// would, with no keyboard input before it, so that no test's keys show cues in the next one.
class FreshInputPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { TestWindow().NoteInput(true); }
};
inline const bool kFreshInputPerTest =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FreshInputPerTest), true);

struct NotifyRecord {
  std::wstring type;
  CControlUI* sender;
  uintptr_t wParam;
  intptr_t lParam;
};

class NotifyLog : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    records.push_back({msg.sType, msg.pSender, msg.wParam, msg.lParam});
    if (onNotify) onNotify(msg);
  }
  std::vector<std::wstring> Types() const {
    std::vector<std::wstring> out;
    for (const auto& r : records) out.push_back(r.type);
    return out;
  }
  std::vector<NotifyRecord> records;
  std::function<void(TNotifyUI&)> onNotify;
};

// Resource files served from memory through the platform hook; counts every read (a window's
// image prefetch reads from its worker).
class MemoryFiles {
 public:
  MemoryFiles() {
    ResourcePlatform p;
    p.readFile = [this](const std::wstring& path, std::vector<uint8_t>& out) {
      std::lock_guard<std::mutex> lock(readLock);
      ++reads[path];
      auto it = files.find(path);
      if (it == files.end()) return false;
      out = it->second;
      return true;
    };
    CResourceManager::SetPlatform(p);
  }
  ~MemoryFiles() { CResourceManager::Reset(); }
  void Add(const std::wstring& name, const std::string& text) {
    files[name] = std::vector<uint8_t>(text.begin(), text.end());
  }
  void Add(const std::wstring& name, const std::vector<uint8_t>& bytes) { files[name] = bytes; }

  std::map<std::wstring, std::vector<uint8_t>> files;
  std::mutex readLock;
  std::map<std::wstring, int> reads;
};

// A PNG of one straight ARGB colour (or of the given pixels), encoded with zlib.
inline std::vector<uint8_t> MakePng(int w, int h, const std::vector<uint32_t>& argb) {
  auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
  };
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      const uint32_t c = argb[static_cast<size_t>(y) * w + x];
      raw.push_back(static_cast<uint8_t>(c >> 16));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c));
      raw.push_back(static_cast<uint8_t>(c >> 24));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(w));
  put32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk("IHDR", ihdr);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

inline std::vector<uint8_t> MakePng(int w, int h, uint32_t argb) {
  return MakePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

// A software surface to paint into.
struct Surface {
  Surface(int w, int h, uint32_t fill = 0) : pixels(static_cast<size_t>(w) * h, fill), canvas(pixels.data(), w, h, w) {}
  uint32_t At(int x, int y) const { return canvas.PixelAt(x, y); }
  std::vector<uint32_t> pixels;
  CCanvas canvas;
};

inline std::wstring Widen(const std::string& utf8) {
  std::wstring out;
  AppendUtf8(utf8.data(), utf8.data() + utf8.size(), out);
  return out;
}

// Builds layout text into the window, attaches it, sizes the client and runs the layout pass.
inline CControlUI* BuildInto(TestWindow& window, const std::string& xmlUtf8, UiSize client,
                             IDialogBuilderCallback* cb = nullptr) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(Widen(xmlUtf8), nullptr, cb, &window);
  window.AttachDialog(root);
  window.SetClientSize(client);
  window.UpdateLayout();
  return root;
}

inline std::string RectText(const UiRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace testing_support
}  // namespace DuiLib
