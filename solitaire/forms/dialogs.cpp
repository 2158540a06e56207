// The solitaire's small forms: splash, player name, help with its three pages, and about.
#include "dialogs.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "canvas.h"
#include "gradient_caption.h"
#include "tilmorra_pictures.h"
#include "url_label.h"

namespace tilmorra {

namespace {

// Each constructor here builds its whole dialog from child widgets and leaves showing it to the
// caller. The buttons close their dialog through accept, while the name edit reports through a
// callback as the text changes. The tileset picture is made apart from the help dialog:
// TilesetPageLabels places the texts from a table of groups, DrawTilesetPage copies the tile faces
// by the same table and paints those texts, and TAide receives the finished image. Qt parents own
// the widgets, so none is deleted by hand.
QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A page's own default "OK" button, bottom right.
QPushButton* addOkRow(QVBoxLayout* column, QDialog* dialog)
{
    // The row starts without a parent; addLayout below hands it to the column. The stretch goes in
    // first, so it takes the spare width and pushes the button to the right.
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    // The dialog is a parameter of its own because the column may belong to a tab page, which has
    // no accept to call.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(ok);
    column->addLayout(row);
    return ok;
}

} // namespace

// --- splash ---

TSplash::TSplash(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QString::fromLatin1(kSplashCaption));
    // The picture label repeats this size and does not scale its pixmap, so the numbers must
    // change together.
    setFixedSize(480, 459);
    auto* picture = new QLabel(this);
    picture->setGeometry(0, 0, 480, 459);
    picture->setPixmap(QPixmap(QString::fromLatin1(tilmorra_pictures::kSplash)));
    // Created after the picture, so it stacks above it and covers its top strip. The frameless
    // window has no title bar from the system, and this caption takes its place.
    auto* caption = new plat::GradientCaption(this);
    caption->setCaption(QString::fromLatin1(kSplashCaption));
    caption->setGeometry(0, 0, 480, caption->sizeHint().height());
}

// --- player name ---

TConfigu::TConfigu(const QString& name, std::function<void(const QString&)> onChange, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      onChange_(std::move(onChange))
{
    setWindowTitle(QStringLiteral("Enter your name"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Your name")), 0, 0);
    PlayerName = new QLineEdit(name);
    // Counts characters and also cuts a longer name passed to the constructor: "Alexandra" would
    // open as "Alexandr".
    PlayerName->setMaxLength(8);
    PlayerName->setFont(pixelFont(QStringLiteral("Courier New"), 16));
    grid->addWidget(PlayerName, 0, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 1, 1, Qt::AlignRight);
    // Connected after the starting name is set, so opening the dialog does not call onChange;
    // later changes do, including one that empties the edit.
    connect(PlayerName, &QLineEdit::textChanged, this, &TConfigu::PlayerNameChange);
    // The fixed size is a minimum that grows with the font and style: a hint of 150 x 80 gives 172
    // x 80, so nothing is cut off.
    setFixedSize(std::max(172, sizeHint().width()), std::max(73, sizeHint().height()));
}

// Calling an empty std::function throws, so a dialog made without a callback has to skip the call.
void TConfigu::PlayerNameChange(const QString& text)
{
    if (onChange_)
        onChange_(text);
}

// --- help ---

namespace {

// first and last are face numbers, both inclusive, and index facePos directly. faceX and faceY
// place the group's first face; the others follow to its right.
struct TilesetGroup {
    const char* label;
    int labelX, labelY, first, last, faceX, faceY;
};

// The ranges cover faces 1 to 42 once each, which is why facePos has 43 entries and entry 0 is not
// drawn. Rows are 80 pixels apart, and the longest ends at 8 * 45 + 40 = 400, inside the page.
// Winds and Dragons start further right so that they end at 400 too, beside the short Flowers and
// Seasons rows.
constexpr TilesetGroup kTilesetGroups[] = {
    {"Craks (4 times each)", 0, 4, 1, 9, 0, 24},
    {"Bamboos (4 times each)", 0, 82, 10, 18, 0, 104},
    {"Dots (4 times each)", 0, 162, 19, 27, 0, 184},
    {"Flowers (once each)", 0, 242, 28, 31, 0, 264},
    {"Seasons (once each)", 0, 322, 32, 35, 0, 344},
    {"Winds (4 times each)", 295, 242, 39, 42, 225, 264},
    {"Dragons (4 times each)", 287, 322, 36, 38, 270, 344},
};

// TAide fixes its picture label at 410 x 409 with its own numbers, so a new page size must be
// entered there as well.
constexpr int kTilesetPageWidth = 410;

// Shared by measuring and painting. With two different fonts, the widths worked out in
// TilesetPageLabels would no longer fit the text drawn.
QFont TilesetLabelFont() { return pixelFont(QStringLiteral("Arial"), 13); }

} // namespace

std::vector<TilesetPageLabel> TilesetPageLabels()
{
    const QFontMetrics metrics(TilesetLabelFont());
    std::vector<TilesetPageLabel> labels;
    for (const TilesetGroup& g : kTilesetGroups) {
        const QString text = QString::fromLatin1(g.label);
        // A label of the right-hand column moves left as far as it must to show whole.
        const int width = metrics.horizontalAdvance(text) + 1;
        // Example: if the Winds text measures 129, width is 130 and x becomes min(295, 410 - 130)
        // = 280. A text wider than the page starts at 0 and loses its end instead of its
        // beginning.
        const int x = std::max(0, std::min(g.labelX, kTilesetPageWidth - width));
        // The rectangle runs on to the page's right edge, so one from the left column can overlap
        // its right-hand neighbour; the text is left-aligned and takes just its own width.
        labels.push_back({text, QRect(x, g.labelY, kTilesetPageWidth - x, 18)});
    }
    return labels;
}

QImage DrawTilesetPage(const QImage& pai, const std::array<QPoint, 43>& facePos)
{
    QImage page(kTilesetPageWidth, 409, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill must come before the faces, which leave
    // gaps between them.
    page.fill(QColor(0, 128, 128));
    for (const TilesetGroup& g : kTilesetGroups)
        for (int face = g.first; face <= g.last; ++face) {
            // Faces are 40 wide at a step of 45, leaving 5 pixels between them. Face 40, the
            // second of Winds, lands at x = 225 + 45 * 1 = 270, y = 264.
            const QPoint slot = facePos[face];
            // The face area of the composed tile: 6 pixels right of its slot's left edge.
            plat::copyRect(page, QRect(g.faceX + 45 * (face - g.first), g.faceY, 40, 50), pai,
                           QRect(slot.x() + 6, slot.y(), 40, 50));
        }
    QPainter painter(&page);
    painter.setPen(Qt::white);
    painter.setFont(TilesetLabelFont());
    for (const TilesetPageLabel& label : TilesetPageLabels())
        painter.drawText(label.Rect, Qt::AlignLeft | Qt::AlignTop, label.Text);
    return page;
}

TAide::TAide(const QImage& tilesetPage, const QTextDocument& notes, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tilmorra Master Help"));
    resize(451, 443);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* smallOk = new QPushButton(QStringLiteral("OK"));
    smallOk->setFixedSize(40, 20);
    // This small button sits above the tabs, so it stays in reach whichever page is open.
    connect(smallOk, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(smallOk);
    column->addLayout(top);
    AideEnLigne = new QTabWidget;
    column->addWidget(AideEnLigne);

    // Page "Francais".
    {
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        auto* scroll = new QScrollArea;
        // Lets the text widget follow the width of the view, so the wrapped labels reflow and long
        // text scrolls downwards.
        scroll->setWidgetResizable(true);
        auto* text = new QWidget;
        // Without this a plain child widget does not paint its palette's Window colour. The
        // paragraph labels inherit the white WindowText; the title overrides it with its style
        // sheet.
        text->setAutoFillBackground(true);
        QPalette palette = text->palette();
        palette.setColor(QPalette::Window, QColor(128, 0, 64));
        palette.setColor(QPalette::WindowText, Qt::white);
        text->setPalette(palette);
        auto* textColumn = new QVBoxLayout(text);
        auto* title = new QLabel(QStringLiteral("Qu'est-ce que le Tilmorra Solitaire ?"));
        title->setFont(pixelFont(QStringLiteral("Times New Roman"), 27));
        title->setStyleSheet(QStringLiteral("color: aqua"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        textColumn->addWidget(title);
        static const char* const paragraphs[] = {
            "C'est un jeu de réflexion solitaire inspiré du Til Morra, ce fameux jeu de réflexion asiatique ancestral "
            "aux règles si complexes. Le Til Morra Solitaire reprend en fait surtout les pièces du jeu de Til Morra, "
            "ou "
            "Pai, ou encore Tiles en anglais.",
            "Le but du jeu est de retirer par paires toutes les pièces du plateau de jeu. Chaque pièce est présente en "
            "4 exemplaires, ce qui fait donc deux paires de chaque.",
            "On ne peut retirer une pièce que quand elle est libre sur sa gauche ou sur sa droite (c'est-à-dire si on "
            "peut la faire coulisser), et si elle n'est pas cachée par une pièce située au dessus d'elle.",
            "Les Fleurs et les Saisons ne sont présentes qu'en un exemplaire pour chaque figure, et s'éliminent par "
            "familles. Par exemple, Haru (Printemps) peut s'associer avec Fuyu (Hiver), Aki (Automne) ou Natsu "
            "(Eté)...",
        };
        for (const char* paragraph : paragraphs) {
            // The paragraphs hold accented letters in UTF-8; fromLatin1, used for the plain texts
            // elsewhere, would garble them.
            auto* label = new QLabel(QString::fromUtf8(paragraph));
            label->setWordWrap(true);
            label->setFont(pixelFont(QStringLiteral("Arial"), 15));
            textColumn->addWidget(label);
        }
        textColumn->addStretch();
        // The scroll area takes ownership here. The layout has to be on the widget before this
        // call, or the text may not show.
        scroll->setWidget(text);
        pageColumn->addWidget(scroll);
        addOkRow(pageColumn, this);
        AideEnLigne->addTab(page, QStringLiteral("Francais"));
    }
    // Page "View Tileset".
    {
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("Pai"));
        picture->setPixmap(QPixmap::fromImage(tilesetPage));
        picture->setFixedSize(410, 409);
        pageColumn->addWidget(picture);
        addOkRow(pageColumn, this);
        AideEnLigne->addTab(page, QStringLiteral("View Tileset"));
    }
    // Page "Notes".
    {
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        Notes = new QTextEdit;
        Notes->setReadOnly(true);
        Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Notes->setFont(pixelFont(QStringLiteral("Arial"), 16));
        QPalette palette = Notes->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        Notes->setPalette(palette);
        // The copy gets Notes as its parent and is deleted with it; setDocument alone would not
        // take ownership. The caller's document may therefore go away while the dialog is open.
        Notes->setDocument(notes.clone(Notes));
        pageColumn->addWidget(Notes);
        addOkRow(pageColumn, this);
        AideEnLigne->addTab(page, QStringLiteral("Notes"));
    }
    // Tabs count from 0 in the order added, so 2 is "Notes". The call has to follow the last
    // addTab, since an index without a page is ignored.
    AideEnLigne->setCurrentIndex(2);
}

// --- about ---

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tilmorra Master"));
    auto* column = new QVBoxLayout(this);
    auto* panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    panel->setPalette(palette);
    auto* lines = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("Tilmorra Master 1.0"));
    title->setFont(pixelFont(QStringLiteral("Times New Roman"), 24, true));
    title->setAlignment(Qt::AlignCenter);
    lines->addWidget(title);
    // The empty strings become empty labels, which act as blank lines between the blocks.
    for (const char* text :
         {"Programming and design: the Tilmorra team", "Music: four pieces written for Tilmorra Master",
          "Graphics: tiles and scenery drawn for Tilmorra Master", "", "Tilmorra Games", "1 Harbour Lane",
          "Port Vantro", "", "All rights reserved."}) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setAlignment(Qt::AlignCenter);
        lines->addWidget(label);
    }
    // The web link: opens the site, its menu copies the address.
    auto* link = new TUrlLabel(QStringLiteral("http://www.tilmorra.example/"), QString());
    link->setObjectName(QStringLiteral("UrlLabel1"));
    lines->addWidget(link, 0, Qt::AlignHCenter);
    column->addWidget(panel);
    // Added to the dialog's column and not the panel's, so the button stays outside the coloured
    // area.
    addOkRow(column, this);
}

} // namespace tilmorra
