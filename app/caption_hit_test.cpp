/*
 * Tells a frameless window whether a press drags it: the point is turned into client coordinates,
 * then tested against the caption band and the control under it.
 */
#include "app/caption_hit_test.h"

#include <string>

using namespace DuiLib;

LRESULT CaptionHitTest(HWND window, CPaintManagerUI& pm, LPARAM screenPoint) {
  // Signed, because monitors left of or above the primary one have negative coordinates: 0xFFF6 is
  // -10.
  POINT pt = {static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
  ScreenToClient(window, &pt);
  RECT client;
  GetClientRect(window, &client);
  const UiRect band = pm.GetDpiScale().Rect(pm.GetCaptionRect());
  // The band's left and right are insets: in a client area 600 wide, a right of 30 ends it at x
  // 569.
  const bool inBand = pt.x >= client.left + band.left && pt.x < client.right - band.right &&
                      pt.y >= band.top && pt.y < band.bottom;
  if (!inBand) return HTCLIENT;
  CControlUI* control = pm.FindControl(UiPoint{pt.x, pt.y});
  if (!control) return HTCLIENT;
  const std::wstring cls = control->GetClass();
  const bool keepsThePress = cls == L"ButtonUI" || cls == L"ScrollBarUI" || cls == L"RichEditUI";
  return keepsThePress ? HTCLIENT : HTCAPTION;
}
