// The menu resource "kxfalrok": Game, Display, Sound and Help in English, Spanish and French.
#include "kx_dsp_menu_res.h"

#include "win_menu.h"

namespace {

// The first number of a row is its depth: 0 stands on the bar, 1 in the popup above it, 2 in a
// nested popup. A popup therefore owns the deeper rows that follow it, and moving a row can change
// its parent. A row with a null text ends each table.
constexpr unsigned P = PLAT_MF_POPUP;
constexpr unsigned S = PLAT_MF_SEPARATOR;
// Has to equal KX_DSP_MENU_PLACEHOLDER in kx_dsp_menu.h, since the display module finds the spot
// by this id. It stands twice in each table, under the languages and under the resolutions, and
// its text is gone once the real items are in.
constexpr unsigned k_placeholder = 59999; // the display module puts its own items here

// Every language has the same shape: only the texts differ.
const plat_menu_template_item k_english[] = {
    {0, P, 0, "&Game"},
    {1, P, 0, "&Language"},
    {2, 0, k_placeholder, "Available Languages"},
    {1, 0, 40004, "&Back to Game"},
    {1, S, 0, ""},
    {1, 0, 40005, "E&xit\tAlt+F4"},
    {0, P, 0, "&Display"},
    {1, 0, 50001, "&Low-res Fullscreen"},
    {1, 0, 50002, "&High-res Fullscreen"},
    {1, S, 0, ""},
    {1, 0, 50003, "&Fullscreen\tF4"},
    {1, 0, 50004, "256 &Colors (Faster)"},
    {1, 0, 50005, "Default &Size"},
    {1, S, 0, ""},
    {1, P, 0, "Change &Resolution"},
    {2, 0, k_placeholder, "Available Modes"},
    {0, P, 0, "&Sound"},
    {1, 0, 51001, "Digital &Music\tF2"},
    {1, 0, 51002, "Sound &Effects\tF3"},
    {1, S, 0, ""},
    {1, P, 0, "Music &Quality"},
    {2, 0, 51003, "&Low (faster)"},
    {2, 0, 51004, "&Medium"},
    {2, 0, 51005, "&High (slower)"},
    {0, P, 0, "&Help"},
    {1, 0, 41001, "&Help Topics\tF1"},
    {1, S, 0, ""},
    {1, 0, 41002, "&About"},
    {0, 0, 0, nullptr},
};

// Ids, depths and row order must match the English table. Marks are carried over a language change
// by id, and for bar entries by position, so Sound has to stay third here too.
const plat_menu_template_item k_spanish[] = {
    {0, P, 0, "&Juego"},
    {1, P, 0, "&Lenguage"},
    {2, 0, k_placeholder, "Lenguages disponibles"},
    {1, 0, 40004, "&Volver al juego"},
    {1, S, 0, ""},
    {1, 0, 40005, "&Salir\tAlt+F4"},
    {0, P, 0, "&Pantalla"},
    {1, 0, 50001, "&Baja resolucion pantalla completa"},
    {1, 0, 50002, "&Alta resolucion pantalla completa"},
    {1, S, 0, ""},
    {1, 0, 50003, "&Pantalla completa\tF4"},
    {1, 0, 50004, "256 &Colores (Rapido)"},
    {1, 0, 50005, "&Tamaño original"},
    {1, S, 0, ""},
    {1, P, 0, "Cambiar &Resolucion"},
    {2, 0, k_placeholder, "Modos de video"},
    {0, P, 0, "&Sonido"},
    {1, 0, 51001, "&Musica\tF2"},
    {1, 0, 51002, "Efectos de &Sonido\tF3"},
    {1, S, 0, ""},
    {1, P, 0, "&Calidad de Musica"},
    {2, 0, 51003, "&Baja (rapida)"},
    {2, 0, 51004, "&Media"},
    {2, 0, 51005, "&Alta (lenta)"},
    {0, P, 0, "&Ayuda"},
    {1, 0, 41001, "&Topicos de Ayuda\tF1"},
    {1, S, 0, ""},
    {1, 0, 41002, "&Sobre el juego"},
    {0, 0, 0, nullptr},
};

// The tests compare accented texts as UTF-8 bytes, é being c3 a9, so this file has to stay saved
// in that encoding. In each text & marks the access key and the part after \t merely shows a
// shortcut; the key itself is handled in the window procedure.
const plat_menu_template_item k_french[] = {
    {0, P, 0, "&Jeu"},
    {1, P, 0, "&Langage"},
    {2, 0, k_placeholder, "Langages Disponibles"},
    {1, 0, 40004, "&Retour au jeu"},
    {1, S, 0, ""},
    {1, 0, 40005, "&Quitter\tAlt+F4"},
    {0, P, 0, "&Affichage"},
    {1, 0, 50001, "Plein écran &basse res."},
    {1, 0, 50002, "Plein écran &haute res."},
    {1, S, 0, ""},
    {1, 0, 50003, "&Plein écran\tF4"},
    {1, 0, 50004, "256 &Couleurs (Plus rapide)"},
    {1, 0, 50005, "&Taille standard"},
    {1, S, 0, ""},
    {1, P, 0, "Changer la &Résolution"},
    {2, 0, k_placeholder, "Modes Disponibles"},
    {0, P, 0, "&Son"},
    {1, 0, 51001, "&Musique numérique\tF2"},
    {1, 0, 51002, "&Effets sonores\tF3"},
    {1, S, 0, ""},
    {1, P, 0, "&Qualité de la musique"},
    {2, 0, 51003, "&Basse (Plus rapide)"},
    {2, 0, 51004, "&Moyenne"},
    {2, 0, 51005, "&Haute (Plus lent)"},
    {0, P, 0, "&Aide"},
    {1, 0, 41001, "&Sommaire de l'aide\tF1"},
    {1, S, 0, ""},
    {1, 0, 41002, "&A propos"},
    {0, 0, 0, nullptr},
};

} // namespace

// Has to run before the first menu is loaded, because a language is found by what is registered
// here.
void kx_dsp_register_menu_resources()
{
    // All three share one resource name and differ by language alone. German and Italian have ids
    // in the display module but no table, so asking for them ends in "Menu not found in the
    // resource".
    plat_register_menu_resource(kx_dsp_menu_resource_name, KX_MENU_LANG_ENGLISH, k_english);
    plat_register_menu_resource(kx_dsp_menu_resource_name, KX_MENU_LANG_SPANISH, k_spanish);
    plat_register_menu_resource(kx_dsp_menu_resource_name, KX_MENU_LANG_FRENCH, k_french);
}
