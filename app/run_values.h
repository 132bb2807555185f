#pragma once
// What the process was started with, read once at start and handed on by value.
#include "app/command_line.h"
#include "app/edition.h"

struct RunValues {
  CommandLineOptions options;
  InstallMode rememberedEdition = Unset;  // from the settings file
  std::wstring language;                  // the UI language, "zh_cn" or "en"
};
