#include "kit/core/xml.h"

#include <cstring>

#include "base/decimal.h"
#include "base/utf8.h"

namespace DuiLib {

const std::wstring* XmlElement::Attribute(const std::wstring& attrName) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attrName) return &a.value;
  }
  return nullptr;
}

namespace {

// The five predefined entities; any other '&' (numeric references included) stays as written.
// Returns the entity's length, or 0 when there is none at amp.
size_t MatchEntity(const char* amp, const char* end, wchar_t& ch) {
  struct Entity {
    const char* text;
    size_t length;
    wchar_t ch;
  };
  static constexpr Entity kEntities[] = {
      {"&amp;", 5, L'&'}, {"&lt;", 4, L'<'}, {"&gt;", 4, L'>'}, {"&quot;", 6, L'"'}, {"&apos;", 6, L'\''},
  };
  for (const Entity& entity : kEntities) {
    if (static_cast<size_t>(end - amp) >= entity.length && amp[1] == entity.text[1] &&
        std::memcmp(amp, entity.text, entity.length) == 0) {
      ch = entity.ch;
      return entity.length;
    }
  }
  return 0;
}

// Appends an attribute value, its UTF-8 bytes [begin, end), with the entities decoded. '&' is
// never inside a multi-byte sequence, so the runs between them decode on their own.
void DecodeValue(const char* begin, const char* end, std::wstring& out) {
  for (const char* p = begin; p < end;) {
    const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
    if (!amp) amp = end;
    AppendUtf8(p, amp, out);
    if (amp == end) return;
    wchar_t ch = L'&';
    const size_t length = MatchEntity(amp, end, ch);
    out += ch;
    p = amp + (length ? length : 1);
  }
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Letters, digits, '_' and ':'. Bytes of non-ASCII characters count as letters, so names in
// other scripts read as names too.
bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
         u == ':' || u >= 0x80;
}

// One pass over the buffer; p_ only moves forward. Every Parse* returns false after Fail().
class Parser {
 public:
  Parser(const char* begin, const char* end) : begin_(begin), p_(begin), end_(end) {}

  bool ParseDocument(XmlElement& root) {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    bool haveRoot = false;
    while (SkipToMarkup()) {
      if (IsSkippedConstruct()) {
        if (!SkipConstruct()) return false;
      } else if (p_ + 1 < end_ && p_[1] == '/') {
        return Fail("an end tag without its start tag");
      } else if (!haveRoot) {
        if (!ParseElement(root, 1)) return false;
        haveRoot = true;
      } else {
        XmlElement ignored;  // only the first element is the document; later ones are checked
        if (!ParseElement(ignored, 1)) return false;
      }
    }
    return haveRoot || Fail("no root element");
  }

  const std::wstring& Error() const { return error_; }

 private:
  bool Fail(const char* what) {
    int line = 1;
    for (const char* c = begin_; c < p_ && c < end_; ++c) line += *c == '\n';
    error_ = L"line " + DecimalText(line) + L": ";
    AppendUtf8(what, what + std::strlen(what), error_);
    return false;
  }

  // Moves to the next '<'; false at the end of the buffer. Text on the way is dropped.
  bool SkipToMarkup() {
    const char* lt = static_cast<const char*>(std::memchr(p_, '<', end_ - p_));
    p_ = lt ? lt : end_;
    return lt != nullptr;
  }

  void SkipBlanks() {
    while (p_ < end_ && IsBlank(*p_)) ++p_;
  }

  void SkipName() {
    while (p_ < end_ && IsNameChar(*p_)) ++p_;
  }

  bool IsSkippedConstruct() const { return p_ + 1 < end_ && (p_[1] == '?' || p_[1] == '!'); }

  // "<?" up to the first "?>", "<!" up to the first "->" (so a comment ends at its first "->").
  bool SkipConstruct() {
    const char closer = p_[1] == '?' ? '?' : '-';
    for (const char* c = p_ + 2; c + 1 < end_; ++c) {
      c = static_cast<const char*>(std::memchr(c, closer, end_ - c));
      if (!c || c + 1 >= end_) break;
      if (c[1] == '>') {
        p_ = c + 2;
        return true;
      }
    }
    return Fail(closer == '?' ? "a declaration without its closing \"?>\""
                              : "a comment without its closing \"->\"");
  }

  // At '<' of a start tag.
  bool ParseElement(XmlElement& element, int depth) {
    if (depth > kMaxXmlDepth) return Fail("elements nested too deeply");
    const char* name = ++p_;
    SkipName();
    if (p_ == name) return Fail("an element name was expected after '<'");
    const size_t nameLength = static_cast<size_t>(p_ - name);
    AppendUtf8(name, p_, element.name);
    for (;;) {
      SkipBlanks();
      if (p_ == end_) return Fail("the file ends inside a start tag");
      if (*p_ == '>') {
        ++p_;
        return ParseContent(element, name, nameLength, depth);
      }
      if (*p_ == '/') {
        if (p_ + 1 < end_ && p_[1] == '>') {
          p_ += 2;
          return true;
        }
        return Fail("'/' in a start tag must be followed by '>'");
      }
      if (!ParseAttribute(element)) return false;
    }
  }

  bool ParseAttribute(XmlElement& element) {
    const char* name = p_;
    SkipName();
    if (p_ == name) return Fail("an attribute name was expected");
    const char* nameEnd = p_;
    SkipBlanks();
    if (p_ == end_ || *p_ != '=') return Fail("an attribute name must be followed by '='");
    ++p_;
    SkipBlanks();
    if (p_ == end_ || *p_ != '"') return Fail("an attribute value must be in double quotes");
    const char* value = ++p_;
    const char* close = static_cast<const char*>(std::memchr(value, '"', end_ - value));
    if (!close) return Fail("an attribute value without its closing '\"'");
    p_ = close + 1;
    if (element.attributes.size() < kMaxXmlAttributes) {
      if (element.attributes.empty()) element.attributes.reserve(8);  // one allocation, usually
      element.attributes.emplace_back();
      XmlAttribute& a = element.attributes.back();
      AppendUtf8(name, nameEnd, a.name);
      DecodeValue(value, close, a.value);
    }
    return true;
  }

  // After the '>' of a start tag: child elements, skipped constructs and text, then the end tag.
  bool ParseContent(XmlElement& element, const char* name, size_t nameLength, int depth) {
    for (;;) {
      if (!SkipToMarkup()) return Fail("the file ends before an end tag");
      if (IsSkippedConstruct()) {
        if (!SkipConstruct()) return false;
        continue;
      }
      if (p_ + 1 < end_ && p_[1] == '/') return ParseEndTag(name, nameLength);
      element.children.emplace_back();
      if (!ParseElement(element.children.back(), depth + 1)) return false;
    }
  }

  // At "</": the name must repeat the start tag's; blanks may stand before '>'.
  bool ParseEndTag(const char* name, size_t nameLength) {
    p_ += 2;
    const char* endName = p_;
    SkipName();
    if (static_cast<size_t>(p_ - endName) != nameLength ||
        std::memcmp(endName, name, nameLength) != 0) {
      return Fail("an end tag does not match its start tag");
    }
    SkipBlanks();
    if (p_ == end_ || *p_ != '>') return Fail("an end tag must close with '>'");
    ++p_;
    return true;
  }

  const char* const begin_;
  const char* p_;
  const char* const end_;
  std::wstring error_;
};

}  // namespace

bool CMarkup::Load(const char* utf8, size_t size) {
  root_ = XmlElement();
  error_.clear();
  if (!utf8) utf8 = "", size = 0;
  Parser parser(utf8, utf8 + size);
  XmlElement root;
  valid_ = parser.ParseDocument(root);
  if (valid_) {
    root_ = std::move(root);
  } else {
    error_ = parser.Error();
  }
  return valid_;
}

}  // namespace DuiLib
