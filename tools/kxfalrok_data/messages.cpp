// The game's messages and credits in English, French and Spanish.
#include "messages.h"

#include "texts.h"

#include <array>
#include <stdexcept>

namespace kxdata {
namespace {

// Holds the game's texts as fixed tables and turns them into the contents of the messages and
// credits files. A language code selects a table, each text becomes one line with a leading '#',
// and crlf_lines finishes the result. A message has no identifier but its position, so the three
// message tables must keep the same order, while the credits are lists ended by a null pointer.
// kMessages ties the tables to the writing loop and has to change together with all three.
constexpr int kMessages = 59;
using Messages = std::array<const char*, kMessages>;

// By message number; 5 is not shown by the game. 24 and 26 carry the volume bar of ten '-'.
const Messages kEnglish = {
    "START A GAME",
    "END THIS GAME",
    "PREFERENCES",
    "HIGH SCORES",
    "HELP",
    "KXFALROK 3D",
    "QUIT",
    "DO YOU REALLY",
    "WANT TO QUIT",
    "THE GAME?",
    "YES, QUIT",
    "NO, GO BACK",
    "DO YOU REALLY",
    "WANT TO END",
    "THIS GAME?",
    "YES, END IT",
    "NO, PLAY ON",
    "HIGH SCORES",
    "PAUSED",
    "DEMONSTRATION",
    "PRESS ANY KEY",
    "GAME OVER",
    "LEVEL",
    "SOUND AND DISPLAY",
    "MUSIC ----------",
    "MUSIC OFF",
    "SOUND ----------",
    "SOUND OFF",
    "FULL SCREEN: OFF",
    "FULL SCREEN: ON",
    "HIGH RES FULL SCREEN",
    "LOW RES FULL SCREEN",
    "BACK",
    "END",
    "ANIMATED PIECES: ON",
    "ANIMATED PIECES: OFF",
    "BOARD FLOOR: ON",
    "BOARD FLOOR: OFF",
    "BOARD SHAKE: ON",
    "BOARD SHAKE: OFF",
    "STARS: ON",
    "STARS: OFF",
    "PLANETS: ON",
    "PLANETS: OFF",
    "ROTATE: CLOCKWISE",
    "ROTATE: ANTICLOCKWISE",
    "CLASSIC GAME",
    "EXTENDED GAME",
    "POINTS",
    "SINGLE",
    "DOUBLE",
    "TRIPLE",
    "FALROK!",
    "LOADING...",
    "WORLD",
    "NO SOUND DEVICE",
    "SOUND SWITCHED OFF",
    "NO MUSIC DEVICE",
    "MUSIC SWITCHED OFF",
};

// Slot n must say the same as slot n of kEnglish; a text inserted in the middle would shift the
// number of each one after it. The questions are split over three slots, 7 to 9 and 12 to 14, and
// may break at other words than in English as long as they still fill three. The on and off pairs
// keep their order too: full screen has off at 28 and on at 29, while the pairs from 34 to 43 have
// on first.
const Messages kFrench = {
    "COMMENCER UNE PARTIE",
    "TERMINER LA PARTIE",
    "PREFERENCES",
    "MEILLEURS SCORES",
    "AIDE",
    "KXFALROK 3D",
    "QUITTER",
    "VOULEZ-VOUS",
    "VRAIMENT QUITTER",
    "LE JEU ?",
    "OUI, QUITTER",
    "NON, REVENIR",
    "VOULEZ-VOUS",
    "VRAIMENT TERMINER",
    "CETTE PARTIE ?",
    "OUI, TERMINER",
    "NON, CONTINUER",
    "MEILLEURS SCORES",
    "PAUSE",
    "DEMONSTRATION",
    "APPUYEZ SUR UNE TOUCHE",
    "PARTIE TERMINEE",
    "NIVEAU",
    "SON ET AFFICHAGE",
    "MUSIQUE ----------",
    "MUSIQUE COUPEE",
    "EFFETS ----------",
    "EFFETS COUPES",
    "PLEIN ECRAN : NON",
    "PLEIN ECRAN : OUI",
    "PLEIN ECRAN HAUTE RES.",
    "PLEIN ECRAN BASSE RES.",
    "RETOUR",
    "FIN",
    "PIECES ANIMEES : OUI",
    "PIECES ANIMEES : NON",
    "SOL DU PLATEAU : OUI",
    "SOL DU PLATEAU : NON",
    "SECOUSSES : OUI",
    "SECOUSSES : NON",
    "ETOILES : OUI",
    "ETOILES : NON",
    "PLANETES : OUI",
    "PLANETES : NON",
    "ROTATION : HORAIRE",
    "ROTATION : ANTIHORAIRE",
    "PARTIE CLASSIQUE",
    "PARTIE ETENDUE",
    "POINTS",
    "SIMPLE",
    "DOUBLE",
    "TRIPLE",
    "FALROK !",
    "CHARGEMENT...",
    "MONDE",
    "PAS DE SON",
    "EFFETS DESACTIVES",
    "PAS DE MUSIQUE",
    "MUSIQUE DESACTIVEE",
};

// Same slots as the other two tables. The ten '-' of 24 and 26 have to survive a translation, and
// the texts keep to plain capitals: "MUSICA" and "SI" stand without their accents.
const Messages kSpanish = {
    "EMPEZAR UNA PARTIDA",
    "TERMINAR LA PARTIDA",
    "PREFERENCIAS",
    "MEJORES PUNTUACIONES",
    "AYUDA",
    "KXFALROK 3D",
    "SALIR",
    "DE VERDAD",
    "QUIERES SALIR",
    "DEL JUEGO?",
    "SI, SALIR",
    "NO, VOLVER",
    "DE VERDAD",
    "QUIERES TERMINAR",
    "ESTA PARTIDA?",
    "SI, TERMINAR",
    "NO, SEGUIR",
    "MEJORES PUNTUACIONES",
    "PAUSA",
    "DEMOSTRACION",
    "PULSA UNA TECLA",
    "FIN DE LA PARTIDA",
    "NIVEL",
    "SONIDO Y PANTALLA",
    "MUSICA ----------",
    "MUSICA APAGADA",
    "EFECTOS ----------",
    "EFECTOS APAGADOS",
    "PANTALLA COMPLETA: NO",
    "PANTALLA COMPLETA: SI",
    "COMPLETA ALTA RES.",
    "COMPLETA BAJA RES.",
    "VOLVER",
    "FIN",
    "PIEZAS ANIMADAS: SI",
    "PIEZAS ANIMADAS: NO",
    "SUELO DEL TABLERO: SI",
    "SUELO DEL TABLERO: NO",
    "TEMBLOR: SI",
    "TEMBLOR: NO",
    "ESTRELLAS: SI",
    "ESTRELLAS: NO",
    "PLANETAS: SI",
    "PLANETAS: NO",
    "GIRO: HORARIO",
    "GIRO: ANTIHORARIO",
    "PARTIDA CLASICA",
    "PARTIDA EXTENDIDA",
    "PUNTOS",
    "SENCILLA",
    "DOBLE",
    "TRIPLE",
    "FALROK!",
    "CARGANDO...",
    "MUNDO",
    "SIN SONIDO",
    "EFECTOS DESACTIVADOS",
    "SIN MUSICA",
    "MUSICA DESACTIVADA",
};

// The credits name the game and its team only.
const char* const kCreditsEnglish[] = {"KXFALROK 3D",
                                       "",
                                       "A FALLING BLOCK GAME",
                                       "IN THREE DIMENSIONS",
                                       "",
                                       "PROGRAMMING",
                                       "THE KXFALROK TEAM",
                                       "",
                                       "BOARDS AND PICTURES",
                                       "THE KXFALROK TEAM",
                                       "",
                                       "MUSIC AND SOUNDS",
                                       "THE KXFALROK TEAM",
                                       "",
                                       "LEVELS",
                                       "THE KXFALROK TEAM",
                                       "",
                                       "THANK YOU FOR PLAYING!",
                                       nullptr};
// The null pointer at the end is what stops the loop in credits_text, so it must stay last. Unlike
// the messages, a credits list has no fixed length, and a translation may use more or fewer lines
// than the English one.
const char* const kCreditsFrench[] = {"KXFALROK 3D",
                                      "",
                                      "UN JEU DE BLOCS",
                                      "EN TROIS DIMENSIONS",
                                      "",
                                      "PROGRAMMATION",
                                      "L'EQUIPE KXFALROK",
                                      "",
                                      "PLATEAUX ET IMAGES",
                                      "L'EQUIPE KXFALROK",
                                      "",
                                      "MUSIQUE ET SONS",
                                      "L'EQUIPE KXFALROK",
                                      "",
                                      "NIVEAUX",
                                      "L'EQUIPE KXFALROK",
                                      "",
                                      "MERCI D'AVOIR JOUE !",
                                      nullptr};
// New lines go before the closing nullptr here as well; a text placed after it would never be
// written.
const char* const kCreditsSpanish[] = {"KXFALROK 3D",
                                       "",
                                       "UN JUEGO DE BLOQUES",
                                       "EN TRES DIMENSIONES",
                                       "",
                                       "PROGRAMACION",
                                       "EL EQUIPO KXFALROK",
                                       "",
                                       "TABLEROS E IMAGENES",
                                       "EL EQUIPO KXFALROK",
                                       "",
                                       "MUSICA Y SONIDOS",
                                       "EL EQUIPO KXFALROK",
                                       "",
                                       "NIVELES",
                                       "EL EQUIPO KXFALROK",
                                       "",
                                       "GRACIAS POR JUGAR!",
                                       nullptr};

// Returns a reference to the constant table itself, which lives as long as the program, so nothing
// is copied. The comparison is exact: "fre" finds the French table, while "FRE" or "fr" ends in
// the exception.
const Messages& messages_of(const std::string& language)
{
    if (language == "eng")
        return kEnglish;
    if (language == "fre")
        return kFrench;
    if (language == "spa")
        return kSpanish;
    // An unknown code is an error rather than a fall back to English, so a language added
    // elsewhere without its texts here shows up as soon as its file is generated.
    throw std::runtime_error("no messages for language " + language);
}

// Takes the same codes as messages_of, so a new language needs a branch in both. The result points
// at the first line of a list whose length is known only from its closing null pointer.
const char* const* credits_of(const std::string& language)
{
    if (language == "eng")
        return kCreditsEnglish;
    if (language == "fre")
        return kCreditsFrench;
    if (language == "spa")
        return kCreditsSpanish;
    throw std::runtime_error("no credits for language " + language);
}

} // namespace

// The table is looked up before any text is built, so an unknown code throws without a partial
// result.
std::string messages_text(const std::string& language)
{
    const Messages& texts = messages_of(language);
    // The heading starts with ';' where the messages start with '#'. The count begins after it, so
    // message 0 is the second line of the result.
    std::string t = "; Kxfalrok 3D messages (" + language + "): one '#' line per message, from number 0.\n";
    // Every slot needs a text. A table with too many initialisers does not compile, but one with
    // too few does, and its last slots are then null pointers, which must not be added to a
    // std::string.
    for (int n = 0; n < kMessages; ++n)
        t += std::string("#") + texts[static_cast<std::size_t>(n)] + "\n";
    return crlf_lines(t);
}

// Works like messages_text, but walks the list by pointer instead of counting to a fixed number.
std::string credits_text(const std::string& language)
{
    std::string t = "; Kxfalrok 3D credits (" + language + "): one '#' line per line of the scroll.\n";
    // The test is on the pointer, not on the characters behind it, so only the nullptr entry ends
    // the scroll.
    for (const char* const* line = credits_of(language); *line; ++line)
        t += std::string("#") + *line + "\n";
    // Converted once at the end, which is why the lines above are built with a bare '\n'.
    return crlf_lines(t);
}

} // namespace kxdata
