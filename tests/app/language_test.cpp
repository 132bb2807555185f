// Both languages of the wizard as the installer draws them (the GDI text renderer under Wine):
// every text fits its control at the display scales 1, 1.5 and 2; the agreement's lines keep to
// the line-breaking rules; the English files translate every text the layouts name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/popup_texts.h"
#include "base/utf8.h"
#include "kit/core/accessible.h"
#include "kit/core/container.h"
#include "kit/core/controls.h"
#include "kit/core/line_break.h"
#include "kit/core/resources.h"
#include "kit/core/xml.h"
#include "kit/win32/gdi_text_renderer.h"
#include "skin/mode_switch_captions.h"
#include "tests/skin/skin_test_support.h"

namespace {

using namespace DuiLib;
using skin_test::BuildWindow;
using skin_test::TestWindow;

const wchar_t* const kLanguages[] = {L"zh_cn", L"en"};
const int kDpis[] = {96, 144, 192};

class Languages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin_test::InstallSkinArchive()) << QUOR_SKIN_ZIP_FILE; }
  void TearDown() override { CResourceManager::Reset(); }

  // The layout built in the language at the DPI and laid out with the installer's renderer.
  std::unique_ptr<TestWindow> Build(const wchar_t* layout, const wchar_t* language, int dpi) {
    CResourceManager::SetLang(language);
    std::unique_ptr<TestWindow> window = BuildWindow(layout, std::wstring(layout) == L"install.xml", dpi);
    if (!window) return nullptr;
    window->pm.SetTextRenderer(&renderer_);
    window->pm.RequestLayout({});
    window->Layout();
    return window;
  }

  CGdiTextRenderer renderer_;
};

std::string Where(const CControlUI* control, const wchar_t* language, int dpi) {
  return WideToUtf8(control->GetName() + L" '" + control->GetText() + L"' in " + language) + " at " +
         std::to_string(dpi) + " DPI";
}

// Every visible text of the tree within the rectangle its control draws it in: one line wide
// and high enough, or a wrapped block high enough whose lines end where a line may end.
void ExpectTextsFit(ITextRenderer& renderer, CControlUI* control, const wchar_t* language, int dpi) {
  if (!control->IsVisible()) return;
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) ExpectTextsFit(renderer, container->GetItemAt(i), language, dpi);
    return;
  }
  auto* label = dynamic_cast<CLabelUI*>(control);
  if (!label || dynamic_cast<CEditUI*>(control) || dynamic_cast<CProgressUI*>(control)) return;
  const std::wstring text = AccPlainText(label->GetText(), label->IsShowHtml());
  if (text.empty()) return;
  const DpiScale& scale = control->Scale();
  const FontSpec font = scale.Font(label->GetFontSpec());
  const UiRect rect = scale.Rect(control->GetPos().Deflate(label->GetTextPadding()));
  const int lineHeight = renderer.GetMetrics(font).Height();
  SCOPED_TRACE(Where(control, language, dpi));
  const bool wraps = dynamic_cast<CTextUI*>(control) && (label->GetTextStyle() & kTextWordBreak);
  if (!wraps) {
    // A `Text` without a width takes the width its own (html) measure asks for.
    const bool sizedByItsText = dynamic_cast<CTextUI*>(control) && control->GetFixedWidth() == 0;
    if (!sizedByItsText)
      EXPECT_LE(MeasureLine(renderer, font, text.data(), text.size()), rect.Width()) << "cut at the side";
    EXPECT_LE(lineHeight, rect.Height()) << "cut at the top or bottom";
    return;
  }
  const std::vector<TextLine> lines = WrapText(renderer, font, text, rect.Width(), true);
  EXPECT_LE(lineHeight * static_cast<int>(lines.size()), rect.Height()) << lines.size() << " lines overflow";
  const std::vector<bool> breaks = LineBreaksAfter(text.data(), text.size());
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const size_t end = lines[i].start + lines[i].length;
    const bool atBreak = end > 0 && (breaks[end - 1] || text[end] == L' ');
    EXPECT_TRUE(atBreak) << "a word cut after " << WideToUtf8(text.substr(lines[i].start, lines[i].length));
  }
}

void ShowPage(TestWindow& window, const wchar_t* tab, int page) {
  if (auto* layout = window.FindAs<CTabLayoutUI>(tab)) layout->SelectItem(page);
}

TEST_F(Languages, EveryTextOfTheWizardFitsItsControl) {
  for (const wchar_t* language : kLanguages) {
    for (int dpi : kDpis) {
      std::unique_ptr<TestWindow> main = Build(L"install.xml", language, dpi);
      ASSERT_NE(main, nullptr);
      // Every page, both panels of the start page; the quit link as the wizard writes it.
      if (CControlUI* quit = main->Find(L"link.quit")) quit->SetText(L"{a}" + quit->GetText() + L"{/a}");
      for (int page = 0; page < 5; ++page) {
        for (int panel = 0; panel < 2; ++panel) {
          ShowPage(*main, L"tab.main", page);
          ShowPage(*main, L"tab.install", panel);
          ShowPage(*main, L"tab.install.mode", panel);
          main->Layout();
          ExpectTextsFit(renderer_, main->root, language, dpi);
        }
      }
    }
  }
}

// The custom-installation switch has its caption drawn into its images, one set per language:
// measured as the kit would draw it in the switch's font, each caption fits its cell after the
// chevron.
TEST_F(Languages, TheCaptionsDrawnIntoTheSwitchFitTheirButtons) {
  using namespace quor::skin;
  for (const wchar_t* language : kLanguages) {
    const std::string folder = std::wstring(language) == L"zh_cn" ? "" : WideToUtf8(language);
    const ModeSwitchCaptions* captions = nullptr;
    for (const ModeSwitchCaptions& c : kModeSwitchCaptions)
      if (folder == c.language) captions = &c;
    ASSERT_NE(captions, nullptr) << "no captions drawn for " << WideToUtf8(language);
    for (int dpi : kDpis) {
      std::unique_ptr<TestWindow> main = Build(L"install.xml", language, dpi);
      ASSERT_NE(main, nullptr);
      for (const auto& [name, caption] : {std::pair{L"btn.install.detail", captions->custom},
                                          std::pair{L"btn.install.quick", captions->back}}) {
        auto* button = main->FindAs<CButtonUI>(name);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(Where(button, language, dpi) + ", caption '" + WideToUtf8(caption) + "'");
        EXPECT_EQ(button->GetFixedWidth(), kModeSwitchCellWidth);
        const DpiScale& scale = button->Scale();
        FontSpec font = button->GetFontSpec();
        font.size = kModeSwitchCaptionEm;
        const std::wstring text = caption;
        const int width = MeasureLine(renderer_, scale.Font(font), text.data(), text.size());
        const int room = scale.Length(kModeSwitchCellWidth - kModeSwitchCaptionX);
        EXPECT_LE(width, room) << "cut at the side";
        std::printf("switch caption '%s' in %ls at %d DPI: %d of %d pixels\n", WideToUtf8(text).c_str(), language,
                    dpi, width, room);
        if (std::wstring(language) == L"en")
          for (wchar_t c : text) EXPECT_FALSE(c >= 0x2E80 && c < 0xA000) << "a Chinese character";
      }
    }
  }
}

TEST_F(Languages, EveryPopupMessageFitsThePopup) {
  // Every reason with a long name or size, as the longest messages come.
  std::vector<std::vector<PopupText>> messages = {
      FailureMessage({FailureKind::kFilesNotPlaced, L"", 0, FolderProblem::kNone}),
      FailureMessage({FailureKind::kInstallerDamaged, L"", 0, FolderProblem::kNone}),
      FailureMessage({FailureKind::kNoSpace, L"", 132553428582ull, FolderProblem::kNone}),
      FailureMessage({FailureKind::kFileInUse, L"quor_client_VokraGUI.dll", 0, FolderProblem::kNone}),
      FailureMessage({FailureKind::kNotRegistered, L"", 0, FolderProblem::kNone}),
      NewerInstalledMessage(L"65535.65535.65535")};
  for (FolderProblem problem : {FolderProblem::kEmpty, FolderProblem::kRelative, FolderProblem::kDriveRoot,
                                FolderProblem::kTooLong, FolderProblem::kNoDrive, FolderProblem::kBelowFile,
                                FolderProblem::kNotWritable, FolderProblem::kDevicePath})
    messages.push_back(FolderRefusedMessage(problem));
  for (const wchar_t* language : kLanguages) {
    for (int dpi : kDpis) {
      for (const std::vector<PopupText>& message : messages) {
        std::unique_ptr<TestWindow> popup = Build(L"PopUpMsgWnd.xml", language, dpi);
        ASSERT_NE(popup, nullptr);
        popup->Find(L"Text.Msg")->SetText(
            JoinPopupText(message, [&popup](const std::wstring& id) { return popup->pm.GetString(id); }));
        for (bool question : {false, true}) {
          popup->Find(L"container.yesno")->SetVisible(question);
          popup->Find(L"container.ok")->SetVisible(!question);
          popup->pm.RequestLayout({});  // as at the popup's first paint, which comes after its message
          popup->Layout();
          ExpectTextsFit(renderer_, popup->root, language, dpi);
        }
      }
    }
  }
}

// The characters that must not begin a line (closing punctuation, the marks that close a
// clause) and those that must not end one (opening punctuation).
const std::wstring kNoLineStart = L"，。、；：？！）》」』”’】〉…";
const std::wstring kNoLineEnd = L"（《「『“‘【〈";

TEST_F(Languages, TheAgreementsLinesKeepToTheLineBreakingRules) {
  for (const wchar_t* language : kLanguages) {
    for (int dpi : kDpis) {
      std::unique_ptr<TestWindow> main = Build(L"install.xml", language, dpi);
      ASSERT_NE(main, nullptr);
      ShowPage(*main, L"tab.main", 4);
      main->Layout();
      auto* agreement = main->FindAs<CRichEditUI>(L"edit.copyright");
      ASSERT_NE(agreement, nullptr);
      const std::wstring& text = agreement->GetText();
      const std::vector<TextLine>& lines = agreement->GetLines();
      SCOPED_TRACE(WideToUtf8(language) + " at " + std::to_string(dpi) + " DPI");
      EXPECT_GT(lines.size(), 150u) << "the whole agreement, wrapped";
      size_t wrapped = 0;
      for (size_t i = 1; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const TextLine& before = lines[i - 1];
        const bool afterHardBreak = line.start > 0 && (text[line.start - 1] == L'\n');
        if (afterHardBreak || line.length == 0) continue;
        ++wrapped;
        const wchar_t first = text[line.start];
        const wchar_t last = text[before.start + before.length - 1];
        EXPECT_EQ(kNoLineStart.find(first), std::wstring::npos)
            << "line " << i << " begins with " << WideToUtf8(std::wstring(1, first));
        EXPECT_EQ(kNoLineEnd.find(last), std::wstring::npos)
            << "line " << i - 1 << " ends with " << WideToUtf8(std::wstring(1, last));
        if (std::wstring(language) == L"en") {
          // English breaks between words: the line before ends at a blank or a hyphen.
          const wchar_t next = text[before.start + before.length];
          EXPECT_TRUE(next == L' ' || last == L'-' || last == L'/')
              << "a word broken at line " << i << ": " << WideToUtf8(text.substr(line.start, 20));
        }
      }
      EXPECT_GT(wrapped, 50u);
      std::printf("agreement, %ls at %d DPI: %zu lines, %zu of them wrapped\n", language, dpi, lines.size(), wrapped);
    }
  }
}

// The ids a layout names with textid and tooltipid.
void CollectIds(const XmlElement& element, std::set<std::wstring>& ids) {
  for (const auto& attribute : element.attributes)
    if (attribute.name == L"textid" || attribute.name == L"tooltipid") ids.insert(attribute.value);
  for (const XmlElement& child : element.children) CollectIds(child, ids);
}

TEST_F(Languages, TheEnglishFilesTranslateEveryTextTheLayoutsName) {
  for (const char* layout : {"install.xml", "PopUpMsgWnd.xml"}) {
    SCOPED_TRACE(layout);
    CMarkup markup, english;
    const std::vector<uint8_t> layoutBytes = skin_test::ReadSkinSource(std::string("layouts/") + layout);
    const std::vector<uint8_t> englishBytes = skin_test::ReadSkinSource(std::string("layouts/en/") + layout);
    ASSERT_TRUE(markup.Load(reinterpret_cast<const char*>(layoutBytes.data()), layoutBytes.size()));
    ASSERT_TRUE(english.Load(reinterpret_cast<const char*>(englishBytes.data()), englishBytes.size()));
    std::set<std::wstring> named, translated;
    CollectIds(markup.Root(), named);
    for (const XmlElement& s : english.Root().children)
      if (const std::wstring* id = s.Attribute(L"id")) translated.insert(*id);
    EXPECT_GE(named.size(), 5u);
    for (const std::wstring& id : named) EXPECT_EQ(translated.count(id), 1u) << WideToUtf8(id);
    // The English texts hold no Chinese character.
    for (const XmlElement& s : english.Root().children) {
      const std::wstring* content = s.Attribute(L"content");
      ASSERT_NE(content, nullptr);
      for (wchar_t c : *content) EXPECT_FALSE(c >= 0x2E80 && c < 0xA000) << WideToUtf8(*s.Attribute(L"id"));
    }
  }
}

}  // namespace
