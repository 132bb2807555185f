#include "app/edition.h"

#include "base/ascii.h"

namespace {

const Edition kServer = {
    Server, L"Server", L"quor_server.exe", L"澜岫穿透服务端.lnk", L"卸载澜岫穿透服务端.lnk", L"卸载澜岫穿透服务端",
    {L"quor_server.exe", L"quor_server_lib.dll", L"quor_server_VokraGUI.dll", L"quor_server_resources.dll",
     L"quorServerTunnel.cfg"}};
const Edition kClient = {
    Client, L"Client", L"quor_client.exe", L"澜岫穿透客户端.lnk", L"卸载澜岫穿透客户端.lnk", L"卸载澜岫穿透客户端",
    {L"quor_client.exe", L"quor_client_lib.dll", L"quor_client_VokraGUI.dll", L"quor_client_resources.dll",
     L"quorClientTunnel.cfg"}};

}  // namespace

const Edition& EditionOf(InstallMode mode) { return mode == Client ? kClient : kServer; }

const Edition& OtherEdition(InstallMode mode) { return mode == Client ? kServer : kClient; }

std::wstring AppPathsKey(const Edition& edition) {
  return std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + edition.program;
}

InstallMode EditionNamed(const std::wstring& name) {
  for (const Edition* edition : {&kServer, &kClient})
    if (EqualIgnoringAsciiCase<wchar_t>(name, edition->name)) return edition->mode;
  return Unset;
}
