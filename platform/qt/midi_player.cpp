// The music player: plays a MIDI file through a software synthesizer and keeps its position in milliseconds.
#include "midi_player.h"

#include <fluidsynth.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace plat {

// Owns the settings and the synthesizer made from them, and deletes the synthesizer first because
// it was built on those settings. The null checks let ensureSynth drop a half-built one. The audio
// driver is kept outside, and releaseSynth deletes it before this.
struct MidiPlayer::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

namespace {

// The static initializer runs once in the process, however many players are made.
void quietSynthLog()
{
    // The synthesizer would print every missing device to the terminal; the player reports it instead.
    static const bool done = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

} // namespace

MidiPlayer::MidiPlayer(QObject* parent) : QObject(parent)
{
    endTimer_.setSingleShot(true);
    // Qt's default coarse timers may be off by 5 percent, which is seconds on a long piece.
    endTimer_.setTimerType(Qt::PreciseTimer);
    connect(&endTimer_, &QTimer::timeout, this, &MidiPlayer::checkEnd);
}

MidiPlayer::~MidiPlayer()
{
    // close() joins the sequencer thread, which uses the synthesizer, so it comes before the
    // release. It returns early when nothing is open, hence the separate release.
    close();
    releaseSynth();
}

void MidiPlayer::setSoundFont(const QString& path)
{
    if (path == soundFont_)
        return;
    soundFont_ = path;
    // Lets ensureSynth try again after a failure with the previous font.
    synthFailed_ = false;
}

// A font set by the program wins, then a non-empty environment variable, then the built-in
// default.
QString MidiPlayer::soundFontInUse() const
{
    if (!soundFont_.isEmpty())
        return soundFont_;
    const QString fromEnv = qEnvironmentVariable(kSoundFontVariable);
    return fromEnv.isEmpty() ? QString::fromLatin1(kDefaultSoundFont) : fromEnv;
}

void MidiPlayer::setAudioDriver(const QString& driver)
{
    if (driver == audioDriver_)
        return;
    audioDriver_ = driver;
    synthFailed_ = false;
    if (synth_) {
        stopSequencer();
        releaseSynth();
    }
}

void MidiPlayer::setAudioEnabled(bool on)
{
    if (audioEnabled_ == on)
        return;
    audioEnabled_ = on;
    synthFailed_ = false;
    if (!on) {
        // The sequencer thread calls into the synthesizer and must be joined before that is
        // deleted. The mode and the clock are left alone, so a piece that is playing runs on in
        // silence.
        stopSequencer();
        releaseSynth();
    }
}

// Builds the synthesizer in a local object and hands it over only when font and driver both work;
// an early return frees what was made and leaves the reason in error_. The failure flag is raised
// first and lowered last, so every such return leaves it set. Opening a piece succeeds all the
// same, without sound.
void MidiPlayer::ensureSynth()
{
    if (synth_ || !audioEnabled_ || synthFailed_)
        return;
    // One try per soundfont setting: a missing device is not looked for again at every open.
    synthFailed_ = true;
    quietSynthLog();
    auto s = std::make_unique<Synth>();
    s->settings = new_fluid_settings();
    if (!s->settings) {
        error_ = QStringLiteral("the synthesizer could not start; music is silent");
        return;
    }
    // The prefix is 5 characters long, so mid(5) leaves the path: "file:out.wav" writes to
    // out.wav. An empty name keeps the library's default driver.
    if (audioDriver_.startsWith(QLatin1String("file:"))) {
        fluid_settings_setstr(s->settings, "audio.driver", "file");
        fluid_settings_setstr(s->settings, "audio.file.name", QFile::encodeName(audioDriver_.mid(5)).constData());
    } else if (!audioDriver_.isEmpty()) {
        fluid_settings_setstr(s->settings, "audio.driver", audioDriver_.toUtf8().constData());
    }
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth) {
        error_ = QStringLiteral("the synthesizer could not start; music is silent");
        return;
    }
    const QString font = soundFontInUse();
    if (fluid_synth_sfload(s->synth, QFile::encodeName(font).constData(), 1) == FLUID_FAILED) {
        error_ = QStringLiteral("cannot load the soundfont \"%1\"; music is silent").arg(font);
        return;
    }
    // Comes last because the driver starts to draw sound from the synthesizer as soon as it
    // exists.
    fluid_audio_driver_t* driver = new_fluid_audio_driver(s->settings, s->synth);
    if (!driver) {
        error_ = QStringLiteral("no audio device; music is silent");
        return;
    }
    synth_ = std::move(s);
    driver_ = driver;
    synthFailed_ = false;
}

void MidiPlayer::releaseSynth()
{
    // The driver reads from the synthesizer on its own thread, so it has to go first.
    if (driver_)
        delete_fluid_audio_driver(static_cast<fluid_audio_driver_t*>(driver_));
    driver_ = nullptr;
    synth_.reset();
}

bool MidiPlayer::open(const QString& file)
{
    fileName_ = file;
    return open();
}

// The old piece is closed before the new file is read, so after a failure nothing is open.
bool MidiPlayer::open()
{
    close();
    std::string why;
    MidiFile piece;
    if (!loadMidiFile(QFile::encodeName(fileName_).toStdString(), piece, why)) {
        error_ = QString::fromStdString(why);
        return false;
    }
    // After a failed start ensureSynth will not try again and so would not write its message
    // again; error_ is therefore left as it is.
    if (synth_ || !synthFailed_)
        error_.clear();
    piece_ = std::move(piece);
    basePosUs_ = 0;
    mode_ = Mode::Stopped;
    ensureSynth();
    emit modeChanged();
    return true;
}

void MidiPlayer::close()
{
    if (mode_ == Mode::NotOpen)
        return;
    endTimer_.stop();
    // The sequencer thread walks through piece_.events, so it must be joined before piece_ is
    // replaced.
    stopSequencer();
    if (synth_)
        fluid_synth_all_sounds_off(synth_->synth, -1);
    piece_ = MidiFile{};
    basePosUs_ = 0;
    mode_ = Mode::NotOpen;
    emit modeChanged();
}

MidiPlayer::Mode MidiPlayer::mode() const { return mode_; }

qint64 MidiPlayer::length() const { return isOpen() ? static_cast<qint64>(piece_.lengthMs()) : 0; }

// While playing, the position is the base plus the time since the anchor; otherwise it is the base
// alone. The end is the length rounded up to whole milliseconds: 2500400 microseconds count as
// 2501000.
uint64_t MidiPlayer::positionUs() const
{
    const uint64_t end = piece_.lengthMs() * 1000;
    if (mode_ != Mode::Playing)
        return std::min(basePosUs_, end);
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - playAnchor_).count();
    return std::min<uint64_t>(basePosUs_ + static_cast<uint64_t>(std::max<int64_t>(0, elapsed)), end);
}

qint64 MidiPlayer::position() const { return isOpen() ? static_cast<qint64>(positionUs() / 1000) : 0; }

void MidiPlayer::setPosition(qint64 ms)
{
    if (!isOpen())
        return;
    const bool wasPlaying = mode_ == Mode::Playing;
    // stop() writes the current position into basePosUs_, so it has to run before the new value is
    // stored. A paused piece stays paused at its new position.
    if (wasPlaying)
        stop();
    basePosUs_ = static_cast<uint64_t>(std::clamp<qint64>(ms, 0, length())) * 1000;
    if (wasPlaying)
        play();
}

void MidiPlayer::rewind() { setPosition(start()); }

void MidiPlayer::play()
{
    if (!isOpen() || mode_ == Mode::Playing)
        return;
    basePosUs_ = positionUs();
    // The anchor is taken once and shared by the position and the sequencer thread, so both count
    // from the same instant. The mode must change before the timer is armed, as positionUs adds
    // elapsed time only while playing.
    playAnchor_ = Clock::now();
    mode_ = Mode::Playing;
    startSequencer(basePosUs_);
    armEndTimer();
    emit modeChanged();
}

void MidiPlayer::stop()
{
    if (mode_ != Mode::Playing && mode_ != Mode::Paused)
        return;
    // Read the position while the mode is still Playing; afterwards the elapsed time would be
    // lost.
    basePosUs_ = positionUs();
    endTimer_.stop();
    stopSequencer();
    // The note-offs still to come will not be sent now, so held notes have to be released here.
    if (synth_)
        fluid_synth_all_notes_off(synth_->synth, -1);
    mode_ = Mode::Stopped;
    emit modeChanged();
}

void MidiPlayer::pause()
{
    if (mode_ == Mode::Playing) {
        // Listeners hear of two changes here, first Stopped and then Paused.
        stop();
        mode_ = Mode::Paused;
        emit modeChanged();
    } else if (mode_ == Mode::Paused) {
        play();
    }
}

void MidiPlayer::armEndTimer()
{
    const uint64_t end = piece_.lengthMs() * 1000;
    const uint64_t now = positionUs();
    // Rounded up so that the timer does not aim before the end: 1500 microseconds left give 2 ms.
    // The cap of a day, 86400000 ms, fits an int.
    const uint64_t leftMs = now >= end ? 0 : (end - now + 999) / 1000;
    endTimer_.start(static_cast<int>(std::min<uint64_t>(leftMs, 24ull * 3600 * 1000)));
}

void MidiPlayer::checkEnd()
{
    if (mode_ != Mode::Playing)
        return;
    if (positionUs() < piece_.lengthMs() * 1000) {
        armEndTimer(); // the timer came early
        return;
    }
    stop();
    // The play command has completed: one notification, then it must be armed again.
    if (notify_) {
        // Cleared before the call, so a callback that arms it again is not undone. The mode is
        // already Stopped by then.
        notify_ = false;
        if (onNotify_)
            onNotify_();
    }
}

void MidiPlayer::startSequencer(uint64_t fromUs)
{
    stopSequencer();
    if (!synth_)
        return;
    fluid_synth_system_reset(synth_->synth);
    // Programs, controllers and bends set before the starting point still apply after it.
    for (const MidiEvent& ev : piece_.events) {
        // Events at exactly the starting point are left to the thread, whose search begins there,
        // so none is sent twice or missed.
        if (ev.timeUs >= fromUs)
            break;
        const uint8_t kind = ev.status & 0xF0;
        if (ev.kind == MidiEvent::SysEx ||
            (ev.kind == MidiEvent::Channel && kind != 0x80 && kind != 0x90 && kind != 0xA0))
            send(ev);
    }
    // Written without the mutex: stopSequencer has joined the old thread and the new one does not
    // exist yet.
    stopRequested_ = false;
    sequencer_ = std::thread(&MidiPlayer::sequence, this, fromUs, playAnchor_);
}

void MidiPlayer::stopSequencer()
{
    if (!sequencer_.joinable())
        return;
    {
        // The flag is set under the mutex so that the thread cannot miss the wake-up between
        // testing it and falling asleep. The lock ends before the join, since the thread needs the
        // mutex to return from its wait.
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    sequencer_.join();
}

void MidiPlayer::sequence(uint64_t fromUs, Clock::time_point anchor)
{
    // The events are not changed while this thread runs: open, close and stop join it first.
    auto it = std::lower_bound(piece_.events.begin(), piece_.events.end(), fromUs,
                               [](const MidiEvent& ev, uint64_t t) { return ev.timeUs < t; });
    std::unique_lock lock(mutex_);
    for (; it != piece_.events.end(); ++it) {
        // Each event is timed from the anchor and not from the one before, so small delays do not
        // add up. Starting from 500000, an event at 1500000 is due one second after the anchor.
        const auto due = anchor + std::chrono::microseconds(it->timeUs - fromUs);
        if (wake_.wait_until(lock, due, [this] { return stopRequested_; }))
            return;
        send(*it);
    }
}

// Needs a synthesizer. It runs on the caller's thread while startSequencer restores the earlier
// state, then on the sequencer thread.
void MidiPlayer::send(const MidiEvent& ev)
{
    fluid_synth_t* s = synth_->synth;
    if (ev.kind == MidiEvent::SysEx) {
        // The synthesizer wants the message without its framing bytes.
        size_t n = ev.data.size();
        // The reader has already taken off the F0, so only a closing F7 remains to be cut: 7E 7F
        // 09 01 F7 goes out as 4 bytes. Events stored with status F7 are not sent.
        if (ev.status == 0xF0 && n > 0 && ev.data[n - 1] == 0xF7)
            --n;
        if (ev.status == 0xF0 && n > 0)
            fluid_synth_sysex(s, reinterpret_cast<const char*>(ev.data.data()), static_cast<int>(n), nullptr, nullptr,
                              nullptr, 0);
        return;
    }
    // Meta events make no sound; the tempo is already contained in timeUs.
    if (ev.kind != MidiEvent::Channel)
        return;
    const int ch = ev.status & 0x0F;
    switch (ev.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, ch, ev.data1); break;
    case 0x90:
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (ev.data2 == 0)
            fluid_synth_noteoff(s, ch, ev.data1);
        else
            fluid_synth_noteon(s, ch, ev.data1, ev.data2);
        break;
    case 0xA0: fluid_synth_key_pressure(s, ch, ev.data1, ev.data2); break;
    case 0xB0: fluid_synth_cc(s, ch, ev.data1, ev.data2); break;
    case 0xC0: fluid_synth_program_change(s, ch, ev.data1); break;
    case 0xD0: fluid_synth_channel_pressure(s, ch, ev.data1); break;
    // Fourteen bits, the low seven first: data bytes 0 and 64 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(s, ch, ev.data1 | ev.data2 << 7); break;
    }
}

} // namespace plat
