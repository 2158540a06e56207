// Windows-style file names ("DATA\TEXTS.TXT") resolved to real paths inside one directory.
#pragma once

#include <string>

// Maps "\" to "/" and finds each component without regard to case inside root (an absolute directory).
// A component that does not exist is kept as written, so new files can be created. Refuses (false) an
// empty name, a drive letter, and a name that leaves root through ".." or an absolute path elsewhere.
bool kx_path_resolve(const std::string& root, const char* name, std::string& out);
