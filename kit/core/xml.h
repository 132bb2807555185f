// The layout reader: a small, strict subset of XML read in one pass into a tree of elements.
//
// What it accepts: UTF-8 with or without a byte-order mark; "<?...?>" and "<!...->" skipped
// (a comment ends at its first "->" and may hold elements, which are then not read); names of
// letters, digits, '_' and ':'; attributes name="value" with double quotes only; the five
// predefined entities decoded in values, every other '&' kept as written. Values keep every
// character (blanks, tabs, CR LF). The first element is the root; text is read and dropped.
// The first error makes the whole document unusable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace DuiLib {

struct XmlAttribute {
  std::wstring name, value;
};

struct XmlElement {
  std::wstring name;
  std::vector<XmlAttribute> attributes;  // only the first kMaxXmlAttributes of the element
  std::vector<XmlElement> children;      // child elements in file order (text is not kept)

  // The first attribute with that name, or null.
  const std::wstring* Attribute(const std::wstring& name) const;
};

// Attributes after this many in one element are read (and checked) but not kept.
constexpr size_t kMaxXmlAttributes = 64;
// Deeper nesting is an error: the tree is walked recursively by its users.
constexpr int kMaxXmlDepth = 256;

class CMarkup {
 public:
  // Reads a whole document; false on the first error (then GetLastErrorMessage says why).
  bool Load(const char* utf8, size_t size);
  bool IsValid() const { return valid_; }
  const XmlElement& Root() const { return root_; }  // an empty element unless valid
  const std::wstring& GetLastErrorMessage() const { return error_; }

 private:
  XmlElement root_;
  std::wstring error_;
  bool valid_ = false;
};

}  // namespace DuiLib
