// Parses, builds and lays out a layout the size of the main window's (about 200 elements and a
// 19 KB agreement text wrapped by a rich edit), and prints the median time of many runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/core/builder.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"

using namespace DuiLib;

namespace {

// About 6,700 characters in 101 lines with tab indents: the agreement's shape.
std::wstring AgreementText() {
  std::wstring text;
  for (int line = 0; line < 101; ++line) {
    text += L"\t";
    for (int i = 0; i < 66; ++i) text += static_cast<wchar_t>(0x4E00 + (line * 66 + i) % 2000);
    text += L"\r\n";
  }
  return text;
}

// One page holds 44 elements: the layout, a spacer and seven rows of six. Page and row number make
// each option's name unique, such as "opt.2.3".
std::wstring Page(int index) {
  std::wstring page = L"<VerticalLayout height=\"350\"><Control height=\"20\"/>";
  for (int row = 0; row < 7; ++row) {
    page += L"<HorizontalLayout height=\"30\" padding=\"0,2,0,0\"><Control/>"
            L"<Option width=\"16\" height=\"22\" name=\"opt." + std::to_wstring(index) + L"." +
            std::to_wstring(row) +
            L"\" normalimage=\"file='noselected.png' dest='0,3,16,19'\" selectedimage=\"file='selected.png' dest='0,3,16,19'\"/>"
            L"<Label align=\"left,middle\" text=\"阅读并同意\" textcolor=\"0xFFAEAEAE\" height=\"22\" width=\"60\"/>"
            L"<Button height=\"22\" width=\"130\" handcursor=\"true\" showhtml=\"true\" text=\"《用户协议与隐私政策》\" "
            L"normalimage=\"file='btn_ikonw.png' source='0,0,160,44'\" hotimage=\"file='btn_ikonw.png' source='160,0,320,44'\"/>"
            L"<Control/></HorizontalLayout>";
  }
  return page + L"</VerticalLayout>";
}

std::wstring Layout() {
  std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"670,420\" caption=\"0,0,0,40\">";
  for (int i = 0; i < 10; ++i) {
    xml += L"<Font name=\"微软雅黑\" size=\"" + std::to_wstring(11 + i) + L"\" bold=\"false\"/>";
  }
  // The inner quotes are written as &quot; because the value is itself a list of attributes inside
  // a quoted attribute; the parser has to decode them.
  xml += L"<Default name=\"VScrollBar\" value=\"thumbnormalimage=&quot;file='vscrollbar.fg.normal.png' "
         L"corner='0,4,0,4' ytiled='true'&quot; bknormalimage=&quot;file='vscrollbar.bg.png' corner='0,4,0,4' "
         L"ytiled='true' &quot;\"/>";
  // The pages from Page() take the tab indexes 0 to 3, so selectedid 4 picks the agreement page
  // appended after them. Keep the two in step, or the measured layout shows a different page.
  xml += L"<HorizontalLayout bkcolor=\"0xFFFFFFFF\" bordersize=\"1\" bordercolor=\"#FFAEAEAE\">"
         L"<HorizontalLayout width=\"200\" bkimage=\"install_bg@2x.png\"><VerticalLayout>"
         L"<Control height=\"30\"/><Label text=\"澜岫穿透\" font=\"9\" height=\"26\"/></VerticalLayout></HorizontalLayout>"
         L"<VerticalLayout><HorizontalLayout height=\"40\"><Control/><Button name=\"closebtn\" width=\"28\" "
         L"height=\"28\"/></HorizontalLayout><TabLayout name=\"tab.main\" selectedid=\"4\">";
  for (int i = 0; i < 4; ++i) xml += Page(i);
  xml += L"<VerticalLayout inset=\"30,15,30,0\"><HorizontalLayout width=\"406\" height=\"260\" inset=\"2,1,2,1\">"
         L"<RichEdit name=\"edit.copyright\" width=\"400\" height=\"256\" readonly=\"true\" inset=\"2,1,2,2\" "
         L"vscrollbar=\"true\" vscrollbarstyle=\"width=&quot;10&quot; showbutton1=&quot;false&quot; "
         L"showbutton2=&quot;false&quot;\" text=\"" + AgreementText() + L"\"/></HorizontalLayout></VerticalLayout>";
  return xml + L"</TabLayout></VerticalLayout></HorizontalLayout></Window>";
}

// Counts opening tags by their "<", skipping closing tags and the XML declaration. A literal "<"
// inside a text would be counted too; the texts here have none. For this layout the sum is 22 for
// the frame, 4 * 44 for the pages and 3 for the agreement: 201.
int CountElements(const std::wstring& xml) {
  int n = 0;
  for (size_t i = 0; i + 1 < xml.size(); ++i) {
    if (xml[i] == L'<' && xml[i + 1] != L'/' && xml[i + 1] != L'?') ++n;
  }
  return n;
}

}  // namespace

int main() {
  // Built once, outside the timed part, so that putting the string together does not count.
  const std::wstring xml = Layout();
  // Odd, so that the sorted list has a true middle: index 100, with 100 runs on either side.
  constexpr int kRuns = 201;
  std::vector<double> ms;
  int lines = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // Each run gets a new manager, builder and control tree. They are destroyed at the end of the
    // loop body, after the clock was read, so tearing down is not measured.
    CPaintManagerCore window;
    CDialogBuilder builder;
    window.AttachDialog(builder.Create(xml, nullptr, nullptr, &window));
    // The client size comes before UpdateLayout, which needs the width to wrap the agreement.
    window.SetClientSize({670, 420});
    window.UpdateLayout();
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    // Asked after the clock has stopped. A count of 0 in the output means the rich edit was not
    // found.
    if (auto* re = dynamic_cast<CRichEditUI*>(window.FindControl(L"edit.copyright"))) lines = re->GetLineCount();
  }
  // Sorting is what makes the middle, front and back elements the median, minimum and maximum
  // printed below.
  std::sort(ms.begin(), ms.end());
  std::printf("layout of %d elements, %zu characters (%d wrapped agreement lines): parse + build + layout\n",
              CountElements(xml), xml.size(), lines);
  std::printf("median %.3f ms, min %.3f ms, max %.3f ms over %d runs\n", ms[kRuns / 2], ms.front(), ms.back(), kRuns);
  return 0;
}
