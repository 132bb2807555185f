// The layout builder: build order, window-level elements, tab pages, unknown and refused
// elements, language strings and the name table.
#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

// A container that logs what the builder does to it.
class Probe : public CContainerUI {
 public:
  // The log is held by reference, so the vector must outlive the probe. With refuse set, Add turns
  // down the child it is offered.
  Probe(std::vector<std::string>& log, bool refuse) : log_(log), refuse_(refuse) {}
  ~Probe() override { log_.push_back("destroy " + Label()); }
  // The attempt is logged before the answer, so a refused child still leaves an "add to" entry. A
  // false return leaves the child with the caller.
  bool Add(CControlUI* child) override {
    log_.push_back("add to " + Label());
    return refuse_ ? false : CContainerUI::Add(child);
  }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override {
    // The tag is stored before the entry is written, so the tag's own entry already has the new
    // label: "outer tag=outer", not "? tag=outer". The character-by-character narrowing only suits
    // ASCII text.
    if (name == L"tag") tag_ = std::string(value.begin(), value.end());
    log_.push_back(Label() + " " + std::string(name.begin(), name.end()) + "=" +
                   std::string(value.begin(), value.end()));
    CContainerUI::SetAttribute(name, value);
  }

 private:
  // A "?" in the log means the event came before the tag attribute was applied, which is how the
  // tests see the order of adding and setting attributes.
  std::string Label() const { return tag_.empty() ? "?" : tag_; }
  std::vector<std::string>& log_;
  bool refuse_;
  std::string tag_;
};

// Supplies the test elements Probe and Refuser and records each name it is asked for. The probes
// write into its log, so the factory has to outlive the tree; the tests declare it before the root
// for that reason.
class ProbeFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const std::wstring& name) override {
    // Recorded before the name is judged, so names answered with null are in the list too.
    asked.push_back(name);
    if (name == L"Probe") {
      log.push_back("create");
      return new Probe(log, false);
    }
    // Creating a Refuser is not logged, so in the refusal test each "create" entry belongs to a
    // child.
    if (name == L"Refuser") return new Probe(log, true);
    return nullptr;
  }
  std::vector<std::wstring> asked;
  std::vector<std::string> log;
};

// Traces one nested build. Inner goes into outer while both are still "?", then inner gets its
// default list and its tag, and only then outer gets its own. The attributes tag, b, a show that
// file order counts, not the alphabet.
TEST(Builder, ChildrenFirstThenAddThenDefaultListThenAttributesInFileOrder) {
  TestWindow w;
  ProbeFactory f;
  CDialogBuilder b;
  // Declared last, so the tree is destroyed first, while the log its destructors write to still
  // exists.
  std::unique_ptr<CControlUI> root(b.Create(
      L"<Window><Probe tag=\"outer\" b=\"2\" a=\"1\"><Probe tag=\"inner\"/></Probe>"
      L"<Default name=\"Probe\" value=\"d=&quot;x&quot;\"/></Window>",
      nullptr, &f, &w));
  ASSERT_NE(root, nullptr);
  // The Default after the controls still applies: window-level elements are read first.
  const std::vector<std::string> expected = {
      "create", "create", "add to ?", "? d=x", "inner tag=inner", "? d=x", "outer tag=outer",
      "outer b=2", "outer a=1"};
  // The tree is still alive here, which is why the expected list has no "destroy" entries.
  EXPECT_EQ(f.log, expected);
}

// The same first argument carries either the layout itself or the name of a file. Both failures, a
// missing file and broken XML, give null and leave a message behind.
TEST(Builder, CreateTakesLayoutTextOrAFileName) {
  MemoryFiles files;
  files.Add(L"dlg.xml", "<Window><Button name=\"b\"/></Window>");
  CDialogBuilder b;
  std::unique_ptr<CControlUI> fromText(b.Create(L"<Window><Label name=\"l\"/></Window>"));
  ASSERT_NE(fromText, nullptr);
  EXPECT_EQ(fromText->GetClass(), L"LabelUI");
  std::unique_ptr<CControlUI> fromFile(b.Create(L"dlg.xml"));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->GetClass(), L"ButtonUI");
  EXPECT_EQ(b.Create(L"missing.xml"), nullptr);
  EXPECT_FALSE(b.GetLastErrorMessage().empty());
  EXPECT_EQ(b.Create(L"<Window><Label name=\"l\"></Window>"), nullptr);  // not well formed
  EXPECT_FALSE(b.GetLastErrorMessage().empty());
}

TEST(Builder, ClassNamesOfTheElements) {
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> cases = {
      {L"Control", L"ControlUI"}, {L"HorizontalLayout", L"HorizontalLayoutUI"},
      {L"VerticalLayout", L"VerticalLayoutUI"}, {L"TabLayout", L"TabLayoutUI"},
      {L"Label", L"LabelUI"}, {L"Button", L"ButtonUI"}, {L"Option", L"OptionUI"},
      {L"Text", L"TextUI"}, {L"Edit", L"EditUI"}, {L"RichEdit", L"RichEditUI"},
      {L"Progress", L"ProgressUI"}};
  for (const auto& c : cases) {
    // The unique_ptr takes the control over, so each one is freed before the next name is tried.
    std::unique_ptr<CControlUI> control(CDialogBuilder::CreateControlByName(c.first));
    ASSERT_NE(control, nullptr) << c.first;
    EXPECT_EQ(control->GetClass(), c.second);
  }
  EXPECT_EQ(CDialogBuilder::CreateControlByName(L"button"), nullptr);  // names are case-sensitive
  // These two classes are constructed directly rather than through an element name, so they are
  // checked apart from the table.
  EXPECT_EQ(CScrollBarUI().GetClass(), L"ScrollBarUI");
  EXPECT_EQ(CContainerUI().GetClass(), L"ContainerUI");
}

// Four Font elements give two entries: only those with a name count. The name is just the ticket
// into the table, since "Arial" and "x" both end up with the same fixed face.
TEST(Builder, FontTableSkipsNamelessFontsAndForcesTheFace) {
  TestWindow w;
  CDialogBuilder b;
  std::unique_ptr<CControlUI> root(b.Create(
      L"<Window><Font name=\"Arial\" size=\"13\" bold=\"true\"/><Font size=\"30\"/><Font/>"
      L"<Font name=\"x\" bold=\"True\" italic=\"true\" underline=\"true\" default=\"true\"/>"
      L"<Label/></Window>",
      nullptr, nullptr, &w));
  ASSERT_EQ(w.GetFontCount(), 2);
  EXPECT_EQ(w.GetFont(0).face, L"微软雅黑");
  EXPECT_EQ(w.GetFont(0).size, 13);
  EXPECT_TRUE(w.GetFont(0).bold);
  const FontSpec& second = w.GetFont(1);  // the nameless fonts took no index
  // The second named font gives no size, so this is the size used when none is stated.
  EXPECT_EQ(second.size, 12);
  EXPECT_FALSE(second.bold);  // only a lower-case "true" counts
  EXPECT_TRUE(second.italic);
  EXPECT_TRUE(second.underline);
  // The default attribute made "x" the default font, recognisable by its italic flag, which the
  // first font lacks.
  EXPECT_EQ(w.GetDefaultFont().face, L"微软雅黑");
  EXPECT_TRUE(w.GetDefaultFont().italic);
  // Outside the table, and for -1, the default font serves.
  for (int index : {-1, 2, 10}) EXPECT_TRUE(w.GetFont(index).italic) << index;
}

TEST(Builder, FontIndexOutsideTheTableDrawsInTheDefaultFont) {
  TestWindow w;
  BuildInto(w,
            "<Window><Font name=\"a\" size=\"20\"/><Font name=\"b\" size=\"16\" default=\"true\"/>"
            "<VerticalLayout><Label name=\"l\" font=\"10\"/><Label name=\"m\" font=\"0\"/></VerticalLayout></Window>",
            {100, 100});
  // Index 10 lies outside the two-entry table, so the label takes font "b" at 16 pixels, the one
  // marked as default, and not entry 0.
  auto* l = static_cast<CLabelUI*>(w.FindControl(L"l"));
  EXPECT_EQ(l->GetFontSpec().size, 16);
  // The label sizes itself from the font it really draws with: a line of 13 + 5 = 18 pixels, plus
  // 4.
  EXPECT_EQ(l->GetPos().Height(), 18 + 4);  // stand-in 16 px: ascent 13, descent 5
  EXPECT_EQ(static_cast<CLabelUI*>(w.FindControl(L"m"))->GetFontSpec().size, 20);
}

// Two lists are given for Label. The first is kept whole and the second is dropped, not merged, so
// the text stays "first".
TEST(Builder, FirstDefaultListStaysAndAppliesBeforeOwnAttributes) {
  TestWindow w;
  BuildInto(w,
            "<Window><Default name=\"Label\" value=\"text=&quot;first&quot; width=&quot;10&quot;\"/>"
            "<Default name=\"Label\" value=\"text=&quot;second&quot;\"/>"
            "<HorizontalLayout><Label name=\"a\"/><Label name=\"b\" width=\"30\"/></HorizontalLayout></Window>",
            {100, 100});
  EXPECT_EQ(w.FindControl(L"a")->GetText(), L"first");
  EXPECT_EQ(w.FindControl(L"a")->GetFixedWidth(), 10);
  // The list sets the width to 10 and the label's own attribute then sets 30. Applied the other
  // way round, the result would be 10.
  EXPECT_EQ(w.FindControl(L"b")->GetFixedWidth(), 30);
  // The list is stored with its XML entities already decoded, ready to be parsed as attributes.
  EXPECT_EQ(*w.GetDefaultAttributeList(L"Label"), L"text=\"first\" width=\"10\"");
}

// A bar can come into being in two ways, through vscrollbar or through vscrollbarstyle, and the
// VScrollBar default list has to reach both.
TEST(Builder, VScrollBarListReachesEveryCreatedBarBeforeItsStyle) {
  TestWindow w;
  BuildInto(w,
            "<Window><Default name=\"VScrollBar\" value=\"width=&quot;12&quot; showbk=&quot;false&quot;\"/>"
            "<VerticalLayout><RichEdit name=\"r1\" vscrollbar=\"true\"/>"
            "<RichEdit name=\"r2\" vscrollbarstyle=\"width=&quot;10&quot;\"/></VerticalLayout></Window>",
            {100, 100});
  EXPECT_EQ(static_cast<CContainerUI*>(w.FindControl(L"r1"))->GetVerticalScrollBar()->GetFixedWidth(), 12);
  // This control never sets vscrollbar; its style alone creates the bar. The list gives width 12
  // first and the style then changes it to 10.
  EXPECT_EQ(static_cast<CContainerUI*>(w.FindControl(L"r2"))->GetVerticalScrollBar()->GetFixedWidth(), 10);
}

// Builds the same layout twice. The manager is passed in both times, so only its hasWindow flag
// decides whether the window attributes take effect.
TEST(Builder, WindowAttributesOnlyWithAWindow) {
  for (bool hasWindow : {true, false}) {
    TestWindow w;
    w.hasWindow = hasWindow;
    CDialogBuilder b;
    std::unique_ptr<CControlUI> root(b.Create(
        L"<Window size=\"670,420\" caption=\"0,0,0,40\" roundcorner=\"2,2\" bktrans=\"true\" "
        L"linkfontcolor=\"0xFF4892EF\" linkhoverfontcolor=\"#FF112233\"><Control/></Window>",
        nullptr, nullptr, &w));
    if (!hasWindow) {
      EXPECT_TRUE(w.resized.empty());
      EXPECT_FALSE(w.IsLayered());
      // With no window the link colour from the layout is ignored and the built-in one remains.
      EXPECT_EQ(w.GetDefaultLinkFontColor(), 0xFF0000FFu);
      continue;
    }
    ASSERT_EQ(w.resized.size(), 1u);  // resized at once: no tree is attached yet
    EXPECT_EQ(w.resized[0].cx, 670);
    EXPECT_EQ(w.resized[0].cy, 420);
    EXPECT_EQ(RectText(w.GetCaptionRect()), "0,0,0,40");
    EXPECT_EQ(w.GetRoundCorner().cx, 2);
    EXPECT_TRUE(w.IsLayered());
    // Both colour notations are accepted: this one came with a 0x prefix, the hover colour with a
    // # sign.
    EXPECT_EQ(w.GetDefaultLinkFontColor(), 0xFF4892EFu);
    EXPECT_EQ(w.GetDefaultLinkHoverFontColor(), 0xFF112233u);
    // The layout does not mention the next three colours, so they must still have their built-in
    // values.
    EXPECT_EQ(w.GetDefaultDisabledColor(), 0xFFA7A6AAu);
    EXPECT_EQ(w.GetDefaultFontColor(), 0xFF000000u);
    EXPECT_EQ(w.GetDefaultSelectedBkColor(), 0xFFBAE4FFu);
  }
}

// Children are added before the container's attributes are applied, so the first page is current
// at first and selectedid then moves the selection. With selectedid 1 of three pages, page 0 is
// shown and then hidden in favour of page 1.
TEST(Builder, TabLayoutFirstVisiblePageAndSelectedId) {
  struct Case {
    const char* tabAttributes;
    const char* pages;
    int current;
    std::vector<bool> visible;
  };
  const std::vector<Case> cases = {
      {"", "<Control/><Control/><Control/>", 0, {true, false, false}},
      {"selectedid=\"1\"", "<Control/><Control/><Control/>", 1, {false, true, false}},
      {"selectedid=\"7\"", "<Control/><Control/>", 0, {true, false}},   // outside: ignored
      {"selectedid=\"-1\"", "<Control/><Control/>", 0, {true, false}},
      // `visible` of a page comes after the tab layout showed or hid it.
      {"", "<Control visible=\"false\"/><Control visible=\"true\"/>", 0, {false, true}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    CControlUI* root = BuildInto(
        w, std::string("<Window><TabLayout ") + c.tabAttributes + ">" + c.pages + "</TabLayout></Window>", {50, 50});
    auto* tab = dynamic_cast<CTabLayoutUI*>(root);
    ASSERT_NE(tab, nullptr);
    // In the last case the current index stays 0 although that page's own attribute has hidden it.
    // The index and the visibility are separate facts.
    EXPECT_EQ(tab->GetCurSel(), c.current) << c.tabAttributes << c.pages;
    for (size_t i = 0; i < c.visible.size(); ++i) {
      EXPECT_EQ(tab->GetItemAt(static_cast<int>(i))->IsVisible(), c.visible[i]) << c.pages << " page " << i;
    }
  }
}

// Here the page is hidden before Add sees it, unlike in a layout, where the attribute comes after
// the adding.
TEST(Builder, TabLayoutPageHiddenWhenAddedDoesNotBecomeCurrent) {
  CTabLayoutUI tab;
  auto* hidden = new CControlUI;
  hidden->SetVisible(false);
  tab.Add(hidden);
  // No visible page has been added yet, and -1 stands for no selection.
  EXPECT_EQ(tab.GetCurSel(), -1);
  tab.Add(new CControlUI);
  tab.Add(new CControlUI);
  // The hidden page still occupies index 0, so the first visible one is current at index 1. The
  // page added after it does not take over.
  EXPECT_EQ(tab.GetCurSel(), 1);
  EXPECT_TRUE(tab.GetItemAt(1)->IsVisible());
  EXPECT_FALSE(tab.GetItemAt(2)->IsVisible());
}

// Foo drops out together with the button inside it, and its sibling "after" is still built. Image
// yields no control either, yet the factory is not asked about it.
TEST(Builder, UnknownElementIsSkippedWithItsContent) {
  TestWindow w;
  ProbeFactory f;
  BuildInto(w,
            "<Window><VerticalLayout><Foo><Button name=\"inside\"/></Foo><Image name=\"img\"/>"
            "<Button name=\"after\"/><ComputerExamine/></VerticalLayout></Window>",
            {100, 100}, &f);
  EXPECT_EQ(w.FindControl(L"inside"), nullptr);
  EXPECT_NE(w.FindControl(L"after"), nullptr);
  // The factory hears only of unknown names, and never of what an unknown element holds.
  EXPECT_EQ(f.asked, (std::vector<std::wstring>{L"Foo", L"ComputerExamine"}));
  // Of the four elements in the layout only the button "after" became a child.
  EXPECT_EQ(static_cast<CContainerUI*>(w.GetRoot())->GetCount(), 1);
}

// Each refused probe is destroyed straight away, before its attributes are applied, so both die as
// "?" and not as c1 or c2. The second child is still tried, and the refusing parent still gets its
// own tag.
TEST(Builder, RefusedChildIsDestroyedAndBuildingGoesOn) {
  TestWindow w;
  ProbeFactory f;
  CDialogBuilder b;
  std::unique_ptr<CControlUI> root(b.Create(
      L"<Window><Refuser tag=\"r\"><Probe tag=\"c1\"/><Probe tag=\"c2\"/></Refuser></Window>", nullptr, &f, &w));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(f.log, (std::vector<std::string>{"create", "add to ?", "destroy ?", "create", "add to ?",
                                             "destroy ?", "r tag=r"}));
}

// A Label takes no children, so what is nested in it is given up while the label and its later
// sibling y remain.
TEST(Builder, ParentThatCannotHoldChildrenEndsItsChildren) {
  TestWindow w;
  ProbeFactory f;
  BuildInto(w, "<Window><VerticalLayout><Label name=\"l\"><Probe/><Button name=\"x\"/></Label>"
               "<Button name=\"y\"/></VerticalLayout></Window>", {100, 100}, &f);
  EXPECT_NE(w.FindControl(L"l"), nullptr);
  EXPECT_EQ(w.FindControl(L"x"), nullptr);
  EXPECT_NE(w.FindControl(L"y"), nullptr);
  // The empty log shows that the nested Probe was not even created, rather than created and thrown
  // away.
  EXPECT_TRUE(f.log.empty());
}

TEST(Builder, NameTableIsCaseSensitiveAndTheLaterDuplicateWins) {
  TestWindow w;
  BuildInto(w,
            "<Window><VerticalLayout><Button name=\"dup\" text=\"first\"/>"
            "<HorizontalLayout><Button name=\"dup\" text=\"second\"/></HorizontalLayout>"
            "<Label name=\"Case\"/></VerticalLayout></Window>",
            {100, 100});
  ASSERT_NE(w.FindControl(L"dup"), nullptr);
  // The later element in the file wins, although it sits one level deeper than the first.
  EXPECT_EQ(w.FindControl(L"dup")->GetText(), L"second");
  EXPECT_NE(w.FindControl(L"Case"), nullptr);
  EXPECT_EQ(w.FindControl(L"case"), nullptr);
  // An empty name finds nothing, not the first control without a name.
  EXPECT_EQ(w.FindControl(L""), nullptr);
}

// Both labels carry 65 attributes. In "seen" the name comes first and is applied; in "unseen" it
// is number 65 and falls past the limit, so the label exists but cannot be found by name.
TEST(Builder, OnlyTheFirst64AttributesAreApplied) {
  std::string attrs;
  for (int i = 0; i < 64; ++i) attrs += " a" + std::to_string(i) + "=\"v\"";
  TestWindow w;
  BuildInto(w, "<Window><VerticalLayout><Label name=\"seen\"" + attrs + "/><Label" + attrs +
                   " name=\"unseen\"/></VerticalLayout></Window>", {100, 100});
  EXPECT_NE(w.FindControl(L"seen"), nullptr);
  EXPECT_EQ(w.FindControl(L"unseen"), nullptr);
}

TEST(Builder, LanguageStringsAndTextId) {
  MemoryFiles files;
  files.Add(L"zh_cn\\dlg.xml",
            "<Language><String id=\"hello\" content=\"Hi\\nthere\"/><String id=\"hello\" content=\"late\"/>"
            "<String id=\"nocontent\"/><Other id=\"x\" content=\"y\"/></Language>");
  files.Add(L"dlg.xml",
            "<Window><VerticalLayout><Label name=\"a\" textid=\"hello\"/>"
            "<Label name=\"b\" text=\"kept\" textid=\"unknown\"/></VerticalLayout></Window>");
  TestWindow w;
  CDialogBuilder b;
  w.AttachDialog(b.Create(L"dlg.xml", nullptr, nullptr, &w));
  // Shows two rules at once: the two characters backslash and n in the file become a line break,
  // and the first of two strings with the same id stays.
  EXPECT_EQ(w.FindControl(L"a")->GetText(), L"Hi\nthere");
  // An id that is not in the table leaves the text set by the earlier attribute untouched.
  EXPECT_EQ(w.FindControl(L"b")->GetText(), L"kept");
  // A String without content is not stored as empty text; it counts as absent. An element with
  // another name, such as Other, adds nothing.
  EXPECT_EQ(w.GetString(L"nocontent"), nullptr);
  EXPECT_EQ(w.GetString(L"x"), nullptr);
}

TEST(Builder, MissingLanguageFileChangesNothing) {
  MemoryFiles files;
  files.Add(L"dlg.xml", "<Window><Label name=\"a\" text=\"literal\" textid=\"t\"/></Window>");
  // Has to come before the build, because the build looks for the strings in the folder of the
  // language set at that time.
  CResourceManager::SetLang(L"en");
  TestWindow w;
  CDialogBuilder b;
  w.AttachDialog(b.Create(L"dlg.xml", nullptr, nullptr, &w));
  EXPECT_EQ(files.reads[L"en\\dlg.xml"], 1);  // looked for, not found
  EXPECT_EQ(w.FindControl(L"a")->GetText(), L"literal");
}

// Both selectedid and selected change state during the build, when nobody listens yet. The changes
// must stick but must not be delivered late to a listener added afterwards.
TEST(Builder, NotificationsRaisedWhileBuildingReachNoListener) {
  TestWindow w;
  NotifyLog log;
  CDialogBuilder b;
  CControlUI* root = b.Create(
      L"<Window><TabLayout selectedid=\"1\"><Option name=\"o\" selected=\"true\"/><Control/></TabLayout></Window>",
      nullptr, nullptr, &w);
  w.AttachDialog(root);
  // Added only after the build, so a notification held back from then would show up in this log
  // during the first paint.
  w.AddNotifier(&log);
  EXPECT_TRUE(static_cast<COptionUI*>(w.FindControl(L"o"))->IsSelected());
  w.SetClientSize({100, 100});
  Surface s(100, 100);
  w.Paint(s.canvas, {0, 0, 100, 100});
  EXPECT_EQ(log.Types(), std::vector<std::wstring>{L"windowinit"});
}

TEST(Builder, TopLevelChildIsTheResultAndGoesIntoAGivenParent) {
  CDialogBuilder b;
  CVerticalLayoutUI parent;
  // The result is kept as a plain pointer because the given parent already holds both controls.
  // Only the first top-level child is returned, though the second one is added as well.
  CControlUI* first = b.Create(L"<Window><Label name=\"a\"/><Button name=\"b\"/></Window>", nullptr,
                               nullptr, nullptr, &parent);
  ASSERT_EQ(parent.GetCount(), 2);
  EXPECT_EQ(first, parent.GetItemAt(0));
  EXPECT_EQ(parent.GetItemAt(1)->GetName(), L"b");
}

}  // namespace
}  // namespace DuiLib
