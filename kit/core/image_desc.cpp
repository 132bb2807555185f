/*
 * Turns the text of an image attribute into draw items. ParseImageDescription reads it from left
 * to right through ReadItem, one pair at a time, and ApplyItem stores each value in a single
 * running item. A second file pushes a copy of that item and reading goes on with the same
 * settings. The first text that is not a pair ends the reading, and whatever was gathered before
 * it is kept. Placeholders are filled in last, in the file names alone.
 */
#include "kit/core/image_desc.h"

#include <algorithm>

#include "kit/core/values.h"

namespace DuiLib {

namespace {

bool IsBlank(wchar_t c) { return c > 0 && c <= L' '; }

// The search resumes behind the inserted text, so a replacement that contains the placeholder
// itself is not expanded again and the loop ends.
void ReplaceAll(std::wstring& s, const std::wstring& what, const std::wstring& with) {
  for (size_t at = s.find(what); at != std::wstring::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}

// A list that lacks numbers leaves the rectangle as it was.
void SetRect(const std::wstring& value, UiRect& rect, bool* present = nullptr) {
  bool ok = false;
  const UiRect parsed = ParseRect(value, &ok);
  if (!ok) return;
  rect = parsed;
  if (present) *present = true;
}

void ApplyItem(const std::wstring& key, const std::wstring& value, ImageDrawItem& item) {
  if (key == L"dest") {
    SetRect(value, item.dest, &item.hasDest);
  } else if (key == L"source") {
    SetRect(value, item.source);
  } else if (key == L"corner") {
    SetRect(value, item.corner);
  } else if (key == L"xtiled") {
    item.xtiled = ParseBool(value);
  } else if (key == L"ytiled") {
    item.ytiled = ParseBool(value);
  } else if (key == L"hole") {
    item.hole = ParseBool(value);
  } else if (key == L"fade") {
    // Clamped before the cast: 300 becomes 255, where the bare cast would wrap it to 44.
    item.fade = static_cast<uint8_t>(std::clamp(ParseInt(value), 0, 255));
  } else if (key == L"mask") {
    item.mask = ParseColor(value);
    item.hasMask = true;
  } else if (key == L"res") {
    item.res = value;
  } else if (key == L"restype") {
    item.restype = value;
  }
  // "scale" and unknown keys change nothing.
}

// Reads one item key='value' at pos, with optional blanks around key and '='. False when the
// text there is not an item, which ends the description.
bool ReadItem(const std::wstring& d, size_t& pos, std::wstring& key, std::wstring& value) {
  auto skipBlanks = [&] {
    while (pos < d.size() && IsBlank(d[pos])) ++pos;
  };
  skipBlanks();
  const size_t keyStart = pos;
  while (pos < d.size() && d[pos] != L'=' && !IsBlank(d[pos])) ++pos;
  key.assign(d, keyStart, pos - keyStart);
  skipBlanks();
  if (pos >= d.size() || d[pos++] != L'=') return false;
  skipBlanks();
  if (pos >= d.size() || d[pos++] != L'\'') return false;
  // There is no escape character, so the next quote ends the value whatever follows it.
  const size_t close = d.find(L'\'', pos);
  if (close == std::wstring::npos) return false;
  value.assign(d, pos, close - pos);
  pos = close + 1;
  return true;
}

}  // namespace

std::vector<ImageDrawItem> ParseImageDescription(const std::wstring& desc, const std::wstring& lang,
                                                 const std::wstring& skin) {
  std::vector<ImageDrawItem> items;
  if (desc.empty()) return items;
  ImageDrawItem current;
  // A bare name such as bg.png has no '=', so ReadItem fails at once and this value stays.
  current.file = desc;  // the whole value, unless a file item names the image
  bool namedByItem = false;
  std::wstring key, value;
  for (size_t pos = 0; pos < desc.size() && ReadItem(desc, pos, key, value);) {
    if (!value.empty()) {
      if (key == L"file") {
        // With file='a.png' fade='128' file='b.png', the second file pushes a.png with fade 128,
        // and b.png keeps the 128 as well.
        if (namedByItem) items.push_back(current);
        current.file = value;
        namedByItem = true;
      } else {
        ApplyItem(key, value, current);
      }
    }
    if (pos >= desc.size() || desc[pos] != L' ') break;  // exactly one blank continues
    ++pos;
  }
  items.push_back(current);
  for (ImageDrawItem& item : items) {
    ReplaceAll(item.file, L"{LANG}", lang);
    ReplaceAll(item.file, L"{SKIN}", skin);
  }
  return items;
}

}  // namespace DuiLib
