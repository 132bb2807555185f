/*
 * Builds a tree of controls from layout text or a layout file. Create parses the source, puts
 * fonts, default lists and window attributes into the manager, and then lets BuildChildren make
 * the controls from the inside out. The callback and manager are kept in members only while a
 * build runs and are cleared at its end, so a callback must not call Create on the same builder.
 * ImagesOfLayout takes the same path with a manager of its own.
 */
#include "kit/core/builder.h"

#include <algorithm>
#include <vector>

#include "base/utf8.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/resources.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

// Every font of a layout is created in this face, whatever its `name` says.
const wchar_t kLayoutFontFace[] = L"微软雅黑";

bool IsWindowLevelElement(const std::wstring& name) {
  return name == L"Font" || name == L"Default" || name == L"Image";
}

void AddFontElement(const XmlElement& e, CPaintManagerCore* manager) {
  const std::wstring* name = e.Attribute(L"name");
  // A Font without a face name takes no index.
  if (!name || name->empty()) return;
  FontSpec font;
  font.face = kLayoutFontFace;
  if (const std::wstring* size = e.Attribute(L"size")) font.size = ClampFontSize(ParseInt(*size));
  bool isDefault = false;
  for (const XmlAttribute& a : e.attributes) {
    if (a.name == L"bold") font.bold = ParseBool(a.value);
    if (a.name == L"underline") font.underline = ParseBool(a.value);
    if (a.name == L"italic") font.italic = ParseBool(a.value);
    if (a.name == L"default") isDefault = ParseBool(a.value);
  }
  manager->AddFont(font, isDefault);
}

void AddDefaultElement(const XmlElement& e, CPaintManagerCore* manager) {
  const std::wstring* name = e.Attribute(L"name");
  const std::wstring* value = e.Attribute(L"value");
  if (name && value) manager->AddDefaultAttributeList(*name, *value);
}

// "\n" written as two characters in a language file is a line break.
std::wstring UnescapeLineBreaks(const std::wstring& s) {
  std::wstring out;
  out.reserve(s.size());
  // A backslash before any other character, or at the end, stays as it is. There is no way to
  // escape the pair itself: two backslashes and an n give one backslash and a line break.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\\' && i + 1 < s.size() && s[i + 1] == L'n') {
      out += L'\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool ReadDocument(const std::vector<uint8_t>& bytes, CMarkup& markup) {
  return markup.Load(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// Names are compared exactly, including case. The caller owns the new control.
CControlUI* CDialogBuilder::CreateControlByName(const std::wstring& name) {
  if (name == L"Control") return new CControlUI;
  if (name == L"HorizontalLayout") return new CHorizontalLayoutUI;
  if (name == L"VerticalLayout") return new CVerticalLayoutUI;
  if (name == L"TabLayout") return new CTabLayoutUI;
  if (name == L"Label") return new CLabelUI;
  if (name == L"Button") return new CButtonUI;
  if (name == L"Option") return new COptionUI;
  if (name == L"Text") return new CTextUI;
  if (name == L"Edit") return new CEditUI;
  if (name == L"RichEdit") return new CRichEditUI;
  if (name == L"Progress") return new CProgressUI;
  return nullptr;
}

void CDialogBuilder::LoadLangString(const std::wstring& layoutName, CPaintManagerCore* manager) {
  if (!manager) return;
  std::vector<uint8_t> bytes;
  if (!CResourceManager::LoadLayoutFile(CResourceManager::GetLang() + L"\\" + layoutName, bytes)) {
    return;
  }
  CMarkup markup;
  // The manager is touched only after the whole file has been parsed, so a broken language file
  // adds nothing.
  if (!ReadDocument(bytes, markup)) return;
  for (const XmlElement& e : markup.Root().children) {
    if (e.name != L"String") continue;
    const std::wstring* id = e.Attribute(L"id");
    const std::wstring* content = e.Attribute(L"content");
    if (id && content) manager->AddString(*id, UnescapeLineBreaks(*content));
  }
}

CControlUI* CDialogBuilder::Create(const std::wstring& xml, const wchar_t*,
                                   IDialogBuilderCallback* cb, CPaintManagerCore* manager,
                                   CControlUI* parent) {
  error_.clear();
  CMarkup markup;
  // The test for empty comes first; an empty name goes on to the file lookup and fails there.
  // Layout text given directly has no file name, so no language file is loaded for it.
  if (!xml.empty() && xml[0] == L'<') {
    const std::string utf8 = WideToUtf8(xml);
    markup.Load(utf8.data(), utf8.size());
  } else {
    // The strings go in before any control receives its attributes.
    LoadLangString(xml, manager);
    std::vector<uint8_t> bytes;
    if (!CResourceManager::LoadLayoutFile(xml, bytes)) {
      error_ = L"layout file not found or not readable: " + xml;
      return nullptr;
    }
    ReadDocument(bytes, markup);
  }
  // Checks both ways of loading, which is why their own results are not looked at above.
  if (!markup.IsValid()) {
    error_ = markup.GetLastErrorMessage();
    return nullptr;
  }
  callback_ = cb;
  manager_ = manager;
  const XmlElement& root = markup.Root();
  if (manager) ReadWindowElements(root, manager);
  // Without a parent nothing here takes ownership of the result; that falls to the caller.
  CControlUI* result = BuildChildren(root, parent);
  callback_ = nullptr;
  manager_ = nullptr;
  return result;
}

void CDialogBuilder::ReadWindowElements(const XmlElement& root, CPaintManagerCore* manager) {
  // Fonts and default lists exist before any control is built.
  for (const XmlElement& e : root.children) {
    if (e.name == L"Font") AddFontElement(e, manager);
    if (e.name == L"Default") AddDefaultElement(e, manager);
  }
  // Fonts and default lists are read whatever the root element is called, but window attributes
  // need both a `Window` element and a manager that has a window.
  if (root.name != L"Window" || !manager->HasWindow()) return;
  const size_t count = std::min(root.attributes.size(), kMaxXmlAttributes);
  for (size_t i = 0; i < count; ++i) {
    manager->SetWindowAttribute(root.attributes[i].name, root.attributes[i].value);
  }
}

CControlUI* CDialogBuilder::BuildChildren(const XmlElement& element, CControlUI* parent) {
  // A parent that cannot hold children ends the building of its children.
  CContainerUI* container = dynamic_cast<CContainerUI*>(parent);
  if (parent && !container) return nullptr;
  CControlUI* first = nullptr;
  for (const XmlElement& child : element.children) {
    if (IsWindowLevelElement(child.name)) continue;
    // Without a parent only one control can be the result; the rest would belong nowhere.
    if (!parent && first) break;
    CControlUI* control = CreateControlByName(child.name);
    // The callback is asked only after the built-in names, so it cannot replace a standard
    // control.
    if (!control && callback_) control = callback_->CreateControl(child.name);
    if (!control) continue;  // unknown: skipped together with everything inside it
    // The manager is known from the start, so attributes can reach the window's tables.
    if (manager_) control->SetManager(manager_, parent);
    // Children are finished, attributes included, before this control is added to its own parent
    // and gets its attributes. An attribute of a container therefore meets children that are
    // already in place.
    if (!child.children.empty()) BuildChildren(child, control);
    // A refused control belongs to nobody and is deleted here. It never becomes `first`, so the
    // caller cannot receive a deleted pointer.
    if (container && !container->Add(control)) {
      delete control;
      continue;
    }
    // The default list goes first, so that the element's own attributes, applied after it, have
    // the last word.
    if (manager_) {
      if (const std::wstring* list = manager_->GetDefaultAttributeList(child.name)) {
        control->ApplyAttributeList(*list);
      }
    }
    // Attributes beyond the limit are ignored.
    const size_t count = std::min(child.attributes.size(), kMaxXmlAttributes);
    for (size_t i = 0; i < count; ++i) {
      control->SetAttribute(child.attributes[i].name, child.attributes[i].value);
    }
    if (!first) first = control;
  }
  return first;
}

std::vector<ImageRequest> ImagesOfLayout(const std::wstring& xml, IDialogBuilderCallback* cb) {
  CPaintManagerCore apart;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml, nullptr, cb, &apart, nullptr);
  // A failed build arrives here as a null root, and everything below needs a real one.
  if (!apart.AttachDialog(root)) return {};
  std::vector<ShownImage> shown;
  // The list follows what is shown, so an image used by two visible controls appears twice in the
  // result.
  root->ListImages(shown);
  std::vector<ImageRequest> images;
  for (const ShownImage& s : shown)
    for (const ImageDrawItem& item : s.image->Items()) images.push_back({item.file, {}});
  return images;
}

}  // namespace DuiLib
