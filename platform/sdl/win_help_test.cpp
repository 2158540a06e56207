// Tests of the help call: the document's name, and a viewer that works, fails or is missing (no real viewer runs).
#include "win_help.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class HelpCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/plat_help_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = fs::canonical(name);
        old_ = fs::current_path();
        fs::create_directory(dir_ / "Help");
        std::ofstream(dir_ / "Help" / "KxFalrok.html") << "<p>help</p>\n";
        // A viewer of our own that writes down the argument it was given.
        viewer_ = dir_ / "viewer.sh";
        std::ofstream(viewer_) << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > \"" << (dir_ / "seen").string() << "\"\n";
        fs::permissions(viewer_, fs::perms::owner_all);
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        plat_help_set_viewer(nullptr);
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    std::string seen() const
    {
        std::ifstream in(dir_ / "seen");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_, old_, viewer_;
};

TEST_F(HelpCall, OpensTheDocumentWhateverItsCaseAndSlashes)
{
    plat_help_set_viewer(viewer_.c_str());
    EXPECT_TRUE(plat_help(nullptr, "HELP\\kxfalrok.HTML", PLAT_HELP_CONTEXT, 110));
    EXPECT_EQ(seen(), (dir_ / "Help" / "KxFalrok.html").string() + "|1");
    EXPECT_STREQ(plat_help_error(), "");
}

TEST_F(HelpCall, FailsCleanly)
{
    plat_help_set_viewer(viewer_.c_str());
    // Names that do not reach a document of ours never start the viewer.
    for (const char* name : {"help\\missing.html", "Help", "", "../Help/KxFalrok.html", "/etc/passwd"}) {
        EXPECT_FALSE(plat_help(nullptr, name, PLAT_HELP_CONTEXT, 110)) << name;
        EXPECT_FALSE(fs::exists(dir_ / "seen")) << name;
        EXPECT_NE(std::string(plat_help_error()).find("is not in the game's folder"), std::string::npos) << name;
    }
    EXPECT_FALSE(plat_help(nullptr, nullptr, PLAT_HELP_CONTEXT, 110));

    // The player is told which program failed and where the document is, to open it by hand.
    const std::string document = (dir_ / "Help" / "KxFalrok.html").string();
    for (const char* viewer : {"plat-help-no-such-viewer", "false"}) {
        plat_help_set_viewer(viewer);
        EXPECT_FALSE(plat_help(nullptr, "Help/KxFalrok.html", PLAT_HELP_CONTEXT, 110));
        const std::string why = plat_help_error();
        EXPECT_NE(why.find(viewer), std::string::npos) << why;
        EXPECT_NE(why.find(document), std::string::npos) << why;
    }
}

TEST_F(HelpCall, QuitAlwaysAnswersTrue)
{
    plat_help_set_viewer("plat-help-no-such-viewer");
    EXPECT_TRUE(plat_help(nullptr, "Help/KxFalrok.html", PLAT_HELP_QUIT, 0));
}

} // namespace
