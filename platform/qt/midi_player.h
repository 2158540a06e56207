// The music player: plays a MIDI file through a software synthesizer and keeps its position in milliseconds.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "midi_file.h"

namespace plat {

// Positions and lengths are in milliseconds from the start of the piece; start() is always 0.
// Stop leaves the position where it is (play goes on from there); rewind goes back to the start.
// The position advances from a steady clock whether or not sound comes out: without an audio
// device or a soundfont the player is silent and behaves the same in every other way.
//
// Notification works like the media player the game was written against: setNotify(true) arms it,
// and when a play reaches the end of the piece the player stops at position == length, disarms
// notification and calls the handler, on the thread that owns the player (from its event loop).
class MidiPlayer : public QObject {
    Q_OBJECT
public:
    enum class Mode { NotOpen, Stopped, Playing, Paused };

    static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
    static constexpr const char* kSoundFontVariable = "TILMORRA_SOUNDFONT";

    explicit MidiPlayer(QObject* parent = nullptr);
    ~MidiPlayer() override;

    // The soundfont: this setting when not empty, else the environment variable
    // TILMORRA_SOUNDFONT when set, else the General MIDI default. Takes effect at the next open.
    void setSoundFont(const QString& path);
    QString soundFontInUse() const;
    // False keeps the player silent without trying the audio device (tests, a "no sound" option).
    void setAudioEnabled(bool on);
    // The synthesizer's audio driver by name ("alsa", "pulseaudio", ...); empty tries its usual ones
    // in turn. "file:<path>" renders into a WAV file instead of a device. Takes effect at the next open.
    void setAudioDriver(const QString& driver);
    // True once a synthesizer with a soundfont and an audio device is running.
    bool audible() const { return driver_ != nullptr; }

    QString fileName() const { return fileName_; }
    void setFileName(const QString& file) { fileName_ = file; }
    // Opens fileName() (or the given file, which becomes fileName()); the position goes to 0.
    bool open();
    bool open(const QString& file);
    void close();
    bool isOpen() const { return mode_ != Mode::NotOpen; }
    Mode mode() const;

    void play();   // from the current position; at the end of the piece it ends at once
    void stop();   // keeps the position
    void pause();  // while playing: stop; while paused: play on
    void rewind(); // position := start()
    qint64 start() const { return 0; }
    qint64 length() const;
    qint64 position() const;
    void setPosition(qint64 ms);

    bool notify() const { return notify_; }
    void setNotify(bool on) { notify_ = on; }
    void setOnNotify(std::function<void()> handler) { onNotify_ = std::move(handler); }

    // Why the last open failed, or why the player is silent; empty when all is well.
    QString lastError() const { return error_; }

signals:
    void modeChanged();

private:
    using Clock = std::chrono::steady_clock;

    void ensureSynth();
    void releaseSynth();
    void startSequencer(uint64_t fromUs);
    void stopSequencer();
    void sequence(uint64_t fromUs, Clock::time_point anchor);
    void send(const MidiEvent& ev);
    void armEndTimer();
    void checkEnd();
    uint64_t positionUs() const;

    QString fileName_;
    QString soundFont_;
    QString audioDriver_;
    QString error_;
    bool audioEnabled_ = true;
    bool synthFailed_ = false; // tried and failed for the current settings
    bool notify_ = false;
    std::function<void()> onNotify_;

    MidiFile piece_;
    Mode mode_ = Mode::NotOpen;
    uint64_t basePosUs_ = 0;       // position when stopped, or where the current play began
    Clock::time_point playAnchor_; // when the current play began
    QTimer endTimer_;

    // The synthesizer and its sequencer thread; all null when silent.
    struct Synth;
    std::unique_ptr<Synth> synth_;
    void* driver_ = nullptr;
    std::thread sequencer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
};

} // namespace plat
