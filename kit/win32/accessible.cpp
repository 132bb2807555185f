#include "kit/win32/accessible.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include "base/win32/com.h"
#include "base/win32/system_library.h"
#include "kit/core/accessible.h"
#include "kit/win32/edit_field.h"
#include "kit/win32/paint_manager_ui.h"

namespace DuiLib {

namespace {

// ---- oleacc and oleaut32, loaded at first use ----

struct OleApi {
  // Each pointer stays null when its DLL or export is not there, so callers test it before the
  // call.
  decltype(&LresultFromObject) lresultFromObject = nullptr;
  decltype(&AccessibleObjectFromWindow) objectFromWindow = nullptr;
  BSTR(WINAPI* sysAllocStringLen)(const OLECHAR*, UINT) = nullptr;
};

const OleApi& Ole() {
  static const OleApi api = [] {
    OleApi a;
    HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
    BindFunction(oleacc, "LresultFromObject", a.lresultFromObject);
    BindFunction(oleacc, "AccessibleObjectFromWindow", a.objectFromWindow);
    BindFunction(oleaut, "SysAllocStringLen", a.sysAllocStringLen);
    return a;
  }();
  return api;
}

// The system gives the same number for this string to whoever registers it and keeps it apart from
// WM_USER and WM_APP values. Sender (accDoDefaultAction) and receiver (AccessibleMessage) both
// take it from here.
UINT DoDefaultMessage() {
  static const UINT msg = RegisterWindowMessageW(L"DuiLib.AccDoDefaultAction");
  return msg;
}

// Empty text is S_FALSE with a null string, which MSAA reads as "has none". Otherwise the caller
// gets a BSTR that it must free; the length is passed along, so the text need not end at its first
// null character. A missing oleaut32 is reported as out of memory.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  if (!Ole().sysAllocStringLen) return E_OUTOFMEMORY;
  *out = Ole().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

long MsaaRole(AccRole role) {
  switch (role) {
    case AccRole::Client: return ROLE_SYSTEM_CLIENT;
    case AccRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case AccRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccRole::Link: return ROLE_SYSTEM_LINK;
    case AccRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccRole::EditableText: return ROLE_SYSTEM_TEXT;
    case AccRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case AccRole::Page: return ROLE_SYSTEM_PROPERTYPAGE;
    case AccRole::Graphic: return ROLE_SYSTEM_GRAPHIC;
    case AccRole::Dialog: return ROLE_SYSTEM_DIALOG;
    case AccRole::None: break;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The flags are translated one by one and combine freely: kAccChecked | kAccFocused gives
// STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSED. An invisible element is reported as offscreen too.
long MsaaState(unsigned state) {
  long s = 0;
  if (state & kAccUnavailable) s |= STATE_SYSTEM_UNAVAILABLE;
  if (state & kAccChecked) s |= STATE_SYSTEM_CHECKED;
  if (state & kAccFocused) s |= STATE_SYSTEM_FOCUSED;
  if (state & kAccFocusable) s |= STATE_SYSTEM_FOCUSABLE;
  if (state & kAccInvisible) s |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
  if (state & kAccReadOnly) s |= STATE_SYSTEM_READONLY;
  if (state & kAccLinked) s |= STATE_SYSTEM_LINKED;
  return s;
}

DWORD WinEvent(AccEvent event) {
  switch (event) {
    case AccEvent::Focus: return EVENT_OBJECT_FOCUS;
    case AccEvent::StateChange: return EVENT_OBJECT_STATECHANGE;
    case AccEvent::ValueChange: return EVENT_OBJECT_VALUECHANGE;
    case AccEvent::NameChange: return EVENT_OBJECT_NAMECHANGE;
    case AccEvent::Show: return EVENT_OBJECT_SHOW;
    case AccEvent::Hide: return EVENT_OBJECT_HIDE;
  }
  return 0;
}

// Sets the type without VariantClear: an out parameter may arrive uninitialised, and clearing it
// could free a garbage pointer.
void SetEmpty(VARIANT* v) {
  v->vt = VT_EMPTY;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One element of the tree, as MSAA sees it. Its id is the model's (0 for the client area);
// everything is looked up again at each call.

class CAccessibleObject final : public IAccessible {
 public:
  // The object starts with one reference, which belongs to the caller of ObjectFor. Its own
  // reference on the host keeps the map and the lock alive until Release has taken the object out
  // of them.
  CAccessibleObject(CAccessibleHost* host, long id) : host_(host), id_(id) { host_->AddRef(); }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all three
    // interfaces.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      // The order matters: Forget needs the host's map, host_->Release may delete the host, and
      // the members used by both calls must exist until the end.
      host_->Forget(this, id_);
      host_->Release();
      delete this;
    }
    return left;
  }

  // IDispatch: the interface is used through its table only.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    AccItem self;
    CPaintManagerUI* pm = Resolve(&self);
    if (!pm) return CO_E_OBJNOTCONNECTED;
    // Above the client area stands the system's own object for the same window. Without oleacc the
    // answer is S_FALSE and no parent.
    if (self.IsRoot()) {
      if (!Ole().objectFromWindow) return S_FALSE;
      return Ole().objectFromWindow(host_->Window(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                    reinterpret_cast<void**>(out));
    }
    *out = Dispatch(*pm, AccParent(*pm, self));
    return S_OK;
  }

  STDMETHODIMP get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    AccItem self;
    CPaintManagerUI* pm = Resolve(&self);
    // The count comes from Children, native edit field included, so it agrees with the positions
    // that get_accChild accepts.
    if (!pm) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(Children(*pm, self).size());
    return S_OK;
  }

  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    AccItem self;
    CPaintManagerUI* pm = Resolve(&self);
    if (!pm) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4 || child.lVal == CHILDID_SELF) return E_INVALIDARG;
    // Positive values are 1-based positions: 1 is children[0], and with three children 4 is
    // refused. Other values are model ids, the same ones OnAccessibleEvent sends out, so a
    // listener can turn an event's child id into an object here.
    if (child.lVal > 0) {
      std::vector<Child> children = Children(*pm, self);
      if (child.lVal > static_cast<long>(children.size())) return E_INVALIDARG;
      const Child& c = children[child.lVal - 1];
      // The native field has no model element, so the system's object for its window is returned
      // instead.
      if (c.window) return WindowObject(c.window, out);
      *out = Dispatch(*pm, c.item);
      return S_OK;
    }
    AccItem item;
    if (!Find(*pm, child.lVal, &item)) return E_INVALIDARG;
    *out = Dispatch(*pm, item);
    return S_OK;
  }

  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
    return Text(child, out, [](CPaintManagerUI& pm, const AccItem& item) { return AccNameOf(pm, item); });
  }

  STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override {
    return Text(child, out, [](CPaintManagerUI& pm, const AccItem& item) { return AccValueOf(pm, item); });
  }

  // These three have no text in the model. The child is still resolved, so a vanished element
  // gives CO_E_OBJNOTCONNECTED and not S_FALSE.
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override { return Nothing(child, out); }
  STDMETHODIMP get_accHelp(VARIANT child, BSTR* out) override { return Nothing(child, out); }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return Nothing(child, out); }

  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    SetEmpty(out);
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    if (hr != S_OK) return hr;
    out->vt = VT_I4;
    // After S_OK the manager is not null: ResolveChild has just gone through it, and the window's
    // thread, which alone disconnects it, is the one running this call.
    out->lVal = MsaaRole(AccRoleOf(*host_->Manager(), item));
    return S_OK;
  }

  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    SetEmpty(out);
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    if (hr != S_OK) return hr;
    CPaintManagerUI& pm = *host_->Manager();
    long state = MsaaState(AccStateOf(pm, item));
    if (item.IsRoot()) {
      // When the window has the keyboard focus but no element in it does, the client area itself
      // counts as focused. get_accFocus gives the matching answer.
      AccItem focused;
      if (GetFocus() == host_->Window() && !AccFocusedItem(pm, &focused)) state |= STATE_SYSTEM_FOCUSED;
    }
    out->vt = VT_I4;
    out->lVal = state;
    return S_OK;
  }

  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    return hr == S_OK ? S_FALSE : hr;
  }

  // The answer is relative to this object: CHILDID_SELF when it has the focus itself, an object
  // when an element below it has, and S_FALSE otherwise. The focused element may lie several
  // levels down; it is returned directly, not the child that leads to it.
  STDMETHODIMP get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    SetEmpty(out);
    AccItem self;
    CPaintManagerUI* pm = Resolve(&self);
    if (!pm) return CO_E_OBJNOTCONNECTED;
    AccItem focused;
    if (!AccFocusedItem(*pm, &focused)) {
      if (self.IsRoot() && GetFocus() == host_->Window()) {
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
      }
      return S_FALSE;
    }
    if (focused == self) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    }
    if (!IsBelow(*pm, focused, self)) return S_FALSE;
    out->vt = VT_DISPATCH;
    out->pdispVal = Dispatch(*pm, focused);
    return S_OK;
  }

  STDMETHODIMP get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    SetEmpty(out);
    AccItem self;
    // No selection is reported: a live element gives S_FALSE and an empty VARIANT.
    return Resolve(&self) ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }

  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Text(child, out, [](CPaintManagerUI& pm, const AccItem& item) { return AccDefaultActionOf(pm, item); });
  }

  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    if (hr != S_OK) return hr;
    // The flags must be exactly this one. A combination such as SELFLAG_TAKEFOCUS |
    // SELFLAG_TAKESELECTION is refused as a whole, without moving the focus.
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
    return AccTakeFocus(*host_->Manager(), item) ? S_OK : S_FALSE;
  }

  STDMETHODIMP accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
    if (!x || !y || !w || !h) return E_POINTER;
    *x = *y = *w = *h = 0;
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    if (hr != S_OK) return hr;
    const UiRect r = AccRectOf(*host_->Manager(), item);
    // The model's rectangle is relative to the client area. Only its corner is converted to the
    // screen; width and height carry over unchanged.
    POINT origin = {r.left, r.top};
    ClientToScreen(host_->Window(), &origin);
    *x = origin.x;
    *y = origin.y;
    *w = r.Width();
    *h = r.Height();
    return S_OK;
  }

  STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    SetEmpty(out);
    AccItem from;
    HRESULT hr = ResolveChild(start, &from);
    if (hr != S_OK) return hr;
    CPaintManagerUI& pm = *host_->Manager();
    AccItem to;
    bool found = false;
    // Children are looked for under `from`, siblings under its parent. With siblings a, b, c, next
    // from b is c, and next from c gives S_FALSE, as do the root's siblings and the spatial
    // directions. AccChildren is used here and not Children, so navigation does not reach the
    // native edit field.
    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
      std::vector<AccItem> children = AccChildren(pm, from);
      if (!children.empty()) {
        to = direction == NAVDIR_FIRSTCHILD ? children.front() : children.back();
        found = true;
      }
    } else if ((direction == NAVDIR_NEXT || direction == NAVDIR_PREVIOUS) && !from.IsRoot()) {
      std::vector<AccItem> siblings = AccChildren(pm, AccParent(pm, from));
      for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] != from) continue;
        if (direction == NAVDIR_NEXT && i + 1 < siblings.size()) {
          to = siblings[i + 1];
          found = true;
        } else if (direction == NAVDIR_PREVIOUS && i > 0) {
          to = siblings[i - 1];
          found = true;
        }
        break;
      }
    }
    if (!found) return S_FALSE;
    out->vt = VT_DISPATCH;
    out->pdispVal = Dispatch(pm, to);
    return S_OK;
  }

  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    SetEmpty(out);
    AccItem self;
    CPaintManagerUI* pm = Resolve(&self);
    if (!pm) return CO_E_OBJNOTCONNECTED;
    POINT pt = {x, y};
    ScreenToClient(host_->Window(), &pt);
    const UiSize client = pm->GetClientSize();
    // The right and bottom edges are exclusive: in a client area 200 wide, x = 199 is inside and x
    // = 200 is not.
    if (pt.x < 0 || pt.y < 0 || pt.x >= client.cx || pt.y >= client.cy) return S_FALSE;
    const AccItem hit = AccHitTest(*pm, {pt.x, pt.y});
    if (hit == self) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    }
    // The model tests the whole window, so the hit may belong to another branch; this object
    // answers only for itself and what lies below it.
    if (!IsBelow(*pm, hit, self)) return S_FALSE;
    out->vt = VT_DISPATCH;
    out->pdispVal = Dispatch(*pm, hit);
    return S_OK;
  }

  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    if (hr != S_OK) return hr;
    CPaintManagerUI& pm = *host_->Manager();
    // These refusals are made before posting, while the caller can still be told; once the message
    // is posted, S_OK has been returned and the outcome is not reported.
    if (AccDefaultActionOf(pm, item).empty()) return DISP_E_MEMBERNOTFOUND;
    if (AccStateOf(pm, item) & (kAccUnavailable | kAccInvisible)) return E_FAIL;
    // The message carries the id and not a pointer, because the control may be destroyed before
    // the message is handled.
    const long id = pm.AccessibleIds().IdOf(item);
    return PostMessageW(host_->Window(), DoDefaultMessage(), 0, static_cast<LPARAM>(id)) ? S_OK : E_FAIL;
  }

  STDMETHODIMP put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

 private:
  // A child as the tree shows it: an element of the model, or the native edit field's window.
  struct Child {
    // Meaningful only while window is null. Beside a window it is a default AccItem, which would
    // otherwise read as the root.
    AccItem item;
    HWND window = nullptr;
  };

  // The manager while this object's element still exists, with the element.
  CPaintManagerUI* Resolve(AccItem* self) const {
    // Null means that either the window or the element is gone; callers answer both with
    // CO_E_OBJNOTCONNECTED. Id 0 skips the table, since the client area exists as long as the
    // manager is connected.
    CPaintManagerUI* pm = host_->Manager();
    if (!pm) return nullptr;
    if (id_ == 0) {
      *self = AccItem{};
      return pm;
    }
    return Find(*pm, id_, self) ? pm : nullptr;
  }

  static bool Find(CPaintManagerUI& pm, long id, AccItem* out) {
    // Both tests are needed: an id on record does not by itself prove that its element still
    // exists.
    return pm.AccessibleIds().Find(id, out) && AccIsAlive(pm, *out);
  }

  // The element a VARIANT child names: this one, its n-th child (1-based), or any element of
  // the window by its (negative) id.
  HRESULT ResolveChild(const VARIANT& child, AccItem* out) const {
    AccItem self;
    CPaintManagerUI* pm = Resolve(&self);
    if (!pm) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) {
      *out = self;
      return S_OK;
    }
    if (child.lVal > 0) {
      std::vector<Child> children = Children(*pm, self);
      // The native field takes up a position but has no AccItem, so it cannot be queried through
      // its parent; get_accChild hands out its own object for that.
      if (child.lVal > static_cast<long>(children.size()) || children[child.lVal - 1].window) return E_INVALIDARG;
      *out = children[child.lVal - 1].item;
      return S_OK;
    }
    return Find(*pm, child.lVal, out) ? S_OK : E_INVALIDARG;
  }

  static std::vector<Child> Children(CPaintManagerUI& pm, const AccItem& self) {
    std::vector<Child> out;
    for (const AccItem& item : AccChildren(pm, self)) out.push_back({item, nullptr});
    // The native edit field over an edit keeps its own accessibility; the edit points to it.
    if (!self.IsRoot()) {
      // Appended last, so the model's children keep their positions whether or not the field is
      // showing.
      if (HWND field = pm.AccessibleEditWindow(self.control)) out.push_back({AccItem{}, field});
    }
    return out;
  }

  // Climbs from item, which does not itself count as below, until it meets ancestor. The limit of
  // 256 steps ends the climb even if the parent chain were to loop. Everything is below the root,
  // so a climb without a match is settled by whether ancestor is the root.
  static bool IsBelow(CPaintManagerUI& pm, AccItem item, const AccItem& ancestor) {
    for (int depth = 0; depth < 256 && !item.IsRoot(); ++depth) {
      item = AccParent(pm, item);
      if (item == ancestor) return true;
    }
    return ancestor.IsRoot();
  }

  IDispatch* Dispatch(CPaintManagerUI& pm, const AccItem& item) const {
    // The reference added by ObjectFor passes to the caller together with the pointer. The root
    // does not go through the id table; its id is 0.
    return static_cast<IAccessible*>(host_->ObjectFor(item.IsRoot() ? 0 : pm.AccessibleIds().IdOf(item)));
  }

  static HRESULT WindowObject(HWND window, IDispatch** out) {
    if (!Ole().objectFromWindow) return E_FAIL;
    return Ole().objectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                  reinterpret_cast<void**>(out));
  }

  // Common path for name, value and default action. fn runs only after the child was resolved, so
  // it gets a live manager and element, and ReturnText turns its result into the MSAA answer.
  template <typename Fn>
  HRESULT Text(const VARIANT& child, BSTR* out, Fn fn) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    if (hr != S_OK) return hr;
    return ReturnText(fn(*host_->Manager(), item), out);
  }

  // Unlike Text, this accepts a null out: there is nothing to store but the null string.
  HRESULT Nothing(const VARIANT& child, BSTR* out) const {
    if (out) *out = nullptr;
    AccItem item;
    HRESULT hr = ResolveChild(child, &item);
    return hr == S_OK ? S_FALSE : hr;
  }

  std::atomic<ULONG> refs_{1};
  CAccessibleHost* host_;
  const long id_;
};

// ---------------------------------------------------------------------------------------------

CAccessibleHost::CAccessibleHost(CPaintManagerUI* manager)
    : manager_(manager), hwnd_(manager->GetPaintWindow()) {}

// The last reference deletes the host, be it the manager's or that of an object a reader kept. The
// private destructor rules out other ways.
void CAccessibleHost::Release() {
  if (refs_.fetch_sub(1) == 1) delete this;
}

// From here on Resolve returns null, so objects still held by readers stop reaching into the
// manager. Must run on the window's thread, because manager_ is read there without a lock.
void CAccessibleHost::Disconnect() { manager_ = nullptr; }

bool CAccessibleHost::OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT || !manager_) return false;
  if (!Ole().lresultFromObject) return false;
  // The reader's calls come through this thread's apartment; a thread of its own (a popup on a
  // worker) may not have one yet. It then keeps it for the rest of its life.
  const Ole32Api& ole = Ole32();
  const bool hadOne = ole.initialize && ole.initialize(nullptr, COINIT_APARTMENTTHREADED) == S_FALSE;
  if (hadOne) ole.uninitialize();
  CAccessibleObject* root = ObjectFor(0);
  result = Ole().lresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(root));
  root->Release();
  return true;
}

// A second request for an id gets the object already alive, so a reader sees one COM identity per
// element. The map holds plain pointers without a reference; the object removes itself in its last
// Release. Either way the caller receives one reference: added for an object found, the initial
// count for a new one.
CAccessibleObject* CAccessibleHost::ObjectFor(long id) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = objects_.find(id);
    if (it != objects_.end()) {
      it->second->AddRef();
      return it->second;
    }
  }
  auto* object = new CAccessibleObject(this, id);
  std::lock_guard<std::mutex> lock(lock_);
  objects_[id] = object;
  return object;
}

void CAccessibleHost::Forget(CAccessibleObject* object, long id) {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = objects_.find(id);
  // Comparing the pointer as well as the id makes an object remove only its own entry, not that of
  // another object registered since under the same id.
  if (it != objects_.end() && it->second == object) objects_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// The paint manager's accessibility side

bool CPaintManagerUI::AccessibleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (uMsg == WM_GETOBJECT) {
    if (!accessible_) accessible_ = new CAccessibleHost(this);
    return accessible_->OnGetObject(wParam, lParam, lRes);
  }
  if (uMsg == DoDefaultMessage()) {
    AccItem item;
    // The id was posted by accDoDefaultAction and is looked up afresh. If the element has gone in
    // the meantime nothing is done, but the message still counts as handled.
    if (AccessibleIds().Find(static_cast<long>(lParam), &item) && AccIsAlive(*this, item)) {
      AccDoDefaultAction(*this, item);
    }
    lRes = 0;
    return true;
  }
  return false;
}

void CPaintManagerUI::ReleaseAccessible() {
  if (!accessible_) return;
  // Disconnect comes first, because Release may leave the host alive in the hands of readers, and
  // it must not keep a pointer to this manager.
  accessible_->Disconnect();
  accessible_->Release();
  accessible_ = nullptr;
}

HWND CPaintManagerUI::AccessibleEditWindow(const CControlUI* control) const {
  // GetFocus here is the manager's own member and yields a control, not a window. The one field
  // serves whichever edit has the focus, so other controls get null.
  if (!edit_ || !edit_->IsShown() || GetFocus() != control) return nullptr;
  HWND field = edit_->GetHWND();
  return field && IsWindowVisible(field) ? field : nullptr;
}

void CPaintManagerUI::OnAccessibleEvent(AccEvent event, long id) {
  const HWND hwnd = hwnd_;
  // The id travels as the event's child id. Nothing is sent while there is no window.
  if (hwnd) NotifyWinEvent(WinEvent(event), hwnd, OBJID_CLIENT, id);
}

std::wstring CPaintManagerUI::GetWindowTitle() const {
  if (!hwnd_) return std::wstring();
  // Titles are cut at 255 characters, the buffer less its terminator; a failed call gives an empty
  // string.
  wchar_t title[256];
  const int n = GetWindowTextW(hwnd_, title, 256);
  return std::wstring(title, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace DuiLib
