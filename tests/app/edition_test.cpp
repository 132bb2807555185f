#include "app/edition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Edition, ClientSelectsTheClientAndEveryOtherModeTheServer) {
  const std::pair<InstallMode, const wchar_t*> cases[] = {
      {Client, L"quor_client.exe"}, {Server, L"quor_server.exe"}, {Unset, L"quor_server.exe"}};
  for (const auto& [mode, program] : cases) {
    EXPECT_STREQ(EditionOf(mode).program, program) << mode;
    EXPECT_NE(OtherEdition(mode).mode, EditionOf(mode).mode) << mode;
  }
  EXPECT_EQ(AppPathsKey(EditionOf(Client)), L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\quor_client.exe");
}

TEST(Edition, EachEditionsNamesAreItsOwn) {
  const Edition& server = EditionOf(Server);
  const Edition& client = EditionOf(Client);
  std::set<std::wstring> names;
  for (const Edition* edition : {&server, &client}) {
    for (const wchar_t* name : {edition->program, edition->linkName, edition->uninstallLinkName})
      EXPECT_TRUE(names.insert(name).second) << name;
    for (const wchar_t* file : edition->files)
      EXPECT_TRUE(names.insert(file).second || std::wstring(file) == edition->program) << file;
  }
  EXPECT_STREQ(server.files[0], server.program);
  EXPECT_STREQ(client.files[0], client.program);
}

TEST(Edition, NamedOnTheCommandLineInAnyLetterCase) {
  const std::pair<const wchar_t*, InstallMode> cases[] = {
      {L"server", Server}, {L"Server", Server}, {L"SERVER", Server}, {L"client", Client}, {L"cLiEnT", Client},
      {L"", Unset}, {L"serve", Unset}, {L"servers", Unset}, {L" client", Unset}, {L"Default", Unset}};
  for (const auto& [text, mode] : cases) EXPECT_EQ(EditionNamed(text), mode) << text;
}

}  // namespace
