#include "kit/core/text.h"

#include <algorithm>
#include <climits>

#include "kit/core/canvas.h"
#include "kit/core/line_break.h"

namespace DuiLib {

namespace {

// Decodes the code point at i; `units` receives its length in UTF-16 units.
uint32_t CodePointAt(const wchar_t* s, size_t len, size_t i, size_t* units) {
  // wchar_t may be wider than 16 bits or signed, so the unit is masked before the surrogate tests.
  uint32_t c = static_cast<uint32_t>(s[i]) & 0xFFFF;
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < len) {
    uint32_t lo = static_cast<uint32_t>(s[i + 1]) & 0xFFFF;
    if (lo >= 0xDC00 && lo < 0xE000) {
      *units = 2;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
    }
  }
  *units = 1;
  // A surrogate without its partner comes back as it is with a length of one unit, so loops over
  // the text still move forward.
  return c;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsLineBreakChar(wchar_t c) { return c == L'\r' || c == L'\n'; }

int TabWidth(ITextRenderer& r, const FontSpec& f) {
  int ave = r.GetMetrics(f).aveCharWidth;
  if (ave <= 0) ave = r.MeasureRun(f, L"x", 1);
  // At least 1, because NextTabStop divides by it.
  return std::max(1, 8 * ave);
}

// The stop is strictly beyond x: with tabs of 64, both 0 and 63 go to 64, and 64 goes to 128.
int NextTabStop(int x, int tab) { return (x / tab + 1) * tab; }

// Calls draw(offset, text, len) for every tab-free segment of a line, with its x offset.
template <typename Fn>
int ForEachSegment(ITextRenderer& r, const FontSpec& f, const wchar_t* text, size_t len, Fn draw) {
  int x = 0, tab = 0;
  size_t segStart = 0;
  for (size_t i = 0; i <= len; ++i) {
    // The loop runs to i == len so that the last segment is flushed like one that ends at a tab.
    if (i < len && text[i] != L'\t') continue;
    if (i > segStart) {
      draw(x, text + segStart, i - segStart);
      x += r.MeasureRun(f, text + segStart, i - segStart);
    }
    if (i < len) {
      // Measured at the first tab and then kept, so text without tabs does not pay for it.
      if (!tab) tab = TabWidth(r, f);
      x = NextTabStop(x, tab);
    }
    segStart = i + 1;
  }
  return x;
}

// Length of the next unbreakable piece at i: up to the next place where a line may end, without
// the blanks there. `breaks` holds the break opportunities of the hard line from `start`.
size_t PieceLength(const std::wstring& text, const std::vector<bool>& breaks, size_t start, size_t i, size_t end) {
  // breaks[k] speaks of the unit at start + k, after which the line may end. Callers skip blanks
  // first; on a blank the length would be 0 and their loops would not advance.
  size_t j = i;
  while (j < end && !IsBlank(text[j]) && !IsLineBreakChar(text[j])) {
    ++j;
    if (breaks[j - 1 - start]) break;
  }
  return j - i;
}

// The longest prefix of [i, i+len) (at least one code point) no wider than `room`.
size_t FittingPrefix(ITextRenderer& r, const FontSpec& f, const wchar_t* s, size_t len, int room) {
  size_t units = 0;
  CodePointAt(s, len, 0, &units);
  // The first code point is taken unmeasured, so callers that cut a word get ahead even when
  // `room` is zero or negative. `len` must be at least 1.
  size_t fit = units;
  while (fit < len) {
    size_t next = 0;
    CodePointAt(s, len, fit, &next);
    // The whole prefix is measured again at each step, since a run's width need not be the sum of
    // its characters' widths.
    if (r.MeasureRun(f, s, fit + next) > room) break;
    fit += next;
  }
  return fit;
}

// Wraps one hard line [start, end) at `width`, where the line-breaking algorithm allows it.
void WrapSegment(ITextRenderer& r, const FontSpec& f, const std::wstring& text, size_t start,
                 size_t end, int width, std::vector<TextLine>& lines) {
  const std::vector<bool> breaks = LineBreaksAfter(text.data() + start, end - start);
  // contentEnd and contentWidth mark the end of the last piece placed, while x also counts the
  // blanks after it. A wrapped line ends at the former, so the blanks at the wrap belong to
  // neither line.
  size_t lineStart = start, contentEnd = start;
  int x = 0, contentWidth = 0, tab = 0;
  bool hasContent = false;
  size_t i = start;
  while (i < end) {
    if (text[i] == L'\t') {
      if (!tab) tab = TabWidth(r, f);
      x = NextTabStop(x, tab);
      ++i;
      continue;
    }
    if (text[i] == L' ') {
      size_t j = i;
      while (j < end && text[j] == L' ') ++j;
      x += r.MeasureRun(f, text.data() + i, j - i);
      i = j;
      continue;
    }
    size_t len = PieceLength(text, breaks, start, i, end);
    int w = r.MeasureRun(f, text.data() + i, len);
    // With width 100, a piece ending at 55, a blank of 5 and a next piece of 50, 60 + 50 is too
    // wide: the line closes with width 55. The same piece is then tried again at x = 0, and
    // hasContent is false by then, so this branch cannot repeat without progress.
    if (x + w > width && hasContent) {
      lines.push_back({lineStart, contentEnd - lineStart, contentWidth});
      lineStart = contentEnd = i;
      x = contentWidth = 0;
      hasContent = false;
      continue;
    }
    if (x + w > width) {  // a word wider than a whole line: cut it where it no longer fits
      // x may be above 0 here, after leading blanks, so the cut piece gets just the room that is
      // left. The rest of the word comes back as the next piece.
      len = FittingPrefix(r, f, text.data() + i, len, width - x);
      w = r.MeasureRun(f, text.data() + i, len);
    }
    x += w;
    i += len;
    contentEnd = i;
    contentWidth = x;
    hasContent = true;
  }
  // The last line keeps its trailing blanks in both length and width. An empty hard line gives a
  // line of length 0, which preserves blank lines.
  lines.push_back({lineStart, end - lineStart, x});
}

// Breaks vanish without a space in their place: "one\r\ntwo" becomes "onetwo".
std::wstring WithoutLineBreaks(const std::wstring& text) {
  std::wstring s;
  s.reserve(text.size());
  for (wchar_t c : text)
    if (!IsLineBreakChar(c)) s.push_back(c);
  return s;
}

// Text colours are drawn solid whatever their alpha: 0x00FF0000 becomes 0xFFFF0000.
uint32_t Opaque(uint32_t argb) { return argb | 0xFF000000u; }

// Right wins over centre when both flags are set. A line wider than the rectangle starts left of
// it: width 120 centred in 0..100 starts at -10, and the caller's clip cuts both ends.
int AlignedX(const UiRect& rect, int width, unsigned style) {
  if (style & kTextRight) return rect.right - width;
  if (style & kTextCenter) return rect.left + (rect.Width() - width) / 2;
  return rect.left;
}

int AlignedY(const UiRect& rect, int height, unsigned style) {
  if (style & kTextBottom) return rect.bottom - height;
  if (style & kTextVCenter) return rect.top + (rect.Height() - height) / 2;
  return rect.top;
}

// Cuts a line that is too wide and ends it with "...".
std::wstring WithEllipsis(ITextRenderer& r, const FontSpec& f, const wchar_t* s, size_t len, int width) {
  static const wchar_t kDots[] = L"...";
  // When even the dots do not fit, `room` is negative, nothing is kept and the result is "..."
  // alone.
  int room = width - r.MeasureRun(f, kDots, 3);
  size_t keep = 0;
  while (keep < len) {
    size_t units = 0;
    CodePointAt(s, len, keep, &units);
    // MeasureLine rather than MeasureRun, so that tabs in the kept part count at their stops.
    // Whole code points are kept, so a surrogate pair is not split.
    if (MeasureLine(r, f, s, keep + units) > room) break;
    keep += units;
  }
  return std::wstring(s, keep) + kDots;
}

}  // namespace

// The test has no upper bound, so code points beyond the 16-bit range, such as 0x1F600, count too.
bool IsBreakAnywhere(uint32_t codePoint) { return codePoint >= 0x2E80; }

// ---- stand-in renderer ----------------------------------------------------------------------

namespace {
int StandInSize(const FontSpec& f) { return std::max(1, f.size); }
// At size 12 a Latin letter advances 6 and a CJK character 12.
int StandInAdvance(uint32_t cp, int size) { return cp < 0x2E80 ? size / 2 : size; }
// Characters without ink still take their advance but get no box.
bool HasInk(uint32_t cp) { return cp > L' ' && cp != 0x3000; }
}  // namespace

FontMetrics CStandInTextRenderer::GetMetrics(const FontSpec& font) {
  int size = StandInSize(font);
  FontMetrics m;
  // Four fifths of the size, rounded to the nearest: size 12 gives ascent 10 and descent 4, which
  // together are always the size plus 2.
  m.ascent = (size * 4 + 2) / 5;
  m.descent = size - m.ascent + 2;
  m.aveCharWidth = std::max(1, size / 2);
  return m;
}

int CStandInTextRenderer::MeasureRun(const FontSpec& font, const wchar_t* text, size_t len) {
  int size = StandInSize(font), x = 0;
  for (size_t i = 0, units = 0; i < len; i += units)
    x = SatAdd(x, StandInAdvance(CodePointAt(text, len, i, &units), size));
  return x;
}

// Paints each inked code point as a solid box set one pixel in from its cell on every side, which
// keeps neighbouring characters apart. A cell two pixels wide or less leaves no box.
void CStandInTextRenderer::DrawRun(CCanvas& canvas, const FontSpec& font, const wchar_t* text,
                                   size_t len, int x, int top, uint32_t argb) {
  int size = StandInSize(font), height = GetMetrics(font).Height();
  std::vector<uint8_t> box;
  for (size_t i = 0, units = 0; i < len; i += units) {
    uint32_t cp = CodePointAt(text, len, i, &units);
    int advance = StandInAdvance(cp, size);
    // Only the part of the glyph's box inside the clip is made: a huge font or a run far off
    // the canvas costs nothing.
    const UiRect glyph{SatAdd(x, 1), SatAdd(top, 1), SatAdd(x, advance - 1), SatAdd(top, height - 1)};
    const UiRect visible = glyph.Intersect(canvas.ClipBox());
    if (HasInk(cp) && !visible.IsEmpty()) {
      box.assign(static_cast<size_t>(visible.Width()) * visible.Height(), 255);
      canvas.BlendMask(box.data(), visible.Width(), visible.Height(), visible.Width(), visible.left, visible.top,
                       argb);
    }
    x = SatAdd(x, advance);
  }
}

// ---- plain text -----------------------------------------------------------------------------

int MeasureLine(ITextRenderer& r, const FontSpec& f, const wchar_t* text, size_t len) {
  // The same walk that places segments for drawing, with a callback that does nothing, so tabs
  // measure exactly as they are drawn.
  return ForEachSegment(r, f, text, len, [](int, const wchar_t*, size_t) {});
}

std::vector<TextLine> WrapText(ITextRenderer& r, const FontSpec& f, const std::wstring& text,
                               int width, bool wrap) {
  std::vector<TextLine> lines;
  size_t pos = 0, n = text.size();
  // The body runs once even for empty text, so there is at least one line. A break at the very end
  // adds none: "a\n" gives one line, "a\n\nb" gives three.
  do {
    size_t end = pos;
    while (end < n && !IsLineBreakChar(text[end])) ++end;
    if (wrap && width > 0)
      WrapSegment(r, f, text, pos, end, width, lines);
    else
      lines.push_back({pos, end - pos, MeasureLine(r, f, text.data() + pos, end - pos)});
    // "\r\n" is one break; a lone '\r' or '\n' is one as well.
    if (end < n && text[end] == L'\r' && end + 1 < n && text[end + 1] == L'\n') ++end;
    pos = end + 1;
  } while (pos < n);
  return lines;
}

UiSize MeasureText(ITextRenderer& r, const FontSpec& f, const std::wstring& text, int width,
                   unsigned style) {
  int lineHeight = r.GetMetrics(f).Height();
  if (style & kTextSingleLine) {
    std::wstring one = WithoutLineBreaks(text);
    return {MeasureLine(r, f, one.data(), one.size()), lineHeight};
  }
  std::vector<TextLine> lines = WrapText(r, f, text, width, (style & kTextWordBreak) != 0);
  UiSize size{0, static_cast<int>(lines.size()) * lineHeight};
  // The widest line may exceed `width`: trailing blanks of a hard line count, and a single
  // character is placed even where it does not fit.
  for (const TextLine& line : lines) size.cx = std::max(size.cx, line.width);
  return size;
}

void DrawPlainText(CCanvas& c, ITextRenderer& r, const FontSpec& f, const std::wstring& text,
                   const UiRect& rect, uint32_t argb, unsigned style) {
  if (rect.IsEmpty() || text.empty()) return;
  const bool single = (style & kTextSingleLine) != 0;
  // The lines hold offsets into this string, not into `text`, so it must live until drawing ends.
  const std::wstring source = single ? WithoutLineBreaks(text) : text;
  std::vector<TextLine> lines;
  if (single)
    lines.push_back({0, source.size(), MeasureLine(r, f, source.data(), source.size())});
  else
    lines = WrapText(r, f, source, rect.Width(), (style & kTextWordBreak) != 0);

  const int lineHeight = r.GetMetrics(f).Height();
  const uint32_t color = Opaque(argb);
  // Wide arithmetic: a layout may place the text at the far end of the int range.
  long long y = AlignedY(rect, static_cast<int>(lines.size()) * lineHeight, style);
  c.PushClip(rect);
  const UiRect clip = c.ClipBox();
  for (const TextLine& line : lines) {
    // Lines go downwards, so the first one below the clip ends the work. Those above it are
    // skipped but still advance y.
    if (y >= clip.bottom) break;
    if (y + lineHeight > clip.top) {
      const wchar_t* s = source.data() + line.start;
      size_t len = line.length;
      int width = line.width;
      std::wstring cut;
      if ((style & kTextEndEllipsis) && width > rect.Width()) {
        cut = WithEllipsis(r, f, s, len, rect.Width());
        s = cut.data();
        len = cut.size();
        // Measured again, because the alignment below must use the width of the shortened text.
        width = MeasureLine(r, f, s, len);
      }
      const long long x = AlignedX(rect, width, style);
      ForEachSegment(r, f, s, len, [&](int offset, const wchar_t* seg, size_t segLen) {
        const long long left = x + offset;
        // Segments starting right of the clip are dropped, which also keeps `left` below the int
        // maximum for the cast that follows.
        if (left >= clip.right) return;
        r.DrawRun(c, f, seg, segLen, static_cast<int>(left), static_cast<int>(y), color);
      });
    }
    y += lineHeight;
  }
  c.PopClip();
}

// ---- html-style text ------------------------------------------------------------------------

namespace {

// One unbreakable piece of html text as it is placed: a word, one CJK character, a run of
// blanks, an image or a gap.
struct Atom {
  enum Kind { kWord, kBlank, kImage, kGap } kind = kWord;
  // Borrowed from the caller's run list, which must outlive the atoms: drawing reads the colour,
  // link and selection through it.
  const HtmlRun* run = nullptr;
  std::wstring text;
  FontSpec font;
  FontMetrics metrics;
  int width = 0, height = 0;   // height: images only
  bool glued = false;          // no line break allowed before it (a word continued by another run)
  // Borrowed from HtmlStyle::imageAt; it must stay valid until the line is drawn.
  const Bitmap* image = nullptr;
  ImageDrawItem imageItem;
  int x = 0;                   // within its line, once placed
};

// Ascent and descent are filled in when the builder closes the line; until then just the atoms and
// the width are current.
struct HtmlLine {
  std::vector<Atom> atoms;
  int width = 0, ascent = 0, descent = 0;
  int forcedHeight = 0;  // {y N}
  int spaceAfter = 0;    // paragraph spacing
  int Height() const { return forcedHeight > 0 ? forcedHeight : ascent + descent; }
};

FontSpec RunFont(const HtmlRun& run, const HtmlStyle& s) {
  FontSpec f = s.defaultFont;
  // A font from the table replaces both face and size of the run. An index for which fontAt gives
  // null falls back to the default font with the run's own face and size.
  const FontSpec* indexed = run.fontIndex >= 0 && s.fontAt ? s.fontAt(run.fontIndex) : nullptr;
  if (indexed) {
    f = *indexed;
  } else {
    if (!run.fontFace.empty()) f.face = run.fontFace;
    if (run.fontSize > 0) f.size = run.fontSize;
  }
  // Bold and italic can be added by a run but not taken away from the font it starts from.
  f.bold = f.bold || run.bold;
  f.italic = f.italic || run.italic;
  f.underline = false;  // underlines are drawn by the layout, across blanks too
  return f;
}

bool Underlined(const HtmlRun& run, const HtmlStyle& s) {
  return run.underline || (run.linkIndex >= 0 && run.linkIndex == s.hoverLink);
}

uint32_t RunColor(const HtmlRun& run, const HtmlStyle& s) {
  // The link colours win over a colour set on the run. For other text a colour of 0 means none was
  // set, so black has to come as 0xFF000000.
  if (run.linkIndex >= 0) return run.linkIndex == s.hoverLink ? s.linkHoverColor : s.linkColor;
  return run.color ? run.color : s.textColor;
}

Atom TextAtom(ITextRenderer& r, const HtmlRun& run, const FontSpec& f, std::wstring text, Atom::Kind kind) {
  Atom a;
  a.kind = kind;
  a.run = &run;
  a.font = f;
  a.metrics = r.GetMetrics(f);
  // Measured before the string is moved into the atom on the next line.
  a.width = r.MeasureRun(f, text.data(), text.size());
  a.text = std::move(text);
  return a;
}

// Splits a text run into its unbreakable pieces (words, CJK characters with the punctuation that
// clings to them) and blank runs.
void AppendTextAtoms(ITextRenderer& r, const HtmlRun& run, const HtmlStyle& s, std::vector<Atom>& out) {
  FontSpec f = RunFont(run, s);
  const std::wstring& t = run.text;
  // Break places are found within this run alone, so the join with the previous run is settled by
  // the `glued` flag below.
  const std::vector<bool> breaks = LineBreaksAfter(t.data(), t.size());
  size_t i = 0;
  while (i < t.size()) {
    if (IsBlank(t[i]) || IsLineBreakChar(t[i])) {
      size_t j = i;
      while (j < t.size() && (IsBlank(t[j]) || IsLineBreakChar(t[j]))) ++j;
      // Tabs and line breaks inside a run turn into as many spaces: a tab followed by "\r\n"
      // becomes three.
      out.push_back(TextAtom(r, run, f, std::wstring(j - i, L' '), Atom::kBlank));
      i = j;
      continue;
    }
    size_t len = PieceLength(t, breaks, 0, i, t.size());
    size_t units = 0;
    bool cjk = IsBreakAnywhere(CodePointAt(t.data(), t.size(), i, &units));
    // `out` still holds the atoms of earlier runs. With "Hel" in one run and "lo" in a bold one,
    // "lo" is glued and "Hello" wraps as a unit; a blank, image or gap between them prevents that.
    Atom a = TextAtom(r, run, f, t.substr(i, len), Atom::kWord);
    // A word that goes on where the previous run's word stopped may not be broken there.
    a.glued = !cjk && i == 0 && !out.empty() && out.back().kind == Atom::kWord &&
              !IsBreakAnywhere(static_cast<uint32_t>(out.back().text.back()));
    out.push_back(std::move(a));
    i += len;
  }
}

bool MakeImageAtom(const HtmlRun& run, const HtmlStyle& s, Atom& a) {
  std::vector<ImageDrawItem> items = ParseImageDescription(run.text);
  // On false the caller adds no atom, so the image takes no room in the line. Of several images
  // described, the first one counts.
  if (items.empty() || !s.imageAt) return false;
  const Bitmap* bmp = s.imageAt(items.front().file);
  if (!bmp || bmp->width <= 0 || bmp->height <= 0) return false;
  a.kind = Atom::kImage;
  a.run = &run;
  a.image = bmp;
  a.imageItem = items.front();
  const UiRect& src = a.imageItem.source;
  bool whole = src == UiRect{};
  // The source is cut back to the bitmap: source {16, 0, 40, 16} of a bitmap 32 wide gives width
  // 16.
  a.width = whole ? bmp->width : std::min(src.right, bmp->width) - std::max(src.left, 0);
  a.height = whole ? bmp->height : std::min(src.bottom, bmp->height) - std::max(src.top, 0);
  a.imageItem.hasDest = false;  // drawn at its own size where the layout puts it
  return a.width > 0 && a.height > 0;
}

// Gathers atoms into current_ and moves it to lines_ whenever a line closes. Groups and hard
// breaks must arrive in reading order, and Take comes last, because it moves the lines out.
// softBreak_ tells whether the current line began at a wrap rather than at a hard break or the
// start.
class HtmlLineBuilder {
 public:
  HtmlLineBuilder(ITextRenderer& r, const HtmlStyle& s, int width, bool wrap)
      : r_(r), width_(width), wrap_(wrap && width > 0), defaultMetrics_(r.GetMetrics(s.defaultFont)) {}

  // Places atoms [i, j) of one group (a word continued over runs, or a single piece).
  void AddGroup(std::vector<Atom>& atoms, size_t i, size_t j) {
    int groupWidth = 0;
    for (size_t k = i; k < j; ++k) groupWidth += atoms[k].width;
    // Blanks are placed even past the edge, since NewLine removes them if the line wraps there.
    // Testing the first atom is enough: a blank is never glued, so it forms a group by itself.
    if (!wrap_ || current_.width + groupWidth <= width_ || atoms[i].kind == Atom::kBlank) {
      for (size_t k = i; k < j; ++k) Place(atoms[k]);
      return;
    }
    // The whole group moves to a fresh line first; a word is cut below only if it is still too
    // wide there.
    if (HasContent()) NewLine();
    for (size_t k = i; k < j; ++k) {
      Atom& a = atoms[k];
      // With width 50 and a word of 12 characters, 10 each, the pieces are 50, 50 and 20: the loop
      // places two heads, and the rest goes to Place after it.
      while (current_.width + a.width > width_ && a.kind == Atom::kWord && a.text.size() > 1) {
        // An earlier atom of the group may have filled the line. FittingPrefix takes one code
        // point regardless of the room, so a new line has to start before it is asked.
        if (HasContent() && current_.width + FirstCharWidth(a) > width_) {
          NewLine();
          continue;
        }
        size_t fit = FittingPrefix(r_, a.font, a.text.data(), a.text.size(), width_ - current_.width);
        // The rest is a single surrogate pair wider than the room; cutting it would leave an empty
        // atom.
        if (fit >= a.text.size()) break;
        Atom head = a;
        head.text.resize(fit);
        head.width = r_.MeasureRun(a.font, head.text.data(), fit);
        Place(head);
        NewLine();
        a.text.erase(0, fit);
        a.width = r_.MeasureRun(a.font, a.text.data(), a.text.size());
      }
      if (HasContent() && current_.width + a.width > width_) NewLine();
      Place(a);
    }
  }

  void LineBreak(int forcedHeight, int spaceAfter) {
    // A height of 0 leaves the line at its natural height. The line closes even without atoms, so
    // two breaks in a row show an empty line.
    current_.forcedHeight = forcedHeight;
    current_.spaceAfter = spaceAfter;
    Finish();
  }

  std::vector<HtmlLine> Take() {
    // A line is added for pending atoms, or to make sure that there is at least one. A hard break
    // at the end therefore adds no empty line after it.
    if (!current_.atoms.empty() || lines_.empty()) Finish();
    return std::move(lines_);
  }

 private:
  bool HasContent() const {
    return std::any_of(current_.atoms.begin(), current_.atoms.end(),
                       [](const Atom& a) { return a.kind != Atom::kBlank; });
  }
  int FirstCharWidth(const Atom& a) {
    size_t units = 0;
    CodePointAt(a.text.data(), a.text.size(), 0, &units);
    return r_.MeasureRun(a.font, a.text.data(), units);
  }
  void Place(const Atom& a) {
    // Blanks at the start of a wrapped line are dropped, while those at the very start or after a
    // hard break stay as an indent.
    if (a.kind == Atom::kBlank && current_.atoms.empty() && !lines_.empty() && softBreak_) return;
    current_.atoms.push_back(a);
    current_.atoms.back().x = current_.width;
    current_.width += a.width;
  }
  void NewLine() {
    softBreak_ = true;
    // Blanks at which a line is wrapped are not part of either line.
    while (!current_.atoms.empty() && current_.atoms.back().kind == Atom::kBlank) {
      current_.width -= current_.atoms.back().width;
      current_.atoms.pop_back();
    }
    Close();
  }
  // Ends a line at a hard break or the end of the text. Trailing blanks stay and count in its
  // width, unlike in NewLine.
  void Finish() {
    softBreak_ = false;
    Close();
  }
  void Close() {
    current_.ascent = current_.descent = 0;
    for (const Atom& a : current_.atoms) {
      // An image stands on the baseline, so its whole height is ascent.
      int ascent = a.kind == Atom::kImage ? a.height : a.metrics.ascent;
      int descent = a.kind == Atom::kImage ? 0 : a.metrics.descent;
      current_.ascent = std::max(current_.ascent, ascent);
      current_.descent = std::max(current_.descent, descent);
    }
    // A line whose atoms bring no height, such as an empty one, takes that of the default font.
    if (current_.ascent + current_.descent == 0) {
      current_.ascent = defaultMetrics_.ascent;
      current_.descent = defaultMetrics_.descent;
    }
    lines_.push_back(std::move(current_));
    // A moved-from line has unspecified atoms and keeps its old numbers, so the next one starts
    // from a fresh value.
    current_ = HtmlLine{};
  }

  ITextRenderer& r_;
  int width_;
  bool wrap_;
  FontMetrics defaultMetrics_;
  bool softBreak_ = false;
  HtmlLine current_;
  std::vector<HtmlLine> lines_;
};

std::vector<HtmlLine> BuildHtmlLines(ITextRenderer& r, const std::vector<HtmlRun>& runs,
                                     const HtmlStyle& s, int width, bool wrap, bool single) {
  HtmlLineBuilder builder(r, s, width, wrap);
  const int paragraphSpace = r.GetMetrics(s.defaultFont).Height() / 2;
  std::vector<Atom> atoms;
  // Hands the collected atoms over in groups, each an atom with the glued ones after it. This
  // waits for a hard break or the end, because a word can go on over several runs.
  auto flush = [&] {
    for (size_t i = 0; i < atoms.size();) {
      size_t j = i + 1;
      while (j < atoms.size() && atoms[j].glued) ++j;
      builder.AddGroup(atoms, i, j);
      i = j;
    }
    atoms.clear();
  };
  for (const HtmlRun& run : runs) {
    switch (run.kind) {
      case HtmlRun::kText:
        AppendTextAtoms(r, run, s, atoms);
        break;
      case HtmlRun::kGap:
        if (run.gap > 0) {
          Atom a;
          a.kind = Atom::kGap;
          a.run = &run;
          a.width = run.gap;
          atoms.push_back(a);
        }
        break;
      case HtmlRun::kImage: {
        Atom a;
        if (MakeImageAtom(run, s, a)) atoms.push_back(std::move(a));
        break;
      }
      case HtmlRun::kLineBreak:
      case HtmlRun::kParagraph:
        // On a single line, breaks and paragraphs are ignored and the atoms go on collecting.
        if (single) break;
        // Must come before LineBreak, so that the collected atoms land in the line being closed
        // and not in the next.
        flush();
        builder.LineBreak(run.kind == HtmlRun::kLineBreak ? run.gap : 0,
                          run.kind == HtmlRun::kParagraph ? paragraphSpace : 0);
        break;
    }
  }
  flush();
  return builder.Take();
}

void DrawAtom(CCanvas& c, ITextRenderer& r, const Atom& a, const HtmlStyle& s, int x, int lineTop,
              int lineHeight, int baseline) {
  if (a.kind == Atom::kImage) {
    DrawImageItem(c, *a.image, a.imageItem, {x, SatSub(baseline, a.height), SatAdd(x, a.width), baseline});
    return;
  }
  if (a.kind == Atom::kGap) return;
  const HtmlRun& run = *a.run;
  // Filled before the text so that the glyphs stay on top. Blanks get the fill and the underline
  // too, which keeps both continuous between words.
  if (run.selected) c.FillRect({x, lineTop, SatAdd(x, a.width), SatAdd(lineTop, lineHeight)}, s.selectedBkColor);
  uint32_t color = Opaque(RunColor(run, s));
  if (a.kind == Atom::kWord)
    r.DrawRun(c, a.font, a.text.data(), a.text.size(), x, SatSub(baseline, a.metrics.ascent), color);
  if (Underlined(run, s)) c.FillRect({x, SatAdd(baseline, 1), SatAdd(x, a.width), SatAdd(baseline, 2)}, color);
}

// Adds the atom's part of its link, merged with the previous rectangle of the same link on the
// same line.
void RecordLink(HtmlLayout& layout, const Atom& a, const UiRect& box, const UiRect& bounds, size_t& lineFirstRect) {
  if (a.kind == Atom::kImage || a.kind == Atom::kGap || !a.run || a.run->linkIndex < 0) return;
  UiRect r = box.Intersect(bounds);
  if (r.IsEmpty()) return;
  size_t n = layout.linkRects.size();
  // lineFirstRect is the count of rectangles when the line began, so a link continued from the
  // line above starts a new one. Within a line, a word at 10..40, a blank at 40..44 and a word at
  // 44..70 give one rectangle 10..70.
  if (n > lineFirstRect && layout.linkIndexOfRect.back() == a.run->linkIndex &&
      layout.linkRects.back().right == r.left) {
    layout.linkRects.back().right = r.right;
    return;
  }
  layout.linkRects.push_back(r);
  layout.linkIndexOfRect.push_back(a.run->linkIndex);
}

}  // namespace

// With a null canvas the same pass only measures and records the link rectangles, so hit areas
// match what is drawn for the same arguments.
HtmlLayout LayoutHtmlText(ITextRenderer& r, const std::vector<HtmlRun>& runs, const HtmlStyle& s,
                          const UiRect& rect, unsigned style, CCanvas* drawInto) {
  const bool single = (style & kTextSingleLine) != 0;
  const bool wrap = !single && (style & kTextWordBreak) != 0;
  std::vector<HtmlLine> lines = BuildHtmlLines(r, runs, s, rect.Width(), wrap, single);

  HtmlLayout layout;
  for (const HtmlLine& line : lines) {
    layout.size.cx = std::max(layout.size.cx, line.width);
    layout.size.cy += line.Height() + line.spaceAfter;
  }
  // Spacing after the last line is not part of the size; otherwise bottom-aligned text would end
  // above the edge.
  if (!lines.empty()) layout.size.cy -= lines.back().spaceAfter;

  if (drawInto) drawInto->PushClip(rect);
  int top = AlignedY(rect, layout.size.cy, style);
  for (const HtmlLine& line : lines) {
    int left = AlignedX(rect, line.width, style), height = line.Height();
    // A forced height keeps the descent at the bottom: height 30 and descent 4 put the baseline 26
    // below the top, whatever the ascent. Otherwise it lies one ascent below.
    int baseline = SatAdd(top, line.forcedHeight > 0 ? SatSub(height, line.descent) : line.ascent);
    size_t lineFirstRect = layout.linkRects.size();
    for (const Atom& a : line.atoms) {
      int x = SatAdd(left, a.x);
      RecordLink(layout, a, {x, top, SatAdd(x, a.width), SatAdd(top, height)}, rect, lineFirstRect);
      if (drawInto) DrawAtom(*drawInto, r, a, s, x, top, height, baseline);
    }
    top = SatAdd(top, SatAdd(height, line.spaceAfter));
  }
  if (drawInto) drawInto->PopClip();
  return layout;
}

}  // namespace DuiLib
