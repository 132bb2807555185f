#include "base/utf8.h"

#include <cstdint>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

void PutUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

wchar_t* PutWide(uint32_t cp, wchar_t* w) {
  if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
    cp -= 0x10000;
    *w++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
    *w++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *w++ = static_cast<wchar_t>(cp);
  }
  return w;
}

// Decodes one multi-byte sequence at s (lead byte >= 0x80); returns its length, or 0 when the
// sequence is malformed.
size_t DecodeSequence(const unsigned char* s, const unsigned char* e, uint32_t& cp) {
  const unsigned lead = *s;
  size_t extra;
  uint32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (static_cast<size_t>(e - s) <= extra) return 0;
  for (size_t i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || IsSurrogate(cp)) return 0;
  return extra + 1;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = static_cast<uint32_t>(text[i]);
    if (sizeof(wchar_t) == 2 && IsSurrogate(cp)) {
      const bool paired = cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
      cp = paired ? 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00) : kReplacement;
    }
    if (cp > 0x10FFFF || IsSurrogate(cp)) cp = kReplacement;
    PutUtf8(cp, out);
  }
  return out;
}

// No sequence yields more wide characters than it has bytes, so one resize covers them all.
void AppendUtf8(const char* begin, const char* end, std::wstring& out) {
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(end - begin));
  wchar_t* w = &out[0] + start;
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  while (p < e) {
    if (*p < 0x80) {
      *w++ = static_cast<wchar_t>(*p++);
      continue;
    }
    uint32_t cp = 0;
    const size_t length = DecodeSequence(p, e, cp);
    w = PutWide(length ? cp : kReplacement, w);
    p += length ? length : 1;
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  AppendUtf8(text.data(), text.data() + text.size(), out);
  return out;
}
