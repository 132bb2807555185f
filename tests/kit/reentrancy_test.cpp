// Listeners run synchronously, inside the kit's own handling of input, painting and logic calls.
// Each case here lets a listener hide, remove or replace the control that notified it, attach a
// new tree or destroy the window, and the kit must then stop without touching what is gone
// (these tests run under AddressSanitizer, which turns any such read into a failure).
#include <functional>
#include <memory>

#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

// The row places its five children 50 px apart, so x 10 hits "b", 60 hits "o", 150 to 200 is "e"
// and 205 is the start of the link in "t". The tab strip lies below it from y 30 to 60, where a
// click at (10, 40) lands. "o2" starts selected so that a click on "o" has a group member to
// clear.
const char kLayout[] =
    "<Window><VerticalLayout name=\"root\">"
    "<HorizontalLayout name=\"row\" height=\"30\">"
    "<Button name=\"b\" width=\"50\"/><Option name=\"o\" width=\"50\" group=\"g\"/>"
    "<Option name=\"o2\" width=\"50\" group=\"g\" selected=\"true\"/><Edit name=\"e\" width=\"50\"/>"
    "<Text name=\"t\" width=\"50\" showhtml=\"true\" text=\"{a}ab{/a}\"/></HorizontalLayout>"
    "<TabLayout name=\"tab\" height=\"30\"><Button name=\"p0\"/><Button name=\"p1\"/></TabLayout>"
    "</VerticalLayout></Window>";

// What raises the notification: steps of input or logic calls on the window. The steps stop
// once the window is gone.
using Step = std::function<void(TestWindow&)>;
using Steps = std::vector<Step>;

// One click raises several notifications, so type and sender together pick the moment to act. The
// same Click({60, 10}) serves four rows of the table: the press and click of "o", and the
// selectchanged of "o2" and of "o".
struct Trigger {
  const char* what;
  const wchar_t* type;    // the notification the listener acts on
  const wchar_t* sender;  // and its sender
  Steps steps;
};

Steps Click(UiPoint pt) {
  return {[pt](TestWindow& w) { w.OnMouseMove(pt); },
          [pt](TestWindow& w) { w.OnMouseDown(pt, MouseButton::Left); },
          [pt](TestWindow& w) { w.OnMouseUp(pt, MouseButton::Left); }};
}

Steps Then(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The control is looked up when the step runs, not when the table is built, because the steps
// outlive each window they are run on. Only the name's pointer is captured, so callers pass string
// literals.
Step Focus(const wchar_t* name) {
  return [name](TestWindow& w) { w.SetFocus(w.FindControl(name)); };
}

// The cast is unchecked: "tab" must still be in the tree when this step runs.
Step SelectPage(int index) {
  return [index](TestWindow& w) { static_cast<CTabLayoutUI*>(w.FindControl(L"tab"))->SelectItem(index); };
}

const std::vector<Trigger>& Triggers() {
  // Built once and shared by all rounds; that works because the steps hold no window and take it
  // as an argument.
  static const std::vector<Trigger> triggers = {
      {"button click", L"click", L"b", Click({10, 10})},
      {"button press", L"buttondown", L"b", Click({10, 10})},
      {"button double click", L"dbclick", L"b",
       Then(Click({10, 10}), {[](TestWindow& w) { w.OnDoubleClick({10, 10}, MouseButton::Left); },
                              [](TestWindow& w) { w.OnMouseUp({10, 10}, MouseButton::Left); }})},
      {"button key", L"click", L"b", {Focus(L"b"), [](TestWindow& w) { w.OnKeyDown(kKeySpace, false); }}},
      {"option click", L"click", L"o", Click({60, 10})},
      {"option press", L"buttondown", L"o", Click({60, 10})},
      {"group member cleared", L"selectchanged", L"o2", Click({60, 10})},
      {"option selected", L"selectchanged", L"o", Click({60, 10})},
      {"focus gained", L"setfocus", L"b", Click({10, 10})},
      {"focus lost by a press", L"killfocus", L"e", Then({Focus(L"e")}, Click({10, 10}))},
      {"focus lost by hiding", L"killfocus", L"e",
       {Focus(L"e"), [](TestWindow& w) { w.FindControl(L"row")->SetVisible(false); }}},
      {"focus lost to a page", L"killfocus", L"b", {Focus(L"b"), SelectPage(1)}},
      {"page selected", L"tabselect", L"tab", {SelectPage(1)}},
      {"link", L"link", L"t", Click({205, 5})},
      {"text typed", L"textchanged", L"e",
       {[](TestWindow& w) { static_cast<CEditUI*>(w.FindControl(L"e"))->OnEditFieldTextChanged(L"x"); }}},
      {"first paint", L"windowinit", L"root",
       {[](TestWindow& w) {
         Surface s(300, 100);
         w.Paint(s.canvas, {0, 0, 300, 100});
       }}},
  };
  return triggers;
}

// Does not look whether the window survives between steps, so it suits only runs in which no
// listener destroys it.
void RunSteps(TestWindow& w, const Steps& steps) {
  for (const Step& step : steps) step(w);
}

// What the listener does to the sender.
enum class Action { Hide, Remove, Replace, AttachNewTree, DestroyWindow };

const char* Name(Action a) {
  switch (a) {
    case Action::Hide: return "hide";
    case Action::Remove: return "remove";
    case Action::Replace: return "replace";
    case Action::AttachNewTree: return "attach a new tree";
    case Action::DestroyWindow: return "destroy the window";
  }
  return "";
}

CControlUI* BuildTree(TestWindow& w) {
  CDialogBuilder builder;
  return builder.Create(Widen(kLayout), nullptr, nullptr, &w);
}

class ReentrancyTest : public ::testing::Test {
 protected:
  // Each call starts from a fresh window and tree. Layout must run before any click, since hit
  // testing needs the controls' rectangles. The listeners are added last, so nothing raised by
  // attaching or layout reaches them, and first_ goes in ahead of second_ because the tests need
  // it to act first.
  void Open() {
    window_ = std::make_unique<TestWindow>();
    window_->AttachDialog(BuildTree(*window_));
    window_->SetClientSize({300, 100});
    window_->UpdateLayout();
    window_->AddNotifier(&first_);
    window_->AddNotifier(&second_);
  }

  void Act(Action action, CControlUI* sender) {
    // Null for the root, which is the sender in the "first paint" case; removing or replacing it
    // then means attaching no tree or another root.
    auto* parent = dynamic_cast<CContainerUI*>(sender->GetParent());
    switch (action) {
      case Action::Hide:
        sender->SetVisible(false);
        break;
      case Action::Remove:
        if (parent) parent->Remove(sender);
        else window_->AttachDialog(nullptr);
        break;
      case Action::Replace:
        if (parent) {
          // The index must be read before the removal, while the sender still has a place in its
          // parent.
          const int index = parent->GetItemIndex(sender);
          parent->Remove(sender);
          parent->AddAt(new CButtonUI, index);
        } else {
          window_->AttachDialog(new CVerticalLayoutUI);
        }
        break;
      case Action::AttachNewTree:
        window_->AttachDialog(BuildTree(*window_));
        break;
      case Action::DestroyWindow:
        // This runs inside a call on the very window it destroys. The listener itself lives in
        // first_, a member of the fixture, so it outlasts the window.
        window_.reset();
        break;
    }
  }

  std::unique_ptr<TestWindow> window_;
  NotifyLog first_, second_;
};

// Runs every trigger with every action, 16 by 5, each on its own window.
TEST_F(ReentrancyTest, AListenerMayHideRemoveOrReplaceTheSenderAttachATreeOrEndTheWindow) {
  for (const Trigger& trigger : Triggers()) {
    for (Action action : {Action::Hide, Action::Remove, Action::Replace, Action::AttachNewTree,
                          Action::DestroyWindow}) {
      SCOPED_TRACE(std::string(trigger.what) + ", then " + Name(action));
      Open();
      bool acted = false;
      first_.records.clear();
      second_.records.clear();
      first_.onNotify = [&](TNotifyUI& msg) {
        if (acted || msg.sType != trigger.type || msg.pSender->GetName() != trigger.sender) return;
        // Set before acting, because the action can raise further notifications that come back
        // into this listener; hiding a focused control, for one, raises killfocus.
        acted = true;
        Act(action, msg.pSender);
      };
      for (const Step& step : trigger.steps) {
        // Tested before each step, as the window may go midway: with "button press" it is
        // destroyed at the mouse down and the mouse up is skipped.
        if (window_) step(*window_);
      }
      // Without this a trigger that never raised its notification would pass with nothing tested.
      EXPECT_TRUE(acted);
      if (!window_) continue;
      // The window goes on working with whatever tree it has now.
      Surface s(300, 100);
      window_->Paint(s.canvas, {0, 0, 300, 100});
      RunSteps(*window_, Click({10, 10}));
      RunSteps(*window_, Click({10, 40}));
      window_.reset();
    }
  }
}

TEST_F(ReentrancyTest, LaterListenersHearNothingOfASenderThatIsGone) {
  Open();
  first_.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"click") Act(Action::Remove, msg.pSender);
  };
  RunSteps(*window_, Click({10, 10}));
  // The press was notified before the removal, so second_ has heard it; the click was cut off
  // after first_ removed "b".
  std::vector<std::wstring> heard = second_.Types();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), L"click"), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), L"buttondown"), 1);
  EXPECT_EQ(window_->FindControl(L"b"), nullptr);

  // Removing another control leaves the sender's notification going to everyone.
  first_.onNotify = [&](TNotifyUI& msg) {
    // Null once the tab is gone, so later clicks remove nothing.
    CControlUI* tab = window_->FindControl(L"tab");
    if (msg.sType == L"click" && tab) Act(Action::Remove, tab);
  };
  // The row has to be laid out again for "o" to move into the space "b" left, from x 0 to 50.
  window_->UpdateLayout();
  second_.records.clear();
  RunSteps(*window_, Click({10, 10}));  // the option "o" now sits first in the row
  heard = second_.Types();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), L"click"), 1);
  // One from "o2" losing the selection and one from "o" gaining it.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), L"selectchanged"), 2);
}

}  // namespace
}  // namespace DuiLib
