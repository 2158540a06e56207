// The main window's music: the four pieces, the play-music check and the endless loop.
#include "tilmorra_form.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include "tilmorra_form_internal.h"

namespace tilmorra {

// Switches between the pieces and starts a finished one over. The end is reached when start plus
// length equals position, and two routes test for it: MediaNotify, called back by the player, and
// Temps, which also installs that callback before passing on to the game's own Temps. The piece
// handlers go through SelectedMusic and then write the status line, even when nothing was
// switched.
void TTilmorra::PlayMusicClick()
{
    playMusic_->setChecked(!playMusic_->isChecked());
    if (playMusic_->isChecked())
        Media.play();
    else
        Media.stop();
}

void TTilmorra::Temps()
{
    if (playMusic_->isChecked()) {
        Media.setNotify(true);
        Media.setOnNotify([this] { MediaNotify(); });
        // A piece that could not be opened has no end to wait for.
        if (Media.isOpen() && Media.length() > 0 && Media.start() + Media.length() == Media.position()) {
            Media.rewind();
            Media.play();
        }
    }
    game_.Temps();
}

void TTilmorra::MediaNotify()
{
    if (Media.isOpen() && Media.length() > 0 && Media.start() + Media.length() == Media.position()) {
        Media.rewind();
        Media.play();
    }
    Media.setNotify(true);
}

void TTilmorra::SelectedMusic(const QString& file)
{
    QDir::setCurrent(programDir_);
    // Leaving here keeps the old piece and its check mark, so the marks keep naming the file the
    // player holds.
    if (!QFileInfo::exists(DataFile(file)) || !playMusic_->isChecked())
        return;
    // The old piece is closed before the player gets the new file name.
    Media.close();
    Media.setFileName(DataFile(file));
    Media.open();
    Media.play();
    for (int i = 0; i < 4; ++i)
        musicItems_[i]->setChecked(file == QString::fromLatin1(kMusicFiles[i]));
}

void TTilmorra::FerralMusClick()
{
    SelectedMusic(QString::fromLatin1(kMusicFiles[0]));
    SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[0] + " selected.");
}

void TTilmorra::GokurakuMusClick()
{
    SelectedMusic(QString::fromLatin1(kMusicFiles[1]));
    SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[1] + " selected.");
}

void TTilmorra::VantroMusClick()
{
    SelectedMusic(QString::fromLatin1(kMusicFiles[2]));
    SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[2] + " selected.");
}

void TTilmorra::GisorsMusClick()
{
    SelectedMusic(QString::fromLatin1(kMusicFiles[3]));
    SetStatusText(kPanelMessage, std::string("Music ") + kMusicNames[3] + " selected.");
}

} // namespace tilmorra
