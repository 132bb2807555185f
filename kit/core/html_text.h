// Html-style text (controls with showhtml): characters and tags, tokenised into runs.
//
// A tag is '{' or '<', one lower-case letter, then '}' or '>' — or a blank, an argument and
// '}' or '>'. A closing tag has '/' before the letter. A '{' or '<' that does not start a tag is
// an ordinary character. Known tags: a (link), b (bold), c (colour, hex argument), f (font: an
// index, or face, size and style words), i (image; argument = image description), n (line
// break), p (paragraph), r (raw text up to the closing r tag), s (selected background),
// u (underline), x (horizontal gap), y (line break with a line height). Other letters are tags
// that change nothing. A closing tag without its opening one changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DuiLib {

struct HtmlRun {
  enum Kind { kText, kLineBreak, kParagraph, kImage, kGap } kind = kText;
  std::wstring text;       // kText: the characters; kImage: the image description
  int linkIndex = -1;      // >= 0 inside {a}..{/a}: 0 for the first link of the text, 1, ...
  bool bold = false, underline = false, italic = false, selected = false;
  uint32_t color = 0;      // 0: the colour the caller gives
  int fontIndex = -1;      // {f N}; -1: the caller's font
  std::wstring fontFace;   // {f face size ...}
  int fontSize = 0;
  int gap = 0;             // kGap ({x N}) pixels; kLineBreak from {y N}: the line height N
};

// {n}, a line feed (CR LF counts as one) and {/p} give kLineBreak; {p} gives kParagraph; a
// malformed tag is ordinary text.
std::vector<HtmlRun> ParseHtmlText(const std::wstring& text);

}  // namespace DuiLib
