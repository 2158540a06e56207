// The menu resource "kxfalrok": Game, Display, Sound and Help, one table with the text of each language.
#include "app_menu_res.h"

#include "app_commands.h"
#include "win_menu.h"

#include <array>
#include <vector>

namespace {

constexpr unsigned P = PLAT_MF_POPUP;
constexpr unsigned S = PLAT_MF_SEPARATOR;

// The resource languages in the order of the texts below.
constexpr std::array<unsigned, 3> k_languages = {APP_MENU_LANG_ENGLISH, APP_MENU_LANG_SPANISH, APP_MENU_LANG_FRENCH};

// One item: its level (0 the bar, n + 1 inside the submenu of the last level-n popup), kind, id and text per
// language. The placeholders stand where the display module puts its own items.
struct menu_row {
    int level;
    unsigned flags;
    unsigned id;
    std::array<const char*, 3> text; // English, Spanish, French
};

// clang-format off
const menu_row k_menu[] = {
    {0, P, 0, {"&Game", "&Juego", "&Jeu"}},
    {1, P, 0, {"&Language", "&Lenguage", "&Langage"}},
    {2, 0, KX_DSP_MENU_PLACEHOLDER, {"Available Languages", "Lenguages disponibles", "Langages Disponibles"}},
    {1, 0, APP_CMD_BACK_TO_GAME, {"&Back to Game", "&Volver al juego", "&Retour au jeu"}},
    {1, S, 0, {"", "", ""}},
    {1, 0, APP_CMD_EXIT, {"E&xit\tAlt+F4", "&Salir\tAlt+F4", "&Quitter\tAlt+F4"}},
    {0, P, 0, {"&Display", "&Pantalla", "&Affichage"}},
    {1, 0, KX_DSP_CMD_LOWRES, {"&Low-res Fullscreen", "&Baja resolucion pantalla completa", "Plein écran &basse res."}},
    {1, 0, KX_DSP_CMD_HIRES, {"&High-res Fullscreen", "&Alta resolucion pantalla completa", "Plein écran &haute res."}},
    {1, S, 0, {"", "", ""}},
    {1, 0, KX_DSP_CMD_FULLSCREEN, {"&Fullscreen\tF4", "&Pantalla completa\tF4", "&Plein écran\tF4"}},
    {1, 0, KX_DSP_CMD_256COLOURS, {"256 &Colors (Faster)", "256 &Colores (Rapido)", "256 &Couleurs (Plus rapide)"}},
    {1, 0, KX_DSP_CMD_DEFAULT_SIZE, {"Default &Size", "&Tamaño original", "&Taille standard"}},
    {1, S, 0, {"", "", ""}},
    {1, P, 0, {"Change &Resolution", "Cambiar &Resolucion", "Changer la &Résolution"}},
    {2, 0, KX_DSP_MENU_PLACEHOLDER, {"Available Modes", "Modos de video", "Modes Disponibles"}},
    {0, P, 0, {"&Sound", "&Sonido", "&Son"}},
    {1, 0, KX_SND_CMD_MUSIC, {"Digital &Music\tF2", "&Musica\tF2", "&Musique numérique\tF2"}},
    {1, 0, KX_SND_CMD_EFFECTS, {"Sound &Effects\tF3", "Efectos de &Sonido\tF3", "&Effets sonores\tF3"}},
    {1, S, 0, {"", "", ""}},
    {1, P, 0, {"Music &Quality", "&Calidad de Musica", "&Qualité de la musique"}},
    {2, 0, KX_SND_CMD_QUALITY0, {"&Low (faster)", "&Baja (rapida)", "&Basse (Plus rapide)"}},
    {2, 0, KX_SND_CMD_QUALITY4, {"&Medium", "&Media", "&Moyenne"}},
    {2, 0, KX_SND_CMD_QUALITY8, {"&High (slower)", "&Alta (lenta)", "&Haute (Plus lent)"}},
    {0, P, 0, {"&Help", "&Ayuda", "&Aide"}},
    {1, 0, APP_CMD_HELP_TOPICS, {"&Help Topics\tF1", "&Topicos de Ayuda\tF1", "&Sommaire de l'aide\tF1"}},
    {1, S, 0, {"", "", ""}},
    {1, 0, APP_CMD_ABOUT, {"&About", "&Sobre el juego", "&A propos"}},
};
// clang-format on

// The templates the platform layer keeps by pointer: made once from the table, one per language.
const std::vector<plat_menu_template_item>& template_of(size_t language)
{
    static const std::array<std::vector<plat_menu_template_item>, 3> templates = [] {
        std::array<std::vector<plat_menu_template_item>, 3> t;
        for (size_t l = 0; l < t.size(); ++l) {
            for (const menu_row& row : k_menu)
                t[l].push_back({row.level, row.flags, row.id, row.text[l]});
            t[l].push_back({0, 0, 0, nullptr});
        }
        return t;
    }();
    return templates[language];
}

} // namespace

void app_register_menu_resources()
{
    for (size_t l = 0; l < k_languages.size(); ++l)
        plat_register_menu_resource(app_menu_resource_name, k_languages[l], template_of(l).data());
}
