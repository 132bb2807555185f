// MSAA for a kit window: WM_GETOBJECT (OBJID_CLIENT) is answered with IAccessible objects over
// the portable model of kit/core/accessible.h, and the model's events go to NotifyWinEvent.
//
// oleacc.dll (and oleaut32.dll for the strings) are loaded at the first WM_GETOBJECT, so a
// window that no reader asks about loads neither. Each object names its element by the model's
// id; when the element's control is gone, or the window is, the object answers every call with
// CO_E_OBJNOTCONNECTED. A default action is carried out after the call has returned (posted to
// the window), so a reader is never held up by what the click starts.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>

namespace DuiLib {

class CAccessibleObject;
class CPaintManagerUI;

// What the objects of one window share. The paint manager holds one reference, each object
// another; the manager cuts the link when its window goes.
class CAccessibleHost {
 public:
  explicit CAccessibleHost(CPaintManagerUI* manager);
  CAccessibleHost(const CAccessibleHost&) = delete;
  CAccessibleHost& operator=(const CAccessibleHost&) = delete;

  void AddRef() { refs_.fetch_add(1); }
  void Release();

  // The manager, or null once the window is gone. Called on the window's thread only.
  CPaintManagerUI* Manager() const { return manager_; }
  HWND Window() const { return hwnd_; }
  void Disconnect();

  // WM_GETOBJECT: true with the result for OBJID_CLIENT; false for other objects.
  bool OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT& result);
  // An object of this window for the element with this id (0: the client area), AddRef'd.
  CAccessibleObject* ObjectFor(long id);
  void Forget(CAccessibleObject* object, long id);

 private:
  ~CAccessibleHost() = default;

  std::atomic<long> refs_{1};
  CPaintManagerUI* manager_;
  HWND hwnd_;
  std::mutex lock_;
  std::map<long, CAccessibleObject*> objects_;  // not owned: each removes itself when released
};

}  // namespace DuiLib
