#include "kit/core/html_text.h"

#include <algorithm>
#include <cstddef>

#include "kit/core/ui_types.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

// Style tags open at once; further ones change nothing (and neither do their closing tags),
// so that hostile text cannot grow the stack or make each closing tag search a long one.
constexpr size_t kMaxOpenTags = 64;
// Longer face names cannot name a font (LOGFONT holds 31 characters).
constexpr size_t kMaxFaceLength = 31;
constexpr int kLetters = 26;
// Gaps and line heights in pixels are kept within this.
constexpr int kMaxSpacing = 1 << 16;

int Spacing(const std::wstring& argument) {
  return std::max(-kMaxSpacing, std::min(ParseInt(argument), kMaxSpacing));
}

bool IsOpener(wchar_t c) { return c == L'{' || c == L'<'; }
bool IsCloser(wchar_t c) { return c == L'}' || c == L'>'; }

struct Tag {
  wchar_t letter = 0;
  bool closing = false;
  std::wstring argument;
  size_t end = 0;  // index after the tag
};

// Finds closers for tag arguments. The search only moves forward, so text full of openers
// without closers is still read in linear time.
class CloserFinder {
 public:
  explicit CloserFinder(const std::wstring& text) : text_(text) {}
  size_t From(size_t pos) {
    if (found_ < pos) found_ = text_.find_first_of(L"}>", pos);
    return found_;
  }

 private:
  const std::wstring& text_;
  size_t found_ = 0;  // arguments start at 2 or later, so the first call always searches
};

// Reads a tag at text[pos] (an opener); false when the characters there do not form one.
bool ReadTag(const std::wstring& text, size_t pos, CloserFinder& closers, Tag& tag) {
  size_t i = pos + 1;
  tag.closing = i < text.size() && text[i] == L'/';
  if (tag.closing) ++i;
  if (i >= text.size() || text[i] < L'a' || text[i] > L'z') return false;
  tag.letter = text[i++];
  tag.argument.clear();
  if (i < text.size() && IsCloser(text[i])) {
    tag.end = i + 1;
    return true;
  }
  if (tag.closing || i >= text.size() || text[i] != L' ') return false;
  const size_t close = closers.From(i + 1);
  if (close == std::wstring::npos) return false;
  tag.argument = text.substr(i + 1, close - i - 1);
  tag.end = close + 1;
  return true;
}

// Where the raw text of an r tag ends: at its closing tag, or at the end of the text.
size_t FindRawEnd(const std::wstring& text, size_t from, size_t* after) {
  for (size_t at = text.find(L"/r", from); at != std::wstring::npos; at = text.find(L"/r", at + 1)) {
    if (at > from && IsOpener(text[at - 1]) && at + 2 < text.size() && IsCloser(text[at + 2])) {
      *after = at + 3;
      return at - 1;
    }
  }
  *after = text.size();
  return text.size();
}

class HtmlTokenizer {
 public:
  explicit HtmlTokenizer(const std::wstring& text) : text_(text), closers_(text) {}

  std::vector<HtmlRun> Run() {
    size_t pos = 0;
    Tag tag;
    while (pos < text_.size()) {
      const wchar_t c = text_[pos];
      if (IsOpener(c) && ReadTag(text_, pos, closers_, tag)) {
        Flush();
        pos = tag.closing ? Close(tag) : Open(tag);
      } else if (c == L'\n' || (c == L'\r' && pos + 1 < text_.size() && text_[pos + 1] == L'\n')) {
        Flush();
        Emit(HtmlRun::kLineBreak);
        pos += c == L'\r' ? 2 : 1;
      } else {
        pending_ += c;
        ++pos;
      }
    }
    Flush();
    return std::move(runs_);
  }

 private:
  // An opened style tag, with the style as it was before it, to restore at its closing tag.
  struct Opened {
    wchar_t letter;
    HtmlRun before;
  };

  size_t Open(const Tag& tag) {
    switch (tag.letter) {
      case L'a': if (Push(tag.letter)) style_.linkIndex = nextLink_++; break;
      case L'b': if (Push(tag.letter)) style_.bold = true; break;
      case L'c': if (Push(tag.letter)) style_.color = ParseColor(tag.argument, true); break;
      case L'f': if (Push(tag.letter)) SetFont(tag.argument); break;
      case L's': if (Push(tag.letter)) style_.selected = true; break;
      case L'u': if (Push(tag.letter)) style_.underline = true; break;
      case L'i': Emit(HtmlRun::kImage).text = tag.argument; break;
      case L'n': Emit(HtmlRun::kLineBreak); break;
      case L'p': Emit(HtmlRun::kParagraph); break;
      case L'x': Emit(HtmlRun::kGap).gap = Spacing(tag.argument); break;
      case L'y': Emit(HtmlRun::kLineBreak).gap = Spacing(tag.argument); break;
      case L'r': return ReadRaw(tag.end);
      default: break;
    }
    return tag.end;
  }

  size_t Close(const Tag& tag) {
    if (tag.letter == L'p') Emit(HtmlRun::kLineBreak);
    const int slot = tag.letter - L'a';
    if (dropped_[slot] > 0) {
      --dropped_[slot];  // the closing tag of one that did not fit on the stack
      return tag.end;
    }
    if (openCount_[slot] == 0) return tag.end;  // unmatched: nothing to search
    for (size_t i = opened_.size(); i-- > 0;) {
      if (opened_[i].letter != tag.letter) continue;
      Restore(tag.letter, opened_[i].before);
      opened_.erase(opened_.begin() + static_cast<std::ptrdiff_t>(i));
      --openCount_[slot];
      break;
    }
    return tag.end;
  }

  // Only what the tag changed is restored, so overlapping tags ("{b}{u}x{/b}y{/u}") work.
  void Restore(wchar_t letter, const HtmlRun& before) {
    switch (letter) {
      case L'a': style_.linkIndex = before.linkIndex; break;
      case L'b': style_.bold = before.bold; break;
      case L'c': style_.color = before.color; break;
      case L's': style_.selected = before.selected; break;
      case L'u': style_.underline = before.underline; break;
      case L'f':
        style_.fontIndex = before.fontIndex;
        style_.fontFace = before.fontFace;
        style_.fontSize = before.fontSize;
        style_.bold = before.bold;
        style_.underline = before.underline;
        style_.italic = before.italic;
        break;
      default: break;
    }
  }

  // "{f 2}" picks a font of the table; "{f face 14 bold italic}" describes one.
  void SetFont(const std::wstring& argument) {
    size_t pos = argument.find_first_not_of(L' ');
    if (pos != std::wstring::npos && argument[pos] >= L'0' && argument[pos] <= L'9') {
      style_.fontIndex = ParseInt(argument);
      style_.fontFace.clear();
      style_.fontSize = 0;
      return;
    }
    style_.fontIndex = -1;
    bool first = true;
    while (pos != std::wstring::npos) {
      const size_t end = argument.find(L' ', pos);
      const std::wstring word = argument.substr(pos, end == std::wstring::npos ? end : end - pos);
      if (first) {
        style_.fontFace = word.substr(0, kMaxFaceLength);
      } else if (word == L"bold") {
        style_.bold = true;
      } else if (word == L"underline") {
        style_.underline = true;
      } else if (word == L"italic") {
        style_.italic = true;
      } else if (!word.empty() && word[0] >= L'0' && word[0] <= L'9') {
        style_.fontSize = ClampFontSize(ParseInt(word));
      }
      first = false;
      pos = end == std::wstring::npos ? end : argument.find_first_not_of(L' ', end);
    }
  }

  size_t ReadRaw(size_t from) {
    size_t after = 0;
    const size_t end = FindRawEnd(text_, from, &after);
    pending_.append(text_, from, end - from);
    Flush();
    return after;
  }

  // False, counting the tag as dropped, when the stack is full.
  bool Push(wchar_t letter) {
    const int slot = letter - L'a';
    if (opened_.size() >= kMaxOpenTags) {
      ++dropped_[slot];
      return false;
    }
    opened_.push_back({letter, style_});
    ++openCount_[slot];
    return true;
  }

  HtmlRun& Emit(HtmlRun::Kind kind) {
    runs_.push_back(style_);
    runs_.back().kind = kind;
    return runs_.back();
  }

  void Flush() {
    if (pending_.empty()) return;
    Emit(HtmlRun::kText).text.swap(pending_);
    pending_.clear();
  }

  const std::wstring& text_;
  CloserFinder closers_;
  std::vector<HtmlRun> runs_;
  std::vector<Opened> opened_;
  int openCount_[kLetters] = {};  // open tags by letter, so unmatched closing tags cost nothing
  int dropped_[kLetters] = {};    // tags by letter that found the stack full and are still open
  HtmlRun style_;  // the current style; kind and text unused
  std::wstring pending_;
  int nextLink_ = 0;
};

}  // namespace

std::vector<HtmlRun> ParseHtmlText(const std::wstring& text) { return HtmlTokenizer(text).Run(); }

}  // namespace DuiLib
