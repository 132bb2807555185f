#pragma once
// The installer's exit codes: Windows Installer's well-known ones, which deployment tools
// (Intune, Configuration Manager, winget) read without being told.
constexpr int kExitInstalled = 0;
constexpr int kExitFailed = 1;
// ERROR_INSTALL_USEREXIT: the user left the wizard before the installation started.
constexpr int kExitCancelled = 1602;
// ERROR_INSTALL_ALREADY_RUNNING: another installer is running; tools try again later.
constexpr int kExitAlreadyRunning = 1618;
// ERROR_PRODUCT_VERSION: a newer version is installed; nothing was changed.
constexpr int kExitNewerInstalled = 1638;
