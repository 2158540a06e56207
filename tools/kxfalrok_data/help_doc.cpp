// The help page: aim of the game, controls, pieces and special pieces, levels and scoring, display keys.
#include "help_doc.h"

#include "texts.h"

namespace kxdata {

// Returns the whole page from one constant literal, so repeated calls give the same bytes, which
// the tests count on when they make each file again and compare. The style sheet sits inside the
// page and no picture or script is referred to, so the document needs no companion file beside it.
// The tests also search the result, with case, for "<html", the keys F4, F9 and Space and the
// names of the five special pieces; rewording one of those means changing the test as well.
std::string help_document()
{
    // In this raw literal quotes and backslashes stand for themselves, and a closing parenthesis
    // directly followed by a double quote ends it, so that pair must not occur in the text. The
    // doctype follows the opening parenthesis at once, which keeps a blank line from coming before
    // it. Arrows are written as entities such as &larr;, so the source stays plain ASCII. The
    // tests limit a line to 252 bytes before its CR LF, so long paragraphs have to be broken here.
    static const char* const page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Kxfalrok 3D - Help</title>
<style>
body { background: #05061a; color: #dde4ff; font-family: sans-serif; max-width: 46em; margin: 2em auto; line-height: 1.45; }
h1 { color: #f4c84a; letter-spacing: 0.1em; }
h2 { color: #f4c84a; border-bottom: 1px solid #3a2f6a; margin-top: 1.6em; }
table { border-collapse: collapse; }
td, th { padding: 0.2em 0.9em 0.2em 0; vertical-align: top; text-align: left; }
kbd { background: #1e2148; border: 1px solid #4c4f88; border-radius: 3px; padding: 0 0.35em; font-family: monospace; }
</style>
</head>
<body>
<h1>Kxfalrok 3D</h1>
<p>Pieces of coloured blocks fall onto a board floating among the stars. Steer and turn each piece as
it falls so that the blocks fill whole rows across the board: a full row flashes and disappears, and
everything above it comes down one row. The game ends when a new piece has no room to fall.</p>

<h2>Playing</h2>
<table>
<tr><td><kbd>&larr;</kbd> <kbd>&rarr;</kbd></td><td>move the falling piece left or right</td></tr>
<tr><td><kbd>Space</kbd></td><td>turn the piece (clockwise, or the other way if you change it in the preferences)</td></tr>
<tr><td><kbd>&darr;</kbd></td><td>drop the piece faster</td></tr>
<tr><td><kbd>P</kbd></td><td>pause the game; press it again to go on</td></tr>
<tr><td><kbd>Esc</kbd></td><td>open the menu (new game, preferences, sound and display, high scores, help, quit)</td></tr>
<tr><td><kbd>&uarr;</kbd> <kbd>&darr;</kbd>, <kbd>Enter</kbd></td><td>in the menu: choose an item and select it
(<kbd>Space</kbd> selects too); <kbd>&larr;</kbd> <kbd>&rarr;</kbd> change the volumes</td></tr>
<tr><td><kbd>F7</kbd> <kbd>F8</kbd></td><td>tilt the view of the board (less or more perspective)</td></tr>
<tr><td><kbd>F1</kbd></td><td>this help</td></tr>
</table>
<p>A joystick or the mouse works as well: the stick or the mouse's movement steers, the first button turns
the piece and the second button selects in the menu.</p>

<h2>Screen</h2>
<table>
<tr><td><kbd>F4</kbd> or <kbd>Alt</kbd>+<kbd>Enter</kbd></td><td>switch between a window and full screen</td></tr>
<tr><td><kbd>1</kbd> <kbd>2</kbd></td><td>in full screen: make the picture narrower or wider</td></tr>
<tr><td><kbd>3</kbd> <kbd>4</kbd></td><td>in full screen: make the picture lower or higher</td></tr>
<tr><td><kbd>F9</kbd></td><td>take a snapshot of the screen (saved as Snap0000.pcx, Snap0001.pcx, ... in the game's folder)</td></tr>
<tr><td><kbd>Ctrl</kbd>+<kbd>Shift</kbd>+<kbd>A</kbd></td><td>smooth the edges of the pieces on or off</td></tr>
</table>
<p>The Display menu chooses the screen resolution (320 x 200 for the classic look, 640 x 480 and
more for a sharper picture), the Sound menu switches music and sound effects and sets the music
quality, and the Game menu chooses the language: English, French or Spanish.</p>

<h2>Pieces</h2>
<p>The <b>classic set</b> has the seven shapes of four blocks each: the bar, the square, the T, the two
S shapes and the two L shapes. Each new game lets you choose it or the <b>extended set</b> of
seventeen pieces, which adds a U, a cross, two long zigzags of five blocks, a single block and five
special pieces of one block each:</p>
<table>
<tr><th>Bomb</th><td>explodes where it lands and destroys its own cell and the cells to its left and right.
The blocks above the holes stay where they are.</td></tr>
<tr><th>Weight</th><td>sinks through the pile: it pushes the blocks under it down into any hole below,
one hole at a time, until it rests on solid ground.</td></tr>
<tr><th>Anchor</th><td>smashes the block it lands on, and itself with it. On the bottom of the board it
stays as an ordinary block.</td></tr>
<tr><th>Column filler</th><td>fills the first two holes below it in its column, even under overhangs.</td></tr>
<tr><th>Row filler</th><td>fills up to two empty cells of the row it lands in.</td></tr>
</table>
<p>The panel beside the board shows the next piece, so you can plan ahead.</p>

<h2>Levels</h2>
<p>Every level asks you to clear a number of rows; the counter on the panel shows how many are left.
When it reaches zero the empty rows of the board fill up from the top, each one worth a bonus, and the
next level begins. Later levels start with blocks already on the board, make the pieces fall faster, drop
single blocks into the board and push new rows up from the bottom, each with one gap to fill.</p>

<h2>Scoring</h2>
<ul>
<li>Every piece you land earns points: the sooner it lands after it appears, the more it earns, so
dropping a piece quickly pays.</li>
<li>Rows cleared at once earn more together than one by one: one row 50 points, two rows 150, three
rows 400 and four rows 1000. The extended set doubles these.</li>
<li>At the end of a level every row filled from the top earns 100 points.</li>
</ul>
<p>The ten best scores are kept in the high-score table; a new entry asks for your name
(<kbd>&uarr;</kbd> <kbd>&darr;</kbd> choose a letter, <kbd>&larr;</kbd> <kbd>&rarr;</kbd> move,
<kbd>Enter</kbd> or <kbd>Space</kbd> goes on to the next letter and, after the last, keeps the name).</p>

<h2>Demonstrations</h2>
<p>Left alone, the game plays recorded demonstrations and shows the high scores in turn. Press any key to
return to the menu.</p>

<h2>Preferences</h2>
<p>The preferences page of the menu switches the moving stars and planets, the floor under the board,
the shaking of the board when rows disappear, the animated blocks and the direction in which the pieces
turn. They are kept in KXFALROK.INI in the game's folder.</p>
</body>
</html>
)";
    // The literal's line breaks are bare line feeds, and this call gives them the carriage return
    // that the tests demand before each one. The line <html lang="en"> has 16 characters and takes
    // 18 bytes in the file. The literal's last line break, just before its closing parenthesis,
    // matters too: the tests expect the file to end in CR LF, so the closing mark should stay on a
    // line of its own.
    return crlf_lines(page);
}

} // namespace kxdata
