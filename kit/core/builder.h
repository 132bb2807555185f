// Turns a layout file into a tree of controls.
#pragma once

#include <string>
#include <vector>

#include "kit/core/control.h"
#include "kit/core/image_cache.h"
#include "kit/core/xml.h"

namespace DuiLib {

class CPaintManagerCore;

// Asked for element names the builder does not know.
class IDialogBuilderCallback {
 public:
  virtual CControlUI* CreateControl(const std::wstring& className) = 0;
  virtual ~IDialogBuilderCallback() = default;
};

class CDialogBuilder {
 public:
  // `xml` is a layout file name (looked up through CResourceManager) or, when it starts with
  // '<', the layout text itself. With a manager, the file's fonts, default lists, strings and
  // (when the manager has a window) Window attributes go into the manager's tables. Returns the
  // first control built from the children of the root element, or null on any failure. `type`
  // (a resource type) is accepted for compatibility; layouts always come through the lookup.
  CControlUI* Create(const std::wstring& xml, const wchar_t* type = nullptr,
                     IDialogBuilderCallback* cb = nullptr, CPaintManagerCore* manager = nullptr,
                     CControlUI* parent = nullptr);

  // Adds the `String` entries of the language file "<lang>\<layout>" to the manager's string
  // table; a missing file changes nothing.
  static void LoadLangString(const std::wstring& layoutName, CPaintManagerCore* manager);

  // The reader's failure text for the last layout that could not be read.
  const std::wstring& GetLastErrorMessage() const { return error_; }

  // The control class of an element name of the layout language, or null for other names.
  static CControlUI* CreateControlByName(const std::wstring& name);

 private:
  void ReadWindowElements(const XmlElement& root, CPaintManagerCore* manager);
  // Builds the control children of `element` into `parent`; returns the first one built.
  CControlUI* BuildChildren(const XmlElement& element, CControlUI* parent);

  IDialogBuilderCallback* callback_ = nullptr;
  CPaintManagerCore* manager_ = nullptr;
  std::wstring error_;
};

// The images the visible controls of a layout show when it is built apart from any window (so
// with its first page showing): what a window of that layout will paint first. Empty when the
// layout cannot be built.
std::vector<ImageRequest> ImagesOfLayout(const std::wstring& xml, IDialogBuilderCallback* cb);

}  // namespace DuiLib
