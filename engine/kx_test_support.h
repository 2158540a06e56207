// Test helpers for the engine: started modules, recorded message boxes and a temporary directory.
#pragma once

#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_report.h"
#include "kx_str.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct kx_recorded_box {
    std::string text;
    std::string title;
    unsigned flags;
};

// Records every box instead of showing it, answering OK.
class kx_box_recorder {
public:
    kx_box_recorder()
    {
        plat_set_message_box_hook([this](void*, const char* text, const char* title, unsigned flags) {
            boxes.push_back({text, title, flags});
            return PLAT_IDOK;
        });
    }
    ~kx_box_recorder() { plat_set_message_box_hook({}); }
    kx_box_recorder(const kx_box_recorder&) = delete;
    kx_box_recorder& operator=(const kx_box_recorder&) = delete;

    std::vector<kx_recorded_box> boxes;
};

// A fresh directory under the system's temporary directory, removed afterwards.
class kx_temp_dir {
public:
    kx_temp_dir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kxtest.XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~kx_temp_dir()
    {
        std::error_code error;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(path, error);
    }
    kx_temp_dir(const kx_temp_dir&) = delete;
    kx_temp_dir& operator=(const kx_temp_dir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const
    {
        const auto full = std::filesystem::path(file(name));
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string path;
};

// The engine's modules started in the game's order, with every report flag at 0; shut down in reverse.
class kx_engine_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx_error_init(&error_config);
        kx_list_init(&list_config);
        kx_mem_init(&mem_config);
        kx_str_init(&str_config);
        start_io(nullptr);
    }
    void TearDown() override
    {
        kx_io_shutdown();
        kx_str_shutdown();
        EXPECT_EQ(kx_mem_shutdown(), 1) << "memory left: " << kx_mem_total();
        kx_list_shutdown();
        kx_error_shutdown();
    }
    // (Re)starts the file layer inside the temporary directory, with a resource file or none.
    int start_io(const char* resource)
    {
        if (started_io)
            kx_io_shutdown();
        started_io = true;
        io_config = kx_io_config{0, resource, "settings.ini", dir.path.c_str()};
        return kx_io_init(&io_config);
    }

    kx_module_config error_config{0}, list_config{0}, mem_config{0}, str_config{0};
    kx_io_config io_config{};
    bool started_io = false;
    kx_temp_dir dir;
    kx_box_recorder boxes;
};
