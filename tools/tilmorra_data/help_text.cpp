// The solitaire's help text "tlx.rtf", written in the small rich-text subset the program reads.
#include "help_text.h"

#include <string>

namespace tdata {

namespace {

// Colours: 1 heading red, 2 navy, 3 body black, 4 key green, 5 grey.
const char* const kHeader =
    "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}\n"
    "{\\colortbl ;\\red128\\green0\\blue0;\\red0\\green0\\blue128;\\red0\\green0\\blue0;\\red0\\green96\\blue0;"
    "\\red96\\green96\\blue96;}\n";

// The text goes in unescaped, here and in the helpers below: callers may pass control words, but a
// literal backslash or brace would need its own escape. \fs counts half points, so 40 is 20 pt;
// \sb and \sa count twentieths of a point, so 120 is 6 pt.
std::string title(const std::string& text)
{
    return "\\pard\\qc\\sb120\\sa120\\f1\\fs40\\cf1\\b " + text + "\\b0\\par\n";
}

// Bold is switched off before \par because \pard in the next paragraph resets only paragraph
// settings, not character ones; without \b0 the body text would stay bold.
std::string heading(const std::string& text)
{
    return "\\pard\\ql\\sb240\\sa80\\f0\\fs26\\cf1\\b " + text + "\\b0\\par\n";
}

// Font, size and colour are set again each time, since they would otherwise carry over from the
// paragraph before, such as a red 13 pt heading.
std::string para(const std::string& text) { return "\\pard\\ql\\sa100\\f0\\fs20\\cf3 " + text + "\\par\n"; }

// One line of a two-column list: the key or item in green bold, a tab, then its meaning.
std::string item(const std::string& key, const std::string& text)
{
    // \li360 indents by a quarter inch (1440 units to the inch). No tab stop is set, so the
    // reader's default stops decide where the second column begins.
    return "\\pard\\ql\\li360\\sa40\\f0\\fs20\\cf4\\b " + key + "\\b0\\cf3\\tab " + text + "\\par\n";
}

// A term in bold followed by its explanation on the same line.
std::string term(const std::string& name, const std::string& text)
{
    // Adds the colon itself, so names are passed without one. Of the two spaces after \cf3 the
    // first only ends the control word; the second is the one shown.
    return "\\pard\\ql\\li360\\sa60\\f0\\fs20\\cf2\\b " + name + ":\\b0\\cf3  " + text + "\\par\n";
}

// \'95 is the bullet character in the Windows code page. A hex escape has a fixed length and needs
// no delimiter, so the space after it is shown.
std::string bullet(const std::string& text)
{
    return "\\pard\\ql\\li360\\sa40\\f0\\fs20\\cf3 \\'95 " + text + "\\par\n";
}

} // namespace

// Joins the header, the sections in reading order and the closing brace. Every paragraph starts
// with \pard and sets its own font and colour, so sections can be moved or added without upsetting
// their neighbours.
QByteArray helpText()
{
    // kHeader leaves the outer \rtf1 group open; the brace added at the end closes it. Its colour
    // table gives the \cf numbers their meaning, so a new colour belongs at the end of that table.
    std::string rtf = kHeader;
    rtf += title("Tilmorra Master 1.0");
    // Written out by hand because no helper gives a centred, grey, italic line; the italics are
    // ended before \par for the same reason as bold.
    rtf += "\\pard\\qc\\sa200\\f0\\fs20\\cf5\\i The tile-matching solitaire\\i0\\par\n";

    rtf += heading("The aim of the game");
    // The space after \b0 is swallowed as its delimiter, so the full stop shows right after
    // "fame". Where a space should show after a control word, as in "\b0  tile" below, two are
    // needed.
    rtf += para("The 144 tiles are dealt face up onto a layout of up to five levels. Take them off the board in "
                "matching pairs until none is left. The clock runs from the deal: the faster you clear the board, "
                "the better your rating and your place in the \\b Hall of fame\\b0 .");

    rtf += heading("Free tiles");
    rtf += para("Only a \\b free\\b0  tile may be taken. A tile is free when no tile lies on top of it, not even "
                "partly, and when it could slide out sideways: its left side or its right side must be open. A tile "
                "with neighbours on both sides is blocked until one of them is gone.");

    rtf += heading("Matching tiles");
    rtf += para("Two free tiles match when they show the same face. Most faces are there four times, so each "
                "of them makes two pairs:");
    // The counts in these three bullets must add up to the 144 tiles named above: 27 suit faces
    // and 7 winds and dragons, four of each, make 136, and 8 single flowers and seasons complete
    // it.
    rtf += bullet("\\b Craks\\b0 , \\b Bamboos\\b0  and \\b Dots\\b0 , numbered 1 to 9: four of each tile.");
    rtf +=
        bullet("\\b Winds\\b0  (East, South, West, North) and \\b Dragons\\b0  (red, green and white): four of each.");
    rtf += bullet("\\b Flowers\\b0  and \\b Seasons\\b0 , numbered 1 to 4: one of each only. Any flower matches any "
                  "other flower, and any season any other season.");
    rtf += para("The \\i View Tileset\\i0  page of this window shows every face of the tiles in use.");

    rtf += heading("Playing with the mouse");
    rtf += para("Click a free tile with the left button to pick it; it shows highlighted. Click a second free tile: "
                "when the two match, both leave the board. When they do not, the second tile becomes your new pick. "
                "Clicking a picked tile again drops it. The right button drops the picks and the hint.");
    rtf +=
        para("The status bar tells the tiles left, the moves still possible (\\i Moves left\\i0 ) and the time. When "
             "no move is left it blinks \\b SORRY, NO MORE MOVES !!\\b0 : shuffle, undo or start again.");

    rtf += heading("Time and penalties");
    // The penalties below are plain text, not taken from the game's code, so a change there has to
    // be repeated here. As described, 300 seconds of play with two hints and a shuffle that offers
    // 6 moves counts as 300 + 80 + 60 = 440.
    rtf += para("Your time is the playing time plus the penalty seconds:");
    rtf += bullet("\\b Hint\\b0  shows a possible pair and adds 40 seconds; ask again for the next pair.");
    rtf += bullet("\\b Shuffle\\b0  deals the tiles left onto the same places and adds 10 seconds for every move the "
                  "new board offers.");
    rtf += bullet("\\b Undo\\b0  puts the last pair back and costs nothing; \\b Restart\\b0  goes back to the deal and "
                  "sets the clock to zero.");
    rtf += bullet("\\b Pause\\b0  hides the board and holds your time until you continue; a pause still counts "
                  "towards the limit of 100 minutes.");
    rtf += bullet("A game ends by itself after 100 minutes.");

    rtf += heading("Commands and shortcuts");
    // The key names are plain text as well; they bind nothing and must be kept in step with the
    // program's shortcuts by hand.
    rtf += item("F1", "New Solitaire Game");
    rtf += item("F2", "New 2-Player Game");
    rtf += item("F3", "New Rivers Game");
    rtf += item("Ctrl+Z", "Undo the last pair");
    rtf += item("Ctrl+H", "Hint");
    rtf += item("Ctrl+S", "Shuffle");
    rtf += item("Ctrl+R", "Restart the same deal");
    rtf += item("Ctrl+X", "Stop the game");
    rtf += item("Ctrl+P", "Pause and continue");
    rtf += item("Ctrl+M", "Show Moves Left");
    rtf += item("Ctrl+F", "Show Hall of fame beside the board");
    rtf += item("Ctrl+T", "Show Toolbar");
    rtf += item("Ctrl+A", "About Tilmorra Master");
    rtf += item("Ctrl+C", "Exit");
    rtf += para("The toolbar holds the same commands: the first button deals a new game of the kind you are "
                "playing, then Undo, Hint, Shuffle, Pause, the music player, your name, Help, About, Hall of Fame "
                "and Exit.");

    rtf += heading("Options");
    rtf += para("The \\b Options\\b0  menu keeps its settings from one session to the next:");
    rtf += term("Configuration", "time tracking for the Hall of fame, a new game when the layout changes, music at "
                                 "start-up, the 800x600 screen at start-up, a game dealt at start-up, and Play music.");
    rtf += term("Keyboard type", "Qwerty (US) or Azerty (France), for the keys of the two-player game.");
    rtf += term("Highlight", "how the tile under the mouse is shown: None, Rectangle (a red frame) or Color.");
    rtf += term("Invert selection", "picked tiles show in inverted colours instead of a coloured face.");
    rtf += term("Player Name", "the name written into the Hall of fame (eight letters at most).");
    rtf += term("Cool Mouse", "a stylish mouse pointer over the window.");
    rtf += term("Show Time Left", "shows the clock in the status bar.");

    rtf += heading("Tiles, backgrounds, themes and music");
    // Adjacent literals join with nothing between them, so each piece carries its own space at the
    // break. That matters inside "\i Use Theme\i0" too, which runs over two pieces.
    rtf += para(
        "The \\b Tileset\\b0  menu offers the \\i Classic Tiles\\i0 , the \\i Ivory Tiles\\i0  or a tileset "
        "picture of your own (\\i Load from disk\\i0 ). The \\b Background\\b0  menu offers None, China (classic), "
        "Sky Watcher or a picture of your own; a small picture is repeated over the board. A \\b Theme\\b0  is "
        "one picture holding a tileset, a background and a side panel: \\i New Theme\\i0  loads one, \\i Use "
        "Theme\\i0  turns it on and off.");
    rtf += para("The \\b Music\\b0  menu chooses among four tunes: Ferral, Gokuraku, Vantro and Gisors. Each plays "
                "over and over while \\i Play music\\i0  is checked.");

    rtf += heading("The two-player game");
    rtf += para("Two players share the keyboard and race for pairs over the same board; each has a hand that "
                "moves over the tiles. A pair is worth 100 points; when the board is cleared the higher score "
                "wins. The mouse, Hint and Undo do not work in this game.");
    rtf += term("Player 1",
                "A left, D right, W or E up, X or Z down, S picks (on Azerty: Q left, Z or E up, X or W down).");
    rtf += term("Player 2", "keypad 4 left, 6 right, 8 up, 2 down, 5 picks.");

    rtf += heading("The Rivers game");
    // The two figures belong together: three straight lines meet at two corners, so a change to
    // one needs the other changed as well.
    rtf += para("84 tiles lie side by side on a single level, and every tile may be picked. Two matching tiles "
                "leave only when a path joins them over empty places, with at most three straight lines (two "
                "turns). The path may run round the outside of the tiles. Rivers games have no hint and do not "
                "enter the Hall of fame.");

    rtf += heading("Layouts and the layout editor");
    rtf +=
        para("The \\b Layout\\b0  menu holds four layouts: Arena (Very easy), Traditional (Normal), Deep Well (Hard) "
             "and Beatle (Nightmare !). A new layout is used from the next deal on, unless the option to start a "
             "new game when the layout changes is checked. \\i External layout\\i0  reads a layout file (.lay).");
    rtf += para("\\i Edit layout\\i0  opens the editor, which shows the current layout. The buttons 1 to 5 choose "
                "the levels shown; the left button puts a tile on the highest level shown, the right button "
                "takes one away. A tile cannot be put right beside another one of the same level, but it may "
                "stand across two tiles below it. When all 144 tiles are placed, give the layout a name and leave "
                "through the editor's Exit menu with Save, Save as... or Don't save.");

    rtf += heading("The Hall of fame");
    // \'bb is the right-pointing double angle mark, used as a menu separator. Writing it as an
    // escape keeps the string plain ASCII, so the source file's encoding does not matter.
    rtf += para("Each of the built-in layouts keeps its ten best times, with the player's name and the penalty "
                "seconds included in the time. A finished game enters when time tracking is on and its time beats "
                "the tenth place. \\i Show Hall of fame\\i0  puts the list beside the board (on screens at least 800 "
                "pixels wide); Help \\'bb Hall of fame lets you browse the lists of all layouts.");
    rtf += "\\pard\\qc\\sb240\\f0\\fs18\\cf5\\i Good luck, and may the last pair be yours!\\i0\\par\n";
    // Must stay the last thing added: it ends the group opened by the header, and text after it
    // would lie outside the document.
    rtf += "}\n";
    // Copies the bytes as they are, without any conversion of the text.
    return QByteArray::fromStdString(rtf);
}

} // namespace tdata
