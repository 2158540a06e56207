// Builds the texts file; its sections are separated by empty lines, which the settings writer relies on
// (a key it adds goes last in its section, before the empty line).
#include "texts.h"

#include "names.h"

#include <cctype>

namespace kxdata {
namespace {

// Holds the wording shown to players in three languages and turns it, with fixed start-up keys,
// into the text of one settings file. texts_file() lays out the sections with plain LF ends,
// taking file names from shared constants and helpers, and crlf_lines() converts the finished text
// in one pass. Each LanguageTexts row supplies one splash section and one about section, tied to
// its language by the code in the section name.
struct LanguageTexts {
    const char* code;
    const char* loading; // drawn over the splash picture while the game loads
    const char* about_title;
    const char* memory;
    const char* copyright1;
    const char* copyright2;
    const char* reserved;
    const char* license;
};

// About texts stay short: the dialog's lines are about forty characters wide.
const LanguageTexts kTexts[] = {
    {"eng", "Loading, please wait...", "About %s", "Memory in use: %d bytes", "Copyright (C) 2024 the Kxfalrok team",
     "Code, art and music by the team", "All rights reserved.", "Free to play and to share."},
    {"fre", "Chargement en cours...", "À propos de %s", "Mémoire utilisée : %d octets",
     "Copyright (C) 2024 l'équipe Kxfalrok", "Code, images et musique de l'équipe", "Tous droits réservés.",
     "Libre de jouer et de partager."},
    {"spa", "Cargando, espere por favor...", "Acerca de %s", "Memoria en uso: %d bytes",
     "Copyright (C) 2024 equipo Kxfalrok", "Código, gráficos y música del equipo", "Reservados todos los derechos.",
     "Libre para jugar y compartir."},
};

} // namespace

// A last line without an LF gets its own CR LF, while an empty text stays empty. Input must carry
// bare LF: "a\r\nb" would gain a second CR and come out as "a\r\r\nb\r\n".
std::string crlf_lines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    if (!text.empty() && text.back() != '\n')
        out += "\r\n";
    return out;
}

std::string texts_file()
{
    std::string t;
    t += "; Kxfalrok 3D: start-up keys, the texts of each language, splash screens and About texts.\n";
    t += "; Game_Version 2: the player chooses classic or extended pieces; 0 or 1 fixes the set.\n";
    // Every header string starts with an LF after a finished line, which makes the empty line
    // between sections.
    t += "\n[Application]\n";
    t += std::string("StartSplash=") + kSplashSection + "\n";
    t += std::string("INIFile=") + kSettingsFile + "\n";
    t += "MultiLanguage=1\n";
    t += "Language=1\n";
    t += "Title=Kxfalrok 3D\n";
    t += "Class=KxfalrokMainWindow\n";
    t += std::string("HLPFile=") + kHelpFile + "\n";
    t += std::string("PALFile=") + kPaletteFile + "\n";
    t += "Version=Version 1.0\n";
    t += "Game_Version=2\n";
    t += "\n[Messages]\n";
    // These keys follow kLanguages while the sections below follow kTexts, so a new language needs
    // an entry in both.
    for (const char* code : kLanguages) {
        t += std::string("Messages_") + code + "=" + messages_file(code) + "\n";
        t += std::string("Credits_") + code + "=" + credits_file(code) + "\n";
    }
    for (const LanguageTexts& l : kTexts) {
        t += std::string("\n[") + kSplashSection + "_" + l.code + "]\n";
        t += "Bitmap=" + splash_picture(l.code) + "\n";
        t += std::string("Text=") + l.loading + "\n";
        t += "PosX=20\nPosY=372\nColorR=255\nColorG=226\nColorB=150\n";
    }
    for (const LanguageTexts& l : kTexts) {
        t += std::string("\n[AboutBox_") + l.code + "]\n";
        // The %s and %d go into the file unexpanded, for the reader of the entry to fill.
        t += std::string("Title=") + l.about_title + "\n";
        t += std::string("Memory=") + l.memory + "\n";
        t += std::string("Copyright1=") + l.copyright1 + "\n";
        t += std::string("Copyright2=") + l.copyright2 + "\n";
        t += std::string("Reserved=") + l.reserved + "\n";
        t += std::string("License=") + l.license + "\n";
    }
    return crlf_lines(t);
}

} // namespace kxdata
