#include "audio/sound_cues.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/System/Err.hpp>
#include <iostream>

#include "media/sfml_compat.h"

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

SoundCues::SoundCues(bool quiet)
    : music(musicBuffer), fanfare(fanfareBuffer), ohno(ohnoBuffer), coin(coinBuffer) {
    // With the buffers and sounds in place the media library has tried to open the device,
    // while audioErrors was already listening.
    hasDevice = !quiet && AudioDeviceIsOpen();
    const std::string deviceErrors = audioErrors.Finish();
    if (quiet) return;
    if (!hasDevice) {
        // What the library said was all about the missing device: one line says it instead.
        for (const char* file : kSoundFiles) {
            sf::InputSoundFile decoder;
            (void)decoder.openFromFile(file);  // a damaged file names itself
        }
        std::cerr << "No audio output device: the game runs without sound.\n";
        return;
    }
    sf::err() << deviceErrors;
    // A file that fails to load is named by the media library and stays a silent sound.
    (void)musicBuffer.loadFromFile(kMusicFile);
    (void)fanfareBuffer.loadFromFile(kFanfareFile);
    (void)ohnoBuffer.loadFromFile(kOhnoFile);
    (void)coinBuffer.loadFromFile(kCoinFile);
    SetLooping(music, true);
    SetLooping(fanfare, false);
    SetLooping(ohno, false);
    SetLooping(coin, false);
}

SoundCues::~SoundCues() {
    // Releasing the sounds without a device would print one more error for each of them.
    if (!hasDevice) audioErrors.Start();
}

void SoundCues::SetVolumes(bool soundOn) {
    if (!hasDevice) return;
    music.setVolume(soundOn ? kSoundOnVolume : kSoundOffVolume);
    fanfare.setVolume(soundOn ? kSoundOnVolume : kSoundOffVolume);
    ohno.setVolume(soundOn ? kSoundOnVolume : kSoundOffVolume);
    coin.setVolume(soundOn ? kSoundOnVolume : kMutedCoinVolume);
}

void SoundCues::StartMusic() {
    if (hasDevice) Start(music);
}

bool SoundCues::MusicIsPlaying() const {
    return hasDevice && music.getStatus() == sf::Sound::Status::Playing;
}

void SoundCues::StopMusic() {
    if (hasDevice) music.stop();
}

void SoundCues::StartFanfare() {
    if (hasDevice) Start(fanfare);
}

void SoundCues::StartOhno() {
    if (hasDevice) Start(ohno);
}

void SoundCues::StartCoin() {
    if (hasDevice) Start(coin);
}
