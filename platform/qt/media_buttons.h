// The music player's two buttons on the toolbar: Play and Pause.
#pragma once

#include <QWidget>

class QToolButton;

namespace plat {

class MidiPlayer;

// Play starts the player from its position; Pause pauses it, or plays on when paused. The buttons
// are enabled by the player's state: Play while open and not playing, Pause while playing or paused.
class MediaButtons : public QWidget {
    Q_OBJECT
public:
    explicit MediaButtons(MidiPlayer& player, QWidget* parent = nullptr);

    QToolButton* playButton() const { return play_; }
    QToolButton* pauseButton() const { return pause_; }

private:
    void refresh();

    MidiPlayer& player_;
    QToolButton* play_;
    QToolButton* pause_;
};

} // namespace plat
