// The names the falling-block game opens its generated files by, and its three languages: the game's own
// list (game/res/app_files.h), so that what is written here is what the game reads.
#pragma once

#include "app_files.h"

namespace kxdata {

using app_files::kAttractAnimations;
using app_files::kDemoFiles;
using app_files::kHelpFile;
using app_files::kLanguages;
using app_files::kLevelsFile;
using app_files::kPaletteFile;
using app_files::kResourceFile;
using app_files::kSettingsFile;
using app_files::kSplashSection;
using app_files::kTextsFile;

using app_files::credits_file;
using app_files::messages_file;
using app_files::splash_picture;

} // namespace kxdata
