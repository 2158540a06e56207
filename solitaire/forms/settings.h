// The settings file "Tlx.ini": the 23 keys of section "Vantro", read at start and written at close, and the hall of fame's access to it.
#pragma once

#include <string>

#include "hall_of_fame.h"
#include "ini_file.h"
#include "tlx_settings.h"

namespace tilmorra {

inline constexpr const char* kSettingsFileName = "Tlx.ini";
inline constexpr const char* kSettingsSection = "Vantro";
inline constexpr int kSettingsKeyCount = 23;

// The keys of section "Vantro" in the order they are read and written.
extern const char* const kSettingsKeys[kSettingsKeyCount];

// The 23 keys in the table order; a missing key, or a number that is not one, gives the default.
TlxSettings ReadSettings(const plat::IniFile& ini, const std::string& programDir);
// The 23 keys in the table order; BoardNumber 2 (a layout without cells) is written as 1.
void WriteSettings(plat::IniFile& ini, const TlxSettings& settings);

// The hall of fame reads and writes its sections through this.
class IniKeyValueStore final : public KeyValueStore {
public:
    explicit IniKeyValueStore(plat::IniFile& ini) : ini_(ini) {}
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override
    {
        return ini_.ReadString(section, key, def);
    }
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override
    {
        ini_.WriteString(section, key, value);
    }

private:
    plat::IniFile& ini_;
};

} // namespace tilmorra
