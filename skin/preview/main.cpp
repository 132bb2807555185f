// skin_preview: renders a layout file to a PNG through the kit's own layout and paint passes, the
// way the installer's window shows it, for whoever edits the skin.
//
//   skin_preview <layout.xml> <out.png> [--skin-dir DIR] [--zip ARCHIVE] [--size WxH]
//                [--scale S] [--select NAME=N]... [--text NAME=TEXT]... [--show NAME]...
//                [--hide NAME]...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "base/utf8.h"
#include "kit/core/builder.h"
#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/resources.h"
#include "kit/core/xml.h"
#include "skin/custom_controls.h"
#include "skin/preview/ttf_text_renderer.h"

using namespace DuiLib;

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

const char kUsage[] =
    "usage: skin_preview <layout.xml> <out.png> [options]\n"
    "  --skin-dir DIR     folder of the images (default: ../images beside the layout)\n"
    "  --zip ARCHIVE      read the layout and images from a skin archive instead;\n"
    "                     <layout.xml> is then an entry name such as install.xml\n"
    "  --size WxH         client size in 96-DPI units (default: the layout's Window size)\n"
    "  --scale S          display scale, e.g. 1.25, 1.5 or 2 (default 1): the window as it\n"
    "                     shows at S x 96 DPI, with the skin's 2x images\n"
    "  --select NAME=N    a TabLayout shows page N; an Option is selected (N=1) or not (N=0)\n"
    "  --text NAME=TEXT   sets a control's text (e.g. --text Text.Msg=...)\n"
    "  --show NAME        shows a control; --hide NAME hides one\n"
    "  --font FILE        TrueType font (default: WenQuanYi Micro Hei)\n";

// Filled by ParseArgs and only read afterwards. A width and height of 0 mean that no --size was
// given. The vectors keep command-line order, so of two --text options for one control the later
// one wins.
struct Options {
  std::string layout, output, skinDir, zip, font = kDefaultFont;
  int width = 0, height = 0;
  int dpi = DpiScale::kBaseDpi;
  std::vector<std::pair<std::string, std::string>> selects, texts;
  std::vector<std::pair<std::string, bool>> visibility;
};

std::wstring Widen(const std::string& utf8) {
  std::wstring out;
  AppendUtf8(utf8.data(), utf8.data() + utf8.size(), out);
  return out;
}

// Splits at the first '=', so the value may hold more of them: Text.Msg=a=b gives Text.Msg and
// a=b. An empty value is accepted, an empty name is not, and out stays untouched on failure.
bool SplitPair(const std::string& arg, std::pair<std::string, std::string>& out) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  out = {arg.substr(0, eq), arg.substr(eq + 1)};
  return true;
}

// A bare file name gives ".", so that paths joined to the result stay relative to the working
// directory.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Options and the two positional arguments may come in any order. On false, o may be partly
// filled; main then prints the usage text and does not use it.
bool ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like, and moves i past it so that the loop does
    // not read it again as an option or a positional.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    std::pair<std::string, std::string> kv;
    if (arg == "--skin-dir") { if (!value(o.skinDir)) return false; }
    else if (arg == "--zip") { if (!value(o.zip)) return false; }
    else if (arg == "--font") { if (!value(o.font)) return false; }
    else if (arg == "--size") {
      // Zero and negative numbers parse here; Run then ignores the size unless both are positive.
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
    } else if (arg == "--scale") {
      char* end = nullptr;
      if (!value(v)) return false;
      const double scale = std::strtod(v.c_str(), &end);
      // The end checks refuse an empty value and trailing text such as 1.5x. The range is tested
      // in negated form so that NaN, which strtod accepts and which fails every comparison, is
      // refused too.
      if (end == v.c_str() || *end != '\0' || !(scale >= 0.5 && scale <= 8)) return false;
      // Adding 0.5 rounds to the nearest whole DPI: at a base of 96, 1.3 gives 124.8 and so 125.
      o.dpi = static_cast<int>(scale * DpiScale::kBaseDpi + 0.5);
    } else if (arg == "--select") {
      if (!value(v) || !SplitPair(v, kv)) return false;
      o.selects.push_back(kv);
    } else if (arg == "--text") {
      if (!value(v) || !SplitPair(v, kv)) return false;
      o.texts.push_back(kv);
    } else if (arg == "--show" || arg == "--hide") {
      if (!value(v)) return false;
      o.visibility.emplace_back(v, arg == "--show");
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return false;
  o.layout = positional[0];
  o.output = positional[1];
  // For skin/xml/install.xml this gives skin/xml/../images. It is filled in for --zip as well,
  // where Run does not use it.
  if (o.skinDir.empty()) o.skinDir = Folder(o.layout) + "/../images";
  return true;
}

// False only when the file cannot be opened; an empty file succeeds with an empty out. Earlier
// contents of out are replaced.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Loose files: a name is looked for beside the layout first, then in the image folder.
void UseFolders(const std::vector<std::string>& folders) {
  ResourcePlatform platform;
  // Captures the folders by value, because lookups happen after this function has returned and the
  // caller's temporary list is gone.
  platform.readFile = [folders](const std::wstring& name, std::vector<uint8_t>& out) {
    std::string file = WideToUtf8(name);
    // Skin files may name images with backslashes, which are no separators here: a\b.png becomes
    // a/b.png.
    for (char& c : file) if (c == '\\') c = '/';
    for (const std::string& folder : folders) {
      if (ReadWholeFile(folder + "/" + file, out)) return true;
    }
    return false;
  };
  CResourceManager::SetPlatform(platform);
}

// A window stand-in: the Window element's attributes apply as they do for a real window.
class PreviewManager : public CPaintManagerCore {
 public:
  bool HasWindow() const override { return true; }
};

// Reports a missing control itself, so callers only have to stop on null.
CControlUI* Find(PreviewManager& pm, const std::string& name) {
  CControlUI* control = pm.FindControl(Widen(name));
  if (!control) std::fprintf(stderr, "skin_preview: no control named %s\n", name.c_str());
  return control;
}

// Selections go first, then texts, then visibility, whatever their order on the command line, so
// an explicit --show or --hide has the last word. The first failure stops the work with earlier
// changes still applied; Run then exits without painting.
bool ApplyChanges(PreviewManager& pm, const Options& o) {
  for (const auto& [name, value] : o.selects) {
    CControlUI* control = Find(pm, name);
    if (!control) return false;
    // Text without a leading number counts as 0: the first page of a tab, or an option that is not
    // selected.
    const int n = std::atoi(value.c_str());
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(control)) {
      if (!tab->SelectItem(n)) {
        std::fprintf(stderr, "skin_preview: %s has no page %d\n", name.c_str(), n);
        return false;
      }
    } else if (auto* option = dynamic_cast<COptionUI*>(control)) {
      option->Selected(n != 0);
    } else {
      std::fprintf(stderr, "skin_preview: %s is neither a TabLayout nor an Option\n", name.c_str());
      return false;
    }
  }
  for (const auto& [name, text] : o.texts) {
    CControlUI* control = Find(pm, name);
    if (!control) return false;
    control->SetText(Widen(text));
  }
  for (const auto& [name, visible] : o.visibility) {
    CControlUI* control = Find(pm, name);
    if (!control) return false;
    control->SetVisible(visible);
  }
  return true;
}

// The canvas holds premultiplied pixels; PNG wants straight RGBA bytes.
std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgba;
  rgba.reserve(pixels.size() * 4);
  for (uint32_t p : pixels) {
    const uint32_t a = p >> 24;
    // Undoes the premultiplication, with a / 2 added to round: a stored 64 at alpha 128 gives
    // (16320 + 64) / 128 = 128. A channel never exceeds its alpha in premultiplied form, so the
    // result fits a byte. Alpha 0 has no colour to recover and would divide by zero.
    auto straight = [a](uint32_t c) { return a ? static_cast<uint8_t>((c * 255 + a / 2) / a) : 0; };
    rgba.push_back(straight((p >> 16) & 0xFF));
    rgba.push_back(straight((p >> 8) & 0xFF));
    rgba.push_back(straight(p & 0xFF));
    rgba.push_back(static_cast<uint8_t>(a));
  }
  return rgba;
}

// Resources are set up first because the builder reads through them; the tree is then built,
// sized, changed, painted and written. Returns 0, or 1 after a message on stderr.
int Run(const Options& o) {
  std::vector<uint8_t> archive;  // must outlive every lookup
  std::wstring layoutName;
  if (!o.zip.empty()) {
    if (!ReadWholeFile(o.zip, archive) || !CResourceManager::SetResourceZip(archive.data(), archive.size())) {
      std::fprintf(stderr, "skin_preview: %s is no readable archive\n", o.zip.c_str());
      return 1;
    }
    layoutName = Widen(o.layout);
  } else {
    UseFolders({Folder(o.layout), o.skinDir});
    // The reader puts the folder in front again, so only the bare file name is passed on.
    layoutName = Widen(BaseName(o.layout));
  }

  // Declared before pm and therefore destroyed after it, since the manager is handed its address.
  skin_preview::TtfTextRenderer text;
  if (!text.Load(o.font)) {
    std::fprintf(stderr, "skin_preview: cannot load the font %s\n", o.font.c_str());
    return 1;
  }
  PreviewManager pm;
  pm.SetTextRenderer(&text);
  // The renderer and the scale are in place before the builder creates controls against this
  // manager.
  pm.SetDpi(o.dpi);
  CDialogBuilderCallbackEx factory;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(layoutName, nullptr, &factory, &pm, nullptr);
  if (!root) {
    std::fprintf(stderr, "skin_preview: %s could not be built\n", o.layout.c_str());
    return 1;
  }
  pm.AttachDialog(root);

  UiSize size = pm.GetInitSize();
  // Sizes are in 96-DPI units up to the scaling below: a complete --size wins, then the layout's
  // own size, then 640 x 480. At --scale 1.5 that last one becomes 960 x 720 pixels.
  if (o.width > 0 && o.height > 0) size = {o.width, o.height};
  if (size.cx <= 0 || size.cy <= 0) size = {640, 480};
  const DpiScale& scale = pm.GetDpiScale();
  size = scale.Size(size);
  pm.SetClientSize(size);
  if (!ApplyChanges(pm, o)) return 1;

  // Zero is fully transparent, so whatever the paint leaves untouched ends up clear in the PNG.
  // The cast makes the product size_t instead of int.
  std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * size.cy, 0);
  CCanvas canvas(pixels.data(), size.cx, size.cy, size.cx);
  const UiRect client{0, 0, size.cx, size.cy};
  // The host clips a window with round corners to that shape; whatever is outside stays clear.
  const UiSize round = pm.GetRoundCorner();
  // The corner size is scaled like the window size. The clip is never popped, as this canvas
  // serves a single paint.
  if (round.cx > 0 && round.cy > 0) {
    canvas.PushRoundClip(client, scale.Length(round.cx), scale.Length(round.cy));
  }
  pm.Paint(canvas, client);

  const std::vector<uint8_t> rgba = ToRgba(pixels);
  // The last argument is the row stride in bytes, hence the factor 4, whereas the canvas above
  // counts its stride in pixels.
  if (!stbi_write_png(o.output.c_str(), size.cx, size.cy, 4, rgba.data(), size.cx * 4)) {
    std::fprintf(stderr, "skin_preview: cannot write %s\n", o.output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Exit code 2 means a bad command line, 1 a failure while rendering and 0 a written picture.
int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Run(options);
}
