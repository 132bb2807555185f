// The main window's custom-control factory and its ComputerExamine container.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/builder.h"
#include "kit/core/container.h"
#include "kit/core/resources.h"
#include "skin/custom_controls.h"
#include "tests/skin/skin_test_support.h"

namespace {

using namespace DuiLib;

class CustomControls : public ::testing::Test {
 protected:
  void SetUp() override { CResourceManager::Reset(); }
  void TearDown() override { CResourceManager::Reset(); }

  // Serves a loose layout file (no archive installed) from memory instead of the disk.
  void ProvideLooseFile(const std::wstring& name, const std::string& content) {
    ResourcePlatform platform;
    platform.readFile = [name, content](const std::wstring& path, std::vector<uint8_t>& out) {
      if (path != name) return false;
      out.assign(content.begin(), content.end());
      return true;
    };
    CResourceManager::SetPlatform(platform);
  }
};

TEST_F(CustomControls, FactoryKnowsExactlyComputerExamine) {
  CDialogBuilderCallbackEx factory;
  std::unique_ptr<CControlUI> made(factory.CreateControl(L"ComputerExamine"));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<ComputerExamineUI*>(made.get()), nullptr);
  EXPECT_EQ(made->GetClass(), L"ContainerUI");

  for (const wchar_t* other : {L"computerexamine", L"COMPUTEREXAMINE", L"ComputerExamineUI", L"Computer",
                               L"", L"Container", L"Button"}) {
    std::unique_ptr<CControlUI> none(factory.CreateControl(other));
    EXPECT_EQ(none, nullptr) << WideToUtf8(other);
  }
}

TEST_F(CustomControls, StaysEmptyWhenTheArchiveHasNoLayoutForIt) {
  ASSERT_TRUE(skin_test::InstallSkinArchive());
  ComputerExamineUI container;
  EXPECT_EQ(container.GetCount(), 0);
}

TEST_F(CustomControls, TakesItsLayoutsFirstControlAsItsOnlyChild) {
  ProvideLooseFile(L"ComputerExamine.xml",
                 "<Window><VerticalLayout name=\"examine.root\"><Label name=\"examine.label\" /></VerticalLayout>"
                 "<Label name=\"second\" /></Window>");
  ComputerExamineUI container;
  ASSERT_EQ(container.GetCount(), 1);
  CControlUI* child = container.GetItemAt(0);
  EXPECT_EQ(child->GetName(), L"examine.root");
  EXPECT_EQ(child->GetClass(), L"VerticalLayoutUI");
  EXPECT_EQ(child->GetParent(), &container);
}

TEST_F(CustomControls, StaysEmptyWhenItsLayoutIsUnreadable) {
  for (const char* content : {"<Window><VerticalLayout></Window>", "", "<Window></Window>"}) {
    ProvideLooseFile(L"ComputerExamine.xml", content);
    ComputerExamineUI container;
    EXPECT_EQ(container.GetCount(), 0) << content;
  }
}

TEST_F(CustomControls, ItsOwnLayoutCannotNestAnotherOne) {
  // Its builder has no factory, so a ComputerExamine element inside is unknown and skipped.
  ProvideLooseFile(L"ComputerExamine.xml",
                 "<Window><VerticalLayout><ComputerExamine /><Label name=\"after\" /></VerticalLayout></Window>");
  ComputerExamineUI container;
  ASSERT_EQ(container.GetCount(), 1);
  auto* inner = dynamic_cast<CContainerUI*>(container.GetItemAt(0));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->GetCount(), 1);
  EXPECT_EQ(inner->GetItemAt(0)->GetName(), L"after");
}

TEST_F(CustomControls, BuildsOnlyWhereTheFactoryIsGiven) {
  ASSERT_TRUE(skin_test::InstallSkinArchive());
  const std::wstring layout =
      L"<Window><VerticalLayout><ComputerExamine name=\"examine\"><Label name=\"inside\" /></ComputerExamine>"
      L"<Label name=\"after\" /></VerticalLayout></Window>";
  {
    // As the main window builds install.xml: the element becomes an empty container; its own
    // content comes only from ComputerExamine.xml, so the element's children are not kept.
    skin_test::WindowManager pm;
    CDialogBuilderCallbackEx factory;
    CDialogBuilder builder;
    ASSERT_TRUE(pm.AttachDialog(builder.Create(layout, nullptr, &factory, &pm)));
    CControlUI* examine = pm.FindControl(L"examine");
    ASSERT_NE(examine, nullptr);
    EXPECT_EQ(examine->GetClass(), L"ContainerUI");
    EXPECT_NE(pm.FindControl(L"after"), nullptr);
  }
  {
    // As the popup builds its layout, without a factory: the element and its content are skipped.
    skin_test::WindowManager pm;
    CDialogBuilder builder;
    ASSERT_TRUE(pm.AttachDialog(builder.Create(layout, nullptr, nullptr, &pm)));
    EXPECT_EQ(pm.FindControl(L"examine"), nullptr);
    EXPECT_EQ(pm.FindControl(L"inside"), nullptr);
    EXPECT_NE(pm.FindControl(L"after"), nullptr);
  }
}

}  // namespace
