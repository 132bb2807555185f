// The base of every control: identity, geometry, look, the attribute layer shared by all
// controls, painting in five steps and the input hooks the paint manager drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/dpi_scale.h"
#include "kit/core/image_desc.h"
#include "kit/core/ui_types.h"
#include "kit/core/weak_ref.h"

namespace DuiLib {

class CCanvas;
class CControlUI;
class CPaintManagerCore;
class ITextRenderer;

// A notification: delivered synchronously to every listener of the window, in the order the
// listeners were added.
struct TNotifyUI {
  std::wstring sType;
  CControlUI* pSender = nullptr;
  uint32_t dwTimestamp = 0;
  UiPoint ptMouse;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class INotifyUI {
 public:
  virtual void Notify(TNotifyUI& msg) = 0;
  virtual ~INotifyUI() = default;
};

enum class MouseButton { Left, Right };
enum class CursorKind { Arrow, Hand, IBeam };

// Input as the paint manager hands it to one control.
enum class UiEventKind {
  MouseEnter, MouseLeave, MouseMove, ButtonDown, ButtonUp, DoubleClick, Wheel,
  KeyDown, Char, SetFocus, KillFocus, CaptureLost, Timer,
};

struct TEventUI {
  explicit TEventUI(UiEventKind k = UiEventKind::MouseMove, UiPoint p = {}) : kind(k), pt(p) {}
  UiEventKind kind;
  UiPoint pt;
  MouseButton button = MouseButton::Left;
  int wheelDelta = 0;  // multiples of 120, positive away from the user
  int key = 0;         // virtual-key code
  bool ctrl = false;
  wchar_t ch = 0;
  int timerId = 0;
};

// Virtual-key codes the controls react to (the Win32 values, which the host passes through).
enum VirtualKey : int {
  kKeyReturn = 0x0D, kKeySpace = 0x20, kKeyPrior = 0x21, kKeyNext = 0x22, kKeyEnd = 0x23,
  kKeyHome = 0x24, kKeyUp = 0x26, kKeyDown = 0x28, kKeyA = 0x41, kKeyC = 0x43,
};

// An image attribute: the description as written, parsed into draw items on first use.
class CImageAttr {
 public:
  void Set(const std::wstring& desc);
  const std::wstring& Get() const { return desc_; }
  bool IsEmpty() const { return desc_.empty(); }
  const std::vector<ImageDrawItem>& Items() const;

 private:
  std::wstring desc_;
  mutable std::vector<ImageDrawItem> items_;
  mutable bool parsed_ = false;
};

// An image a shown control paints, with the control's device rectangle.
struct ShownImage {
  const CImageAttr* image;
  UiRect control;
};

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual std::wstring GetClass() const { return L"ControlUI"; }

  const std::wstring& GetName() const { return name_; }
  void SetName(const std::wstring& name) { name_ = name; }
  const std::wstring& GetText() const { return text_; }
  // Repaints the control; no layout pass (a control sized by its text keeps its size until the
  // next pass).
  virtual void SetText(const std::wstring& text);
  const std::wstring& GetToolTip() const { return tooltip_; }
  void SetToolTip(const std::wstring& tip);
  uintptr_t GetTag() const { return tag_; }
  void SetTag(uintptr_t tag) { tag_ = tag; }

  CPaintManagerCore* GetManager() const { return manager_; }
  CControlUI* GetParent() const { return parent_; }
  virtual void SetManager(CPaintManagerCore* manager, CControlUI* parent);

  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  bool IsVisible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool IsFocused() const { return focused_; }
  void SetFocus();
  bool IsMouseEnabled() const { return mouseEnabled_; }
  void SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

  // Geometry: the item rectangle in client coordinates, set by the parent's layout pass. Layout
  // works in 96-DPI units; GetDevicePos is the rectangle on the display, scaled edge by edge.
  const UiRect& GetPos() const { return pos_; }
  virtual void SetPos(const UiRect& pos);
  UiRect GetDevicePos() const { return Scale().Rect(pos_); }
  // The window's display scale; 96 DPI while the control is in no window.
  const DpiScale& Scale() const;
  int GetFixedWidth() const { return fixed_.cx; }
  int GetFixedHeight() const { return fixed_.cy; }
  void SetFixedWidth(int cx);   // negative values are ignored; 0 means not fixed
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return minSize_.cx; }
  int GetMaxWidth() const { return maxSize_.cx; }
  int GetMinHeight() const { return minSize_.cy; }
  int GetMaxHeight() const { return maxSize_.cy; }
  const UiRect& GetPadding() const { return padding_; }
  void SetPadding(const UiRect& padding);
  // The size the parent's layout works with; 0 along its axis makes the control a stretch child.
  virtual UiSize EstimateSize(UiSize available);

  uint32_t GetBkColor() const { return bkColor_; }
  void SetBkColor(uint32_t argb);
  const std::wstring& GetBkImage() const { return bkImage_.Get(); }
  void SetBkImage(const std::wstring& desc);
  int GetBorderSize() const { return borderSize_; }
  void SetBorderSize(int size);
  const UiRect& GetBorderSides() const { return borderSides_; }
  void SetBorderSides(const UiRect& sides);
  uint32_t GetBorderColor() const { return borderColor_; }
  void SetBorderColor(uint32_t argb);
  UiSize GetBorderRound() const { return borderRound_; }
  void SetBorderRound(UiSize round);

  // One attribute of the layout language; names this layer does not know are ignored.
  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
  void ApplyAttributeList(const std::wstring& list);

  void Invalidate();          // repaint the item rectangle
  void NeedUpdate();          // a new layout pass, then a repaint
  void NeedParentUpdate();

  // Paints the part of the control inside `invalid` (device pixels, as every canvas operation):
  // background colour, background image, state image, text, border; clipped to a rounded
  // rectangle when borderround is set.
  virtual void DoPaint(CCanvas& canvas, const UiRect& invalid);

  // The innermost visible control at the point (device pixels, as every event's point) that
  // takes mouse input, or null.
  virtual CControlUI* FindControlAt(UiPoint pt);
  // Returns whether the event was used (wheel events travel up to the parent otherwise).
  virtual bool DoEvent(TEventUI& event);
  virtual CursorKind GetCursor(UiPoint pt) const;
  // Adds the images a paint of the control in its present state draws (a container's visible
  // children's too), for decoding them before the paint: the background and the state image.
  virtual void ListImages(std::vector<ShownImage>& images) const;
  // Adds the texts a paint of the control draws, in their device fonts (a container's visible
  // children's too), for readying the fonts and glyphs before the paint.
  virtual void ListTexts(std::vector<ShownText>& texts) const;

  // Watched by CWeakRef: code that goes on after a notification checks the control still exists.
  const CLifeToken& LifeToken() const { return life_; }

 protected:
  virtual void PaintBkColor(CCanvas& canvas);
  virtual void PaintBkImage(CCanvas& canvas);
  virtual void PaintStatusImage(CCanvas& canvas);
  virtual void PaintText(CCanvas& canvas);
  virtual void PaintBorder(CCanvas& canvas);

  // Draws each item of the image whose file the window's image cache can provide; `control` is
  // the device rectangle the item's dest is measured from. False when nothing could be drawn.
  bool DrawImage(CCanvas& canvas, const CImageAttr& image, const UiRect& control);
  bool DrawImage(CCanvas& canvas, const CImageAttr& image) {
    return DrawImage(canvas, image, GetDevicePos());
  }
  UiRect ToDevice(const UiRect& r) const { return Scale().Rect(r); }
  // The window's text renderer and fonts; a control not yet in a window measures with the
  // stand-in metrics and the default font. Fonts are described in 96-DPI units; text is drawn
  // in DeviceFont.
  ITextRenderer& Renderer() const;
  const FontSpec& FontAt(int index) const;
  FontSpec DeviceFont(const FontSpec& font) const { return Scale().Font(font); }
  // A text-based extent for the layout: the 96-DPI measure, or more when the text measured in
  // device pixels needs more room at this scale, so scaled text is never cut.
  int LayoutExtent(int logical, int device) const;
  // Sends a notification with this control as sender (nobody hears it without a manager).
  // False when a listener destroyed the control (or its window): the caller must stop at once.
  bool Notify(const std::wstring& type, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Called when the visibility or enabled state changed, so subclasses can drop transient state.
  virtual void OnStateReset() {}
  // Called when the font, the colours or the text padding changed.
  virtual void OnLookChanged() {}

  CPaintManagerCore* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  std::wstring name_, text_, tooltip_;
  uintptr_t tag_ = 0;
  UiRect pos_;
  UiSize fixed_;
  UiSize minSize_, maxSize_{9999, 9999};
  UiRect padding_;
  uint32_t bkColor_ = 0;
  CImageAttr bkImage_;
  int borderSize_ = 0;
  UiRect borderSides_;
  uint32_t borderColor_ = 0;
  UiSize borderRound_;
  bool enabled_ = true, visible_ = true, focused_ = false, mouseEnabled_ = true;
  CLifeToken life_;

  friend class CPaintManagerCore;
};

}  // namespace DuiLib
