#include "audio/sound_cues.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/System/Err.hpp>
#include <iostream>

#include "media/sfml_compat.h"
#include "platform/translation.h"

namespace {

constexpr const char* kMusicFile = "files/mysterious-tiny-world.ogg";
constexpr const char* kFanfareFile = "files/fanfare.ogg";
constexpr const char* kOhnoFile = "files/ohno.ogg";
constexpr const char* kCoinFile = "files/coin.ogg";
constexpr const char* kSoundFiles[] = {kMusicFile, kFanfareFile, kOhnoFile, kCoinFile};

// Starting a sound that is already playing starts it over from the beginning.
void Start(sf::Sound& sound) { sound.play(); }

}  // namespace

void ErrorCapture::Start() {
    if (!saved) saved = sf::err().rdbuf(captured.rdbuf());
}

std::string ErrorCapture::Finish() {
    if (saved) sf::err().rdbuf(saved);
    saved = nullptr;
    std::string text = captured.str();
    captured.str("");
    return text;
}

ErrorCapture::~ErrorCapture() {
    if (saved) sf::err().rdbuf(saved);
}

SoundCues::Channels::Channels()
    : music(musicBuffer), fanfare(fanfareBuffer), ohno(ohnoBuffer), coin(coinBuffer) {}

SoundCues::SoundCues(bool withChannels) : audioErrors(withChannels) {
    if (!withChannels) {
        hasDevice = false;
        return;
    }
    channels.emplace();
    // With the buffers and sounds in place the media library has tried to open the device,
    // while audioErrors was already listening.
    hasDevice = AudioDeviceIsOpen();
    const std::string deviceErrors = audioErrors.Finish();
    if (!hasDevice) {
        // What the library said was all about the missing device: one line says it instead.
        for (const char* file : kSoundFiles) {
            sf::InputSoundFile decoder;
            (void)decoder.openFromFile(file);  // a damaged file names itself
        }
        std::cerr << Tr("No audio output device: the game runs without sound.") << "\n";
        return;
    }
    sf::err() << deviceErrors;
    // A file that fails to load is named by the media library and stays a silent sound.
    Channels& c = channels.value();
    (void)c.musicBuffer.loadFromFile(kMusicFile);
    (void)c.fanfareBuffer.loadFromFile(kFanfareFile);
    (void)c.ohnoBuffer.loadFromFile(kOhnoFile);
    (void)c.coinBuffer.loadFromFile(kCoinFile);
    SetLooping(c.music, true);
    SetLooping(c.fanfare, false);
    SetLooping(c.ohno, false);
    SetLooping(c.coin, false);
}

SoundCues::~SoundCues() {
    // Releasing the sounds without a device would print one more error for each of them.
    if (!hasDevice) audioErrors.Start();
}

SoundCues::Channels* SoundCues::Heard() {
    return hasDevice && channels.has_value() ? &channels.value() : nullptr;
}

const SoundCues::Channels* SoundCues::Heard() const {
    return hasDevice && channels.has_value() ? &channels.value() : nullptr;
}

void SoundCues::SetVolumes(bool soundOn) {
    Channels* c = Heard();
    if (!c) return;
    c->music.setVolume((soundOn ? kSoundOnVolume : kSoundOffVolume) * musicLevel);
    c->fanfare.setVolume((soundOn ? kSoundOnVolume : kSoundOffVolume) * effectsLevel);
    c->ohno.setVolume((soundOn ? kSoundOnVolume : kSoundOffVolume) * effectsLevel);
    c->coin.setVolume((soundOn ? kSoundOnVolume : kMutedCoinVolume) * effectsLevel);
}

void SoundCues::StartMusic() {
    if (Channels* c = Heard()) Start(c->music);
}

bool SoundCues::MusicIsPlaying() const {
    const Channels* c = Heard();
    return c && c->music.getStatus() == sf::Sound::Status::Playing;
}

void SoundCues::StopMusic() {
    if (Channels* c = Heard()) c->music.stop();
}

void SoundCues::StartFanfare() {
    if (Channels* c = Heard()) Start(c->fanfare);
}

void SoundCues::StartOhno() {
    if (Channels* c = Heard()) Start(c->ohno);
}

void SoundCues::StartCoin() {
    if (Channels* c = Heard()) Start(c->coin);
}
