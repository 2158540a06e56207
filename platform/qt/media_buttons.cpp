// The music player's two buttons on the toolbar: Play and Pause.
#include "media_buttons.h"

#include "midi_player.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace plat {

namespace {

QIcon drawnIcon(bool pause)
{
    QPixmap pm(12, 12);
    // A new pixmap has undefined contents, so without this fill the area around the shape would
    // show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    if (pause) {
        p.setBrush(QColor(0, 0, 128));
        // Bars 3 wide at x 2 and 7 leave 2 pixels on either side and between them: 2+3+2+3+2 = 12.
        p.drawRect(2, 1, 3, 10);
        p.drawRect(7, 1, 3, 10);
    } else {
        QPainterPath tri;
        tri.moveTo(2, 1);
        tri.lineTo(11, 6);
        tri.lineTo(2, 11);
        tri.closeSubpath();
        p.drawPath(tri);
    }
    return QIcon(pm);
}

} // namespace

// The player is kept by reference, so it must outlive the buttons.
MediaButtons::MediaButtons(MidiPlayer& player, QWidget* parent)
    : QWidget(parent), player_(player), play_(new QToolButton(this)), pause_(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (QToolButton* b : {play_, pause_}) {
        // Without focus, a click on a button leaves the keyboard with whatever widget had it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(b);
    }
    play_->setIcon(drawnIcon(false));
    play_->setToolTip(QStringLiteral("Play"));
    pause_->setIcon(drawnIcon(true));
    pause_->setToolTip(QStringLiteral("Pause"));
    connect(play_, &QToolButton::clicked, this, [this] { player_.play(); });
    connect(pause_, &QToolButton::clicked, this, [this] { player_.pause(); });
    connect(&player_, &MidiPlayer::modeChanged, this, &MediaButtons::refresh);
    // The signal reports later changes only, so the first state has to be fetched here.
    refresh();
}

// With nothing open both buttons are off. When paused both are on, since pause() then plays on.
void MediaButtons::refresh()
{
    const auto mode = player_.mode();
    play_->setEnabled(mode == MidiPlayer::Mode::Stopped || mode == MidiPlayer::Mode::Paused);
    pause_->setEnabled(mode == MidiPlayer::Mode::Playing || mode == MidiPlayer::Mode::Paused);
}

} // namespace plat
