// The main window's toolbar and status bar.
#include "tilmorra_form.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>

#include "editor_panel.h"
#include "flat_button.h"
#include "media_buttons.h"
#include "tilmorra_pictures.h"
#include "tilmorra_form_internal.h"

namespace tilmorra {

// Builds the main window's tool strip and status bar, then keeps their text and visibility in step
// with the game. BuildToolbar lays its controls out at fixed pixel positions and stores pointers
// that ShowPlayerName, Toolbar1Click and SetPauseCaptions later use without a check, so it has to
// run before them. BuildStatusBar likewise fills the panel array that StatusText and SetStatusText
// index. Button clicks go either to the game object or to the form's own handlers.
void TTilmorra::BuildToolbar()
{
    auto* tools = new QFrame;
    tools->setObjectName(QStringLiteral("Tools"));
    tools->setFrameShape(QFrame::Panel);
    tools->setFrameShadow(QFrame::Raised);
    tools->setLineWidth(2);
    tools->setFixedHeight(kToolbarHeight);
    tools_ = tools;
    // Each divider stands two or three pixels past the right edge of a control: Undo spans 40 to
    // 88 and its line is at 91. Moving or widening a control means moving its line too.
    for (int x : {35, 91, 147, 211, 283, 347, 427, 483, 539, 643, 691}) {
        auto* bevel = new QFrame(tools);
        bevel->setFrameShape(QFrame::VLine);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setGeometry(x, 5, 2, 25);
    }
    struct ButtonDef {
        const char* name;
        int x, width;
        const char* caption;
        QColor color;
        std::function<void()> run;
    };
    const QColor navy(0, 0, 128), maroon(128, 0, 0);
    const ButtonDef buttons[] = {
        {"ExplorerButton1", 6, 26, "", navy, [this] { game_.NewGame(); }},
        {"ExplorerButton2", 40, 48, "Undo", navy, [this] { game_.Back(); }},
        {"ExplorerButton3", 96, 48, "Hint", navy, [this] { game_.Hint(); }},
        {"ShuffleButton", 152, 56, "Shuffle", navy, [this] { game_.Shuffle1Click(); }},
        {"PauseButton", 216, 64, "Pause", navy, [this] { game_.PauseClick(); }},
        {"PlayerPanel", 352, 72, "", Qt::white, [this] { ConfigClick(); }},
        {"HelpButton", 432, 48, "Help", maroon, [this] { HelpClick(); }},
        {"AboutButton", 488, 48, "About", maroon, [this] { About1Click(); }},
        {"HallFameButton", 544, 96, "Hall of Fame", maroon, [this] { ShowScores(false); }},
        {"ExitButton", 648, 41, "Exit", maroon, [this] { Exit1Click(); }},
    };
    for (const ButtonDef& def : buttons) {
        auto* button = new plat::FlatButton(QString::fromLatin1(def.caption), tools);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setGeometry(def.x, 5, def.width, 25);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
        button->setTextColor(def.color);
        // The function is copied into the lambda because the buttons array is a local that is gone
        // by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [run = def.run] { run(); });
    }
    // Button searches the children of tools_ by object name, so these strings must match the table
    // above; a mismatch would give a null pointer that the next line dereferences.
    auto* newGame = Button(QStringLiteral("ExplorerButton1"));
    newGame->setPicture(QPixmap(QString::fromLatin1(tilmorra_pictures::kNewGame)));
    newGame->setToolTip(QStringLiteral("New game"));
    pauseButton_ = Button(QStringLiteral("PauseButton"));
    playerPanel_ = Button(QStringLiteral("PlayerPanel"));
    playerPanel_->setHoverTextColor(QColor(0, 255, 255));
    playerPanel_->setFaceColor(QColor(128, 128, 128));
    mediaButtons_ = new plat::MediaButtons(Media, tools);
    mediaButtons_->setObjectName(QStringLiteral("Media"));
    mediaButtons_->setGeometry(288, 5, 57, 25);
}

void TTilmorra::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("LigneStatus"));
    bar->setSizeGripEnabled(false);
    // Captions sit at even indexes and their sunken value panels at the odd ones that follow, so
    // the tile count belongs in panel 1 and the time in panel 5.
    const int widths[8] = {70, 45, 80, 35, 50, 50, 55, 50};
    const char* labels[8] = {"Tiles left", "", "Moves left", "", "Time", "", "Status", ""};
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QLabel(QString::fromLatin1(labels[i]));
        panel->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
        panel->setAlignment(i == 7 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
        if (i % 2 == 1)
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 7)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        // Only the last panel has a stretch factor, so it takes the width the seven fixed ones
        // leave.
        bar->addWidget(panel, i == 7 ? 1 : 0);
        panels_[i] = panel;
    }
}

QString TTilmorra::StatusText(int panel) const { return panel >= 0 && panel < 8 ? panels_[panel]->text() : QString(); }

plat::FlatButton* TTilmorra::Button(const QString& objectName) const
{
    return tools_->findChild<plat::FlatButton*>(objectName);
}

void TTilmorra::ShowPlayerName()
{
    playerPanel_->setText(CurrentPlayerName);
    // Courier New 16 bold, smaller where a name of eight wide letters (or a longer one from a
    // hand-edited settings file) would not fit the button.
    const int room = playerPanel_->width() - 4;
    QFont font = pixelFont(QStringLiteral("Courier New"), 16, true);
    // Captures font by reference, so each call measures the size the loop has just set. With the
    // 72-pixel button, room is 68, which leaves 8.5 pixels for each of the eight letters.
    auto fits = [&] {
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")) <= room &&
               metrics.horizontalAdvance(CurrentPlayerName) <= room;
    };
    // Stops at 6 pixels even if the name is still too wide, so a very long name cannot drive the
    // size to zero.
    while (!fits() && font.pixelSize() > 6)
        font.setPixelSize(font.pixelSize() - 1);
    playerPanel_->setFont(font);
}

void TTilmorra::Toolbar1Click()
{
    showToolbar_->setChecked(!showToolbar_->isChecked());
    const bool shown = showToolbar_->isChecked();
    SetStatusText(kPanelMessage, shown ? "Toolbar shown." : "Toolbar hidden.");
    // In editor mode the editor panel takes the toolbar's place, so one switch serves both.
    QWidget* panel = game_.EditorMode ? editorPanel_ : tools_;
    panel->setVisible(shown);
    mediaButtons_->setVisible(shown);
    FitWindow();
    FullRedraw();
}

void TTilmorra::SetStatusText(int panel, const std::string& text)
{
    if (panel >= 0 && panel < 8)
        panels_[panel]->setText(q(text));
}

void TTilmorra::SetPauseCaptions(bool paused)
{
    pauseItem_->setText(paused ? QStringLiteral("&Continue") : QStringLiteral("&Pause"));
    pauseButton_->setText(paused ? QStringLiteral("Play") : QStringLiteral("Pause"));
}

} // namespace tilmorra
