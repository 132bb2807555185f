// Image descriptions: the value of every image attribute. Either a bare file name, or items
// key='value' separated by one blank, e.g. "file='bg.png' source='0,0,20,20' corner='4,4,4,4'".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/ui_types.h"

namespace DuiLib {

struct ImageDrawItem {
  std::wstring file;                  // after {LANG}/{SKIN} replacement
  bool hasDest = false;
  UiRect dest;                        // relative to the control's top-left
  UiRect source;                      // all 0 = whole image
  UiRect corner;                      // nine-part border widths
  bool xtiled = false, ytiled = false, hole = false;
  uint8_t fade = 255;
  bool hasMask = false;
  uint32_t mask = 0;
  std::wstring res, restype;          // accepted, unused
};

// One description may draw several images: a second `file` starts a new item, which carries
// the settings read so far. An empty description draws nothing (no items).
std::vector<ImageDrawItem> ParseImageDescription(const std::wstring& desc,
                                                 const std::wstring& lang = L"zh_cn",
                                                 const std::wstring& skin = L"skin_std");

}  // namespace DuiLib
