// The portable half of a window's paint manager: the window's tables (fonts, default attribute
// lists, strings, images), its control tree, layout passes, painting, input and notifications.
// The Win32 host derives CPaintManagerUI from it and overrides the host hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/accessible.h"
#include "kit/core/bitmap.h"
#include "kit/core/control.h"
#include "kit/core/dpi_scale.h"
#include "kit/core/focus_nav.h"
#include "kit/core/image_cache.h"
#include "kit/core/text.h"
#include "kit/core/ui_types.h"

namespace DuiLib {

class CCanvas;
class CEditUI;

class CPaintManagerCore {
 public:
  CPaintManagerCore();
  virtual ~CPaintManagerCore();
  CPaintManagerCore(const CPaintManagerCore&) = delete;
  CPaintManagerCore& operator=(const CPaintManagerCore&) = delete;

  // --- tables ---
  void AddFont(const FontSpec& f, bool isDefault);
  const FontSpec& GetFont(int index) const;  // the default font outside the table
  int GetFontCount() const { return static_cast<int>(fonts_.size()); }
  void SetDefaultFont(const FontSpec& f);
  const FontSpec& GetDefaultFont() const { return defaultFont_; }
  void AddDefaultAttributeList(const std::wstring& name, const std::wstring& list);  // first stays
  const std::wstring* GetDefaultAttributeList(const std::wstring& name) const;
  void AddString(const std::wstring& id, const std::wstring& text);  // first stays
  const std::wstring* GetString(const std::wstring& id) const;

  // The attributes of the layout's Window element.
  void SetWindowAttribute(const std::wstring& name, const std::wstring& value);
  // Whether a real window is bound; the Window element applies only then.
  virtual bool HasWindow() const { return false; }
  UiSize GetInitSize() const { return initSize_; }
  UiRect GetCaptionRect() const { return caption_; }
  UiSize GetRoundCorner() const { return roundCorner_; }
  bool IsLayered() const { return layered_; }
  UiSize GetMinInfo() const { return minInfo_; }
  UiSize GetMaxInfo() const { return maxInfo_; }
  UiRect GetSizeBox() const { return sizeBox_; }
  uint8_t GetWindowAlpha() const { return alpha_; }
  uint32_t GetDefaultFontColor() const { return defaultFontColor_; }
  uint32_t GetDefaultDisabledColor() const { return disabledFontColor_; }
  uint32_t GetDefaultLinkFontColor() const { return linkFontColor_; }
  uint32_t GetDefaultLinkHoverFontColor() const { return linkHoverFontColor_; }
  uint32_t GetDefaultSelectedBkColor() const { return selectedBkColor_; }

  // The window's images (image_cache.h), at the window's scale.
  const Bitmap* GetImage(const std::wstring& file);
  bool GetImageSize(const std::wstring& file, UiSize& size);
  // Decodes, on a worker, the images the visible part of the tree paints as it stands, so that
  // the first paint finds them ready: a window starts this once its tree is attached and goes on
  // creating itself meanwhile. The cache waits for the worker when the manager goes.
  void PrefetchImages();
  // Starts reading, before the window exists, the images its first page will show at `dpi`, as
  // `list` gives them on a worker (CImageCache::DecodeAhead); the prefetch then finds them read.
  void DecodeImagesAhead(std::function<std::vector<ImageRequest>()> list, int dpi) {
    images_.DecodeAhead(std::move(list), DpiScale(dpi));
  }
  // The texts the visible part of the tree paints as it stands, with their device fonts.
  std::vector<ShownText> ListShownTexts() const;
  bool PaintImageItem(CCanvas& canvas, const ImageDrawItem& item, const UiRect& control);

  // --- display scale ---
  // The layout stays in 96-DPI units; the window's client area, painting and input are in
  // device pixels. A new DPI drops the scaled images and lays the window out again.
  void SetDpi(int dpi);
  const DpiScale& GetDpiScale() const { return scale_; }

  // --- tree ---
  // Makes the tree the window's content (the manager owns it from now on) and fills the name
  // table; a layout pass and "windowinit" follow at the first paint. A null root detaches.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return root_.get(); }
  // Exact, case-sensitive; the later of two controls with one name wins. Only reads.
  CControlUI* FindControl(const std::wstring& name) const;
  // The innermost visible control at the point that takes mouse input.
  CControlUI* FindControl(UiPoint pt) const;
  CControlUI* GetFocus() const { return focus_; }
  // Moves the focus: "killfocus" for the old control, then "setfocus" for the new one.
  void SetFocus(CControlUI* control);
  bool AddNotifier(INotifyUI* n);
  bool RemoveNotifier(INotifyUI* n);
  // Delivered at once to every listener in the order they were added (nested when a listener
  // raises another).
  void SendNotify(CControlUI* sender, const std::wstring& type, uintptr_t w = 0, intptr_t l = 0);

  // --- host entry points (device pixels) ---
  void SetClientSize(UiSize sz);
  UiSize GetClientSize() const { return client_; }
  // Lays out if needed, raises "windowinit" once, then paints only `invalid`.
  void Paint(CCanvas& canvas, const UiRect& invalid);
  bool IsUpdateNeeded() const { return updateNeeded_; }
  // Runs the pending layout pass now (Paint does it too).
  void UpdateLayout();
  void OnMouseMove(UiPoint pt);
  void OnMouseLeave();
  void OnMouseDown(UiPoint pt, MouseButton button);
  void OnMouseUp(UiPoint pt, MouseButton button);
  void OnDoubleClick(UiPoint pt, MouseButton button);
  void OnMouseWheel(UiPoint pt, int delta);
  // Tab and Shift+Tab move the focus, arrows move within a radio group; other keys go to the
  // focused control (focus_nav.cpp).
  bool OnKeyDown(int virtualKey, bool ctrl, bool shift = false);
  // The last input came from the pointer (a press) or not (a key, an assistive action): a page
  // switch moves the focus into the new page only after non-pointer input.
  void NoteInput(bool pointer) { focusNav_.NoteInput(pointer); }
  void OnChar(wchar_t ch);
  void OnTimer(int id);
  void OnWindowFocusLost();
  CursorKind GetCursor(UiPoint pt) const;
  std::wstring GetTooltip(UiPoint pt, UiRect* toolRect) const;
  ITextRenderer& TextRenderer() { return *renderer_; }
  // Watched by CWeakRef: a listener may destroy the window (and this manager) while it runs.
  const CLifeToken& LifeToken() const { return life_; }
  void SetTextRenderer(ITextRenderer* r);  // not owned; null restores the stand-in

  // --- keyboard focus and accessibility (focus_nav.cpp, accessible.cpp) ---
  // The focus cue is drawn once the keyboard has been used in this window (or was the last
  // input of the process when the tree was attached).
  bool AreFocusCuesShown() const { return focusNav_.AreCuesShown(); }
  // The focused link of a focused `Text`, or -1.
  int GetFocusLink() const { return focusNav_.Link(); }
  // Moves the focus to a stop (a link of a Text, or a control); "killfocus"/"setfocus" as usual.
  void SetFocusStop(CControlUI* control, int link) { focusNav_.SetFocusStop(control, link); }
  // A TabLayout showed a new page: unless the mouse was the last input, the page's first stop
  // takes the focus.
  void OnPageSelected(CControlUI* page) { focusNav_.OnPageSelected(page); }
  void SetAccessibleName(const std::wstring& controlName, const std::wstring& name);
  void SetAccessibleRole(const std::wstring& controlName, AccRole role);
  void SetAccessibleWindowRole(AccRole role);
  const AccHints& GetAccessibleHints() const { return accHints_; }
  CAccessibleIds& AccessibleIds() { return accIds_; }
  // Tells the host about a change of a control of the attached tree that is on screen.
  void RaiseAccessibleEvent(AccEvent event, CControlUI* control, int link = -1);
  bool IsInAttachedTree(const CControlUI* control) const { return IsInTree(control); }

  // --- host hooks (no-ops here) ---
  virtual void Invalidate(const UiRect& r);
  virtual void ResizeClient(UiSize sz);  // the Window size attribute, while no tree is attached
  virtual void SetTimer(int id, unsigned ms);
  virtual void KillTimer(int id);
  virtual void ShowEditField(CEditUI* edit);  // place the real editing field over the edit
  virtual void HideEditField();
  virtual void UpdateEditField(CEditUI* edit);  // the shown field follows the edit's text and look
  virtual void SetClipboardText(const std::wstring& text);
  // An accessibility event for the item with this id (AccessibleIds).
  virtual void OnAccessibleEvent(AccEvent event, long id);
  // The window's title, which names the accessible tree's root.
  virtual std::wstring GetWindowTitle() const;

  // --- services for the controls ---
  // Timers of controls; the control receives UiEventKind::Timer with its own id.
  void SetControlTimer(CControlUI* control, int timerId, unsigned ms);
  void KillControlTimer(CControlUI* control, int timerId);
  // Asks for a layout pass at the next paint and repaints `dirty` (96-DPI units; empty: the
  // whole client).
  void RequestLayout(const UiRect& dirty);
  // A control's rectangle (96-DPI units) changed during a layout pass: both areas need
  // repainting.
  void NoteMoved(const UiRect& from, const UiRect& to);
  // A control was hidden: the focus, hover and capture leave its subtree.
  void ControlHidden(CControlUI* control);
  // A control (with its subtree) joined an attached tree: its names join the name table.
  void ControlAdded(CControlUI* control);
  // A control is being destroyed: no reference to it may stay.
  void ReapControl(CControlUI* control);
  void AddOptionGroup(const std::wstring& group, CControlUI* option);
  const std::vector<CControlUI*>* GetOptionGroup(const std::wstring& group) const;

 private:
  UiRect RunLayout();  // the area whose controls moved
  void Dispatch(CControlUI* control, TEventUI event);
  void Press(UiPoint pt, MouseButton button, UiEventKind kind);
  void UpdateHover(UiPoint pt);
  void RegisterNames(CControlUI* control);
  bool IsInTree(const CControlUI* control) const;

  std::vector<FontSpec> fonts_;
  FontSpec defaultFont_;
  std::map<std::wstring, std::wstring> defaultAttributes_;
  std::map<std::wstring, std::wstring> strings_;
  CImageCache images_;
  DpiScale scale_;

  UiSize initSize_, roundCorner_, minInfo_, maxInfo_;
  UiRect caption_, sizeBox_;
  bool layered_ = false;
  uint8_t alpha_ = 255;
  uint32_t defaultFontColor_ = 0xFF000000, disabledFontColor_ = 0xFFA7A6AA;
  uint32_t linkFontColor_ = 0xFF0000FF, linkHoverFontColor_ = 0xFFD3215F;
  uint32_t selectedBkColor_ = 0xFFBAE4FF;

  std::unique_ptr<CControlUI> root_;
  std::map<std::wstring, CControlUI*> names_;
  std::map<std::wstring, std::vector<CControlUI*>> optionGroups_;
  std::vector<INotifyUI*> notifiers_;
  CControlUI* focus_ = nullptr;
  CControlUI* hover_ = nullptr;
  CControlUI* capture_ = nullptr;
  // The control that took the last press, which the second press of a double click completes.
  CWeakRef<CControlUI> firstPress_;
  MouseButton firstPressButton_ = MouseButton::Left;
  bool droppedRelease_ = false;  // the release of a double click that did nothing is dropped too
  MouseButton droppedButton_ = MouseButton::Left;
  UiPoint lastMouse_;
  CFocusNavigator focusNav_{*this};
  AccHints accHints_;
  CAccessibleIds accIds_;

  struct TimerEntry {
    CControlUI* control;
    int timerId;
  };
  std::map<int, TimerEntry> timers_;
  int nextTimerId_ = 0x1000;

  UiSize client_;
  bool updateNeeded_ = false, windowInitSent_ = false, destroying_ = false;
  bool inLayout_ = false;
  UiRect layoutDirty_;

  CStandInTextRenderer standIn_;
  ITextRenderer* renderer_ = &standIn_;
  CLifeToken life_;
};

}  // namespace DuiLib
