// Tests of the menu resource "kxfalrok": its shape, ids, separators, hints and texts in each language.
#include "app_menu_res.h"

#include "app_commands.h"
#include "win_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids the menu's users are written against.
static_assert(APP_CMD_BACK_TO_GAME == 40004 && APP_CMD_EXIT == 40005 && APP_CMD_HELP_TOPICS == 41001 &&
              APP_CMD_ABOUT == 41002);
// The tests below spell ids as plain numbers, so a changed constant stops the build here. The ids
// between these ends, such as 50003 or 51004, are checked by the expected shape string instead.
static_assert(KX_DSP_CMD_LOWRES == 50001 && KX_DSP_CMD_DEFAULT_SIZE == 50005 && KX_SND_CMD_MUSIC == 51001 &&
              KX_SND_CMD_QUALITY8 == 51005 && KX_DSP_MENU_PLACEHOLDER == 59999);

// The menu's shape: ids, "-" for separators and P[...] for submenus.
std::string shape(plat_menu* menu)
{
    std::string out;
    for (int i = 0; i < plat_get_menu_item_count(menu); ++i) {
        // A space goes before every item but the first; each submenu starts its own string, so its
        // brackets hold no stray spaces.
        if (!out.empty())
            out += ' ';
        // Submenus are tested first because their rows have id 0 in the table and would otherwise
        // print as a number. The Game menu comes out as "P[P[59999] 40004 - 40005]".
        if (plat_menu* sub = plat_get_sub_menu(menu, i))
            out += "P[" + shape(sub) + "]";
        else if (plat_get_menu_state(menu, static_cast<unsigned>(i), PLAT_MF_BYPOSITION) & PLAT_MF_SEPARATOR)
            out += "-";
        else
            out += std::to_string(plat_get_menu_item_id(menu, i));
    }
    return out;
}

// Texts of the menu's items that carry a hint after a tab, as id=hint.
void hints(plat_menu* menu, std::vector<std::string>* out)
{
    for (int i = 0; i < plat_get_menu_item_count(menu); ++i) {
        if (plat_menu* sub = plat_get_sub_menu(menu, i)) {
            // The same vector is passed down, so hints are gathered in menu order, with a
            // submenu's items at the place where it opens.
            hints(sub, out);
            continue;
        }
        const std::string text = plat_get_menu_string(menu, static_cast<unsigned>(i), PLAT_MF_BYPOSITION);
        // "E&xit\tAlt+F4" with id 40005 gives "40005=Alt+F4"; an item without a tab adds nothing.
        if (auto tab = text.find('\t'); tab != std::string::npos)
            out->push_back(std::to_string(plat_get_menu_item_id(menu, i)) + "=" + text.substr(tab + 1));
    }
}

// Registering once is enough for all the tests; each one destroys the menus it loads.
struct MenuResource : ::testing::Test {
    static void SetUpTestSuite() { app_register_menu_resources(); }
};

TEST_F(MenuResource, ThreeLanguagesInOrder)
{
    std::vector<unsigned> langs;
    // The upper-case name must find the menu registered as "kxfalrok". The lambda captures
    // nothing, so the vector reaches it through the void pointer.
    ASSERT_TRUE(plat_enum_menu_languages(
        "KXFALROK",
        [](unsigned l, void* c) {
            static_cast<std::vector<unsigned>*>(c)->push_back(l);
            // True asks for the next language; stopping early would leave the list short.
            return true;
        },
        &langs));
    EXPECT_EQ(langs, (std::vector<unsigned>{1033, 1034, 1036}));
    // A language that was not registered must give null, not fall back to one of the three.
    EXPECT_EQ(plat_load_menu(app_menu_resource_name, 1031), nullptr); // no German menu ships
}

TEST_F(MenuResource, SameShapeSeparatorsAndHintsInEveryLanguage)
{
    // Game: Language (placeholder), Back, -, Exit; Display: ..., presets submenu at 7 (placeholder);
    // Sound: ..., quality submenu at 3; Help: topics, -, about.
    const std::string expected = "P[P[59999] 40004 - 40005] P[50001 50002 - 50003 50004 50005 - P[59999]] "
                                 "P[51001 51002 - P[51003 51004 51005]] P[41001 - 41002]";
    // The positions the game hands to the display and sound modules.
    static_assert(APP_MENU_GAME == 0 && APP_MENU_LANGUAGE == 0 && APP_MENU_DISPLAY == 1 && APP_MENU_PRESETS == 7 &&
                  APP_MENU_SOUND == 2 && APP_MENU_QUALITY == 3);
    // One expected string serves all three languages, since a table row shares its level, flags
    // and id and only the text differs.
    for (unsigned lang : {1033u, 1034u, 1036u}) {
        SCOPED_TRACE(lang);
        plat_menu* menu = plat_load_menu(app_menu_resource_name, lang);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(shape(menu), expected);
        std::vector<std::string> h;
        hints(menu, &h);
        // This is menu order, not id order: Help is last on the bar, so 41001 follows 51002.
        EXPECT_EQ(h, (std::vector<std::string>{"40005=Alt+F4", "50003=F4", "51001=F2", "51002=F3", "41001=F1"}));
        plat_destroy_menu(menu);
    }
}

TEST_F(MenuResource, TextsAsTheyShow)
{
    // An empty path means the id is looked up from the bar. With a path and an id, the path leads
    // to the submenu holding the item; this is needed for 59999, which occurs under both Language
    // and Change Resolution. With id 0, the last path entry is the position of the popup whose own
    // text is compared.
    struct text_case {
        unsigned lang;
        unsigned id; // 0: the bar item or submenu named by the path below
        std::vector<int> path;
        const char* text;
    } cases[] = {
        {1033, 40005, {}, "E&xit\tAlt+F4"},
        {1033, 50004, {}, "256 &Colors (Faster)"},
        {1033, 51005, {}, "&High (slower)"},
        {1033, 59999, {0, 0}, "Available Languages"},
        {1033, 0, {1}, "&Display"},
        {1033, 0, {1, 7}, "Change &Resolution"},
        {1034, 0, {0, 0}, "&Lenguage"},
        {1034, 50005, {}, "&Tamaño original"},
        {1034, 51002, {}, "Efectos de &Sonido\tF3"},
        {1034, 41002, {}, "&Sobre el juego"},
        {1034, 59999, {1, 7}, "Modos de video"},
        {1036, 50001, {}, "Plein écran &basse res."},
        {1036, 50002, {}, "Plein écran &haute res."},
        {1036, 50003, {}, "&Plein écran\tF4"},
        {1036, 41001, {}, "&Sommaire de l'aide\tF1"},
        {1036, 0, {1, 7}, "Changer la &Résolution"},
        {1036, 0, {2, 3}, "&Qualité de la musique"},
        {1036, 0, {3}, "&Aide"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + " " + c.text);
        plat_menu* bar = plat_load_menu(app_menu_resource_name, c.lang);
        ASSERT_NE(bar, nullptr);
        plat_menu* menu = bar;
        std::string text;
        if (c.path.empty()) {
            // The search by command has to go into submenus: 51005 sits in Music Quality, two
            // levels below the bar.
            text = plat_get_menu_string(bar, c.id, PLAT_MF_BYCOMMAND);
        } else {
            // Stops one step short of the path's end, leaving menu as the parent of the last
            // entry. For {1} it does not run and menu stays the bar.
            for (size_t k = 0; k + 1 < c.path.size(); ++k)
                menu = plat_get_sub_menu(menu, c.path[k]);
            ASSERT_NE(menu, nullptr);
            // For 59999 with path {1, 7}, menu is Display and holder its submenu at 7, where the
            // id is unique. With id 0 no further step is taken, and the text is read from menu by
            // position.
            plat_menu* holder = c.id ? plat_get_sub_menu(menu, c.path.back()) : menu;
            ASSERT_NE(holder, nullptr);
            text = c.id ? plat_get_menu_string(holder, c.id, PLAT_MF_BYCOMMAND)
                        : plat_get_menu_string(menu, static_cast<unsigned>(c.path.back()), PLAT_MF_BYPOSITION);
        }
        EXPECT_EQ(text, c.text);
        // Only the bar is destroyed; menu and holder merely point into it and must not be used
        // afterwards.
        plat_destroy_menu(bar);
    }
}

} // namespace
