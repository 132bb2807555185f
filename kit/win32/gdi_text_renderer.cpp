#include "kit/win32/gdi_text_renderer.h"

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "kit/core/canvas.h"

namespace DuiLib {

namespace {

const wchar_t kPreferredFace[] = L"微软雅黑";

// Faces with Chinese glyphs, best first, for systems without the preferred one.
const wchar_t* const kStandInFaces[] = {
    L"Microsoft YaHei", L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Noto Sans CJK SC",
    L"Source Han Sans SC", L"SimHei", L"SimSun", L"NSimSun",
};

struct FaceSearch {
  std::vector<std::wstring> faces;  // every face that has a Chinese character set
};

int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  auto* search = reinterpret_cast<FaceSearch*>(param);
  if (lf->lfFaceName[0] != L'@') search->faces.emplace_back(lf->lfFaceName);  // skip vertical faces
  return 1;
}

// Naming a face limits the enumeration to that face, so a single hit proves it is there;
// DEFAULT_CHARSET keeps the character set from narrowing the search.
bool FaceInstalled(HDC dc, const wchar_t* face) {
  LOGFONTW lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  FaceSearch search;
  EnumFontFamiliesExW(dc, &lf, CollectFace, reinterpret_cast<LPARAM>(&search), 0);
  return !search.faces.empty();
}

std::wstring ChooseFace() {
  // A memory DC sees the same fonts as the screen's, and takes no window-system connection for
  // the thread that chooses (at start, a worker beside the window's creation).
  UniqueDC dc(CreateCompatibleDC(nullptr));
  if (!dc) return kPreferredFace;
  if (FaceInstalled(dc.get(), kPreferredFace)) return kPreferredFace;
  LOGFONTW lf = {};
  lf.lfCharSet = GB2312_CHARSET;
  FaceSearch chinese;
  EnumFontFamiliesExW(dc.get(), &lf, CollectFace, reinterpret_cast<LPARAM>(&chinese), 0);
  auto has = [&](const wchar_t* face) {
    return std::find(chinese.faces.begin(), chinese.faces.end(), face) != chinese.faces.end();
  };
  auto best = std::find_if(std::begin(kStandInFaces), std::end(kStandInFaces), has);
  if (best != std::end(kStandInFaces)) return *best;
  return chinese.faces.empty() ? kPreferredFace : chinese.faces.front();
}

LOGFONTW BaseLogFont() {
  LOGFONTW lf = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  return lf;
}

FontKey KeyOf(const FontSpec& font) { return {font.face, font.size, font.bold, font.underline, font.italic}; }

// Each font's characters, once each: the caches hold glyphs, not strings.
std::map<FontKey, std::pair<FontSpec, std::set<wchar_t>>> CharactersByFont(const std::vector<ShownText>& texts) {
  std::map<FontKey, std::pair<FontSpec, std::set<wchar_t>>> byFont;
  for (const ShownText& shown : texts) {
    auto& entry = byFont.try_emplace(KeyOf(shown.font), shown.font, std::set<wchar_t>{}).first->second;
    for (wchar_t c : shown.text)
      if (c >= L' ' && (c < 0xD800 || c > 0xDFFF)) entry.second.insert(c);  // no halves of pairs
  }
  return byFont;
}

void RenderOnce(CGdiTextRenderer& renderer, const FontSpec& font, const std::wstring& run) {
  const int width = renderer.MeasureRun(font, run.data(), run.size()) + 4;
  const int height = std::max(1, renderer.GetMetrics(font).Height());
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  CCanvas canvas(pixels.data(), width, height, width);
  renderer.DrawRun(canvas, font, run.data(), run.size(), 0, 0, 0xFF000000);
}

}  // namespace

void WarmUpGlyphs(const std::vector<ShownText>& texts) {
  CGdiTextRenderer renderer;
  // Short runs keep the scratch bitmaps small.
  constexpr size_t kRun = 64;
  for (const auto& [key, entry] : CharactersByFont(texts)) {
    const std::wstring all(entry.second.begin(), entry.second.end());
    for (size_t at = 0; at < all.size(); at += kRun) RenderOnce(renderer, entry.first, all.substr(at, kRun));
  }
}

const std::wstring& KitFontFace() {
  static const std::wstring face = ChooseFace();  // thread-safe one-time initialisation
  return face;
}

CGdiTextRenderer::CGdiTextRenderer() {
  // Of the same format as the scratch bitmap the runs are rendered in, so that the system keeps
  // one font instance for both.
  measure_.Resize(1, 1);
}

CGdiTextRenderer::CachedFont& CGdiTextRenderer::Lookup(const FontSpec& font) {
  const FontKey key = KeyOf(font);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;

  // Every font starts from the system's default GUI font; the face is always the kit's face.
  LOGFONTW lf = BaseLogFont();
  lstrcpynW(lf.lfFaceName, KitFontFace().c_str(), LF_FACESIZE);
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = -font.size;
  if (font.bold) lf.lfWeight += FW_BOLD;
  lf.lfUnderline = font.underline;
  lf.lfItalic = font.italic;
  lf.lfQuality = ANTIALIASED_QUALITY;  // grey-scale: the coverage must not be coloured
  CachedFont cached;
  cached.font.reset(CreateFontIndirectW(&lf));
  if (!cached.font) {
    LOGFONTW base = BaseLogFont();
    cached.font.reset(CreateFontIndirectW(&base));
  }
  if (measure_.dc() && cached.font) {
    ScopedSelect select(measure_.dc(), cached.font.get());
    GetTextMetricsW(measure_.dc(), &cached.metrics);
  }
  return fonts_.emplace(key, std::move(cached)).first->second;
}

HFONT CGdiTextRenderer::GetFont(const FontSpec& font) { return Lookup(font).font.get(); }

FontMetrics CGdiTextRenderer::GetMetrics(const FontSpec& font) {
  const TEXTMETRICW& tm = Lookup(font).metrics;
  FontMetrics m;
  m.ascent = tm.tmAscent;
  m.descent = tm.tmDescent;
  m.aveCharWidth = tm.tmAveCharWidth;
  return m;
}

int CGdiTextRenderer::MeasureRun(const FontSpec& font, const wchar_t* text, size_t len) {
  if (!measure_.dc() || len == 0) return 0;
  CachedFont& cached = Lookup(font);
  ScopedSelect select(measure_.dc(), cached.font.get());
  SIZE size = {};
  int n = static_cast<int>(std::min<size_t>(len, INT_MAX));
  if (!GetTextExtentPoint32W(measure_.dc(), text, n, &size)) return 0;
  return size.cx;
}

void CGdiTextRenderer::DrawRun(CCanvas& canvas, const FontSpec& font, const wchar_t* text,
                               size_t len, int x, int top, uint32_t argb) {
  if (len == 0) return;
  CachedFont& cached = Lookup(font);
  const TEXTMETRICW& tm = cached.metrics;
  // Slanted and overhanging glyphs may reach past the advance width.
  int width = MeasureRun(font, text, len) + tm.tmOverhang + (font.italic ? tm.tmHeight / 2 : 0) + 2;
  // The extra pixel on the left catches glyphs that start before their origin: with x 10 and width
  // 40 the run covers 9 to 50. Clipping it first means text outside the painted area costs no
  // drawing.
  UiRect run{x - 1, top, x + width, top + tm.tmHeight};
  UiRect visible = run.Intersect(canvas.ClipBox());
  if (visible.IsEmpty()) return;
  // One scratch bitmap serves a whole paint: as wide as the painted area and rows in steps of 32,
  // so that runs of growing widths do not each make a new one.
  const int scratchWidth = std::max({scratch_.width(), visible.Width(), canvas.ClipBox().Width()});
  // Heights round up to a multiple of 32, so 20 gives 32 and 33 gives 64. Taking the maximum with
  // the current size means the scratch bitmap grows but does not shrink.
  const int scratchHeight = std::max(scratch_.height(), (visible.Height() + 31) / 32 * 32);
  if (!scratch_.Resize(scratchWidth, scratchHeight)) return;

  HDC dc = scratch_.dc();
  RECT clear = {0, 0, visible.Width(), visible.Height()};
  FillRect(dc, &clear, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ScopedSelect select(dc, cached.font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  // Only the visible part is rendered: the run is shifted so that it starts at the scratch origin.
  ExtTextOutW(dc, x - visible.left, top - visible.top, ETO_CLIPPED, &clear, text,
              static_cast<UINT>(std::min<size_t>(len, INT_MAX)), nullptr);
  // GDI may batch drawing calls; the section's memory must not be read before they are carried
  // out.
  GdiFlush();

  // The scratch bitmap can be wider than the visible part, so source rows advance by its width
  // while the mask is packed tightly.
  const int stride = scratch_.width();
  std::vector<uint8_t> coverage(static_cast<size_t>(visible.Width()) * visible.Height());
  for (int row = 0; row < visible.Height(); ++row) {
    const uint32_t* src = scratch_.bits() + static_cast<size_t>(row) * stride;
    uint8_t* dst = coverage.data() + static_cast<size_t>(row) * visible.Width();
    for (int col = 0; col < visible.Width(); ++col) {
      uint32_t p = src[col];
      dst[col] = static_cast<uint8_t>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
  }
  canvas.BlendMask(coverage.data(), visible.Width(), visible.Height(), visible.Width(),
                   visible.left, visible.top, argb);
}

}  // namespace DuiLib
