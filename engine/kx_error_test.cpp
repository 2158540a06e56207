// Tests of the error registry: numbering, names, message lookup, the report text and when boxes show.
#include "kx_test_support.h"

#include <string>

namespace {

using ErrorRegistry = kx_engine_test;

// The fixture has already started five modules, so the next registration must get 5. The two
// messages pin odd spellings: a line break before the exclamation mark and a double space.
TEST_F(ErrorRegistry, ModulesAreNumberedInStartOrder)
{
    EXPECT_STREQ(kx_error_module_name(0), "Error");
    EXPECT_STREQ(kx_error_module_name(1), "Linked List");
    EXPECT_STREQ(kx_error_module_name(2), "Memory");
    EXPECT_STREQ(kx_error_module_name(3), "String");
    EXPECT_STREQ(kx_error_module_name(4), "File I/O");
    EXPECT_EQ(kx_error_register_module("Input", &kx_messages_input), 5);
    EXPECT_STREQ(kx_error_message(5, 4), "Joystick IDInput::CreateDevice FAILED\n!");
    EXPECT_STREQ(kx_error_message(5, 8), "Joystick IDInputDevice SetProperty Range  FAILED for Y!");
}

// Covers both sides of the limit: 41 characters lose one and record code 1 under "Error", while 40
// are kept whole. No box is expected, so the registry's config must be quiet.
TEST_F(ErrorRegistry, LongNameIsCutTo40AndRecorded)
{
    const std::string name41(41, 'n');
    const int number = kx_error_register_module(name41.c_str(), &kx_messages_player);
    ASSERT_GE(number, 0);
    EXPECT_EQ(std::string(kx_error_module_name(number)), name41.substr(0, 40));
    EXPECT_EQ(kx_error_last_module(), 0);
    EXPECT_EQ(kx_error_last_code(), 1);
    EXPECT_TRUE(boxes.boxes.empty());

    const std::string name40(40, 'm');
    const int next = kx_error_register_module(name40.c_str(), &kx_messages_player);
    EXPECT_EQ(std::string(kx_error_module_name(next)), name40);
}

// Fills the slots left after the fixture's modules, so it does not depend on how many there are.
TEST_F(ErrorRegistry, FullRegistryRefusesAndLaterReportsStayInBounds)
{
    while (kx_error_module_count() < KX_ERROR_MAX_MODULES)
        ASSERT_GE(kx_error_register_module("filler", &kx_messages_player), 0);
    const int refused = kx_error_register_module("one too many", &kx_messages_player);
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(kx_error_last_module(), 0);
    EXPECT_EQ(kx_error_last_code(), 0);

    // A module that kept -1 as its number still reports without reading outside the table.
    kx_module_config loud{1};
    kx_error_set_extra("detail");
    kx_error_raise(refused, 3, &loud);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The unknown module and its message are both empty, which leaves two spaces after "In module"
    // and one space between the line breaks.
    EXPECT_EQ(boxes.boxes[0].text, "In module  \n\n \n\ndetail");
}

// The file table ends at code 16, so 17 and -1 test its two edges and 12 its gap. Module 99 is a
// possible slot number, but nothing is registered there.
TEST_F(ErrorRegistry, MessageLookupStaysInsideEachTable)
{
    const int io = 4;
    struct Case {
        int module, code;
        const char* message;
    } cases[] = {
        {io, 11, "Could not open file in the resource"},
        {io, 12, ""}, // the file table has no code 12
        {io, 13, "Can't find the section in the string file"},
        {io, 16, "Not enough free memory"},
        {io, 17, ""},
        {io, -1, ""},
        {2, 5, "Tried to malloc a zero length buffer"},
        {0, 1, "Warning!  Module name over 40 characters.  Tisk Tisk."},
        {99, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(kx_error_message(c.module, c.code), c.message) << c.module << "/" << c.code;
}

// Needs the report flag of str_config and the global flag to be zero. The detail survives because
// only a shown report empties it.
TEST_F(ErrorRegistry, QuietFailureRecordsWithoutBox)
{
    kx_error_set_extra("DATA\\TEXTS.TXT");
    kx_error_raise(4, 1, &str_config);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(kx_error_last_module(), 4);
    EXPECT_EQ(kx_error_last_code(), 1);
    char extra[64];
    EXPECT_STREQ(kx_error_extra(extra, sizeof extra), "DATA\\TEXTS.TXT");
}

TEST_F(ErrorRegistry, ReportShowsTheThreePartsThenEmptiesTheExtraText)
{
    kx_error_set_extra("DATA\\TEXTS.TXT");
    kx_module_config loud{1};
    kx_error_raise(4, 1, &loud);
    // The raise has already shown the first box and emptied the detail. This second report repeats
    // the same error with nothing after the last line breaks.
    kx_error_report();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "In module File I/O \n\n Could not open file\n\nDATA\\TEXTS.TXT");
    EXPECT_EQ(boxes.boxes[0].title, "Alert");
    EXPECT_EQ(boxes.boxes[0].flags, unsigned(PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes.boxes[1].text, "In module File I/O \n\n Could not open file\n\n");
}

TEST_F(ErrorRegistry, GlobalFlagReportsForEveryModule)
{
    kx_error_set_global_report(1);
    kx_error_raise(3, 1, nullptr);
    // Must be switched off again: the flag is global and kx_error_init does not reset it. The
    // second raise then adds no box.
    kx_error_set_global_report(0);
    kx_error_raise(3, 1, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "In module String \n\n String too big\n\n");
}

// The detail is cut first, from 400 to 255 characters. The report puts 97 characters before it (22
// up to the message, 73 of message and 2 line breaks), so 158 of the detail remain.
TEST_F(ErrorRegistry, ReportAndExtraAreCutTo255)
{
    const std::string long_detail(400, 'x');
    kx_error_set_extra(long_detail.c_str());
    char extra[512];
    EXPECT_EQ(std::string(kx_error_extra(extra, sizeof extra)).size(), 255u);
    kx_error_raise(4, 15, nullptr);
    kx_error_report();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.size(), 255u);
    EXPECT_EQ(boxes.boxes[0].text.rfind("In module File I/O \n\n Size of the key", 0), 0u);
}

// No error is raised here: the alert takes its text directly and needs neither a record nor a
// flag.
TEST_F(ErrorRegistry, AlertShowsWhateverTheFlags)
{
    kx_error_alert("Warning, did not add with kx_malloc()");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Alert");
    EXPECT_EQ(boxes.boxes[0].text, "Warning, did not add with kx_malloc()");
}

} // namespace
