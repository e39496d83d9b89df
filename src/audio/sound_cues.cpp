#include "audio/sound_cues.h"

#include <SFML/System/Err.hpp>
#include <iostream>

namespace {

constexpr const char* kMusicFile = "files/mysterious-tiny-world.ogg";
constexpr const char* kFanfareFile = "files/fanfare.ogg";
constexpr const char* kOhnoFile = "files/ohno.ogg";
constexpr const char* kCoinFile = "files/coin.ogg";
constexpr const char* kNoDeviceMessage = "Failed to open the audio device";

// Without a device, keeps only the lines that name a file that failed to load.
std::string FileErrorsOnly(const std::string& text) {
    std::istringstream lines(text);
    std::string kept, line;
    while (std::getline(lines, line)) {
        if (line.rfind("Failed to", 0) == 0 && line.find(kNoDeviceMessage) == std::string::npos) {
            kept += line + '\n';
        }
    }
    return kept;
}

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

SoundCues::SoundCues() {
    // The audio device opened with the first buffer, while audioErrors was already listening.
    musicBuffer.loadFromFile(kMusicFile);
    fanfareBuffer.loadFromFile(kFanfareFile);
    ohnoBuffer.loadFromFile(kOhnoFile);
    coinBuffer.loadFromFile(kCoinFile);
    music.setBuffer(musicBuffer);
    fanfare.setBuffer(fanfareBuffer);
    ohno.setBuffer(ohnoBuffer);
    coin.setBuffer(coinBuffer);
    music.setLoop(true);
    fanfare.setLoop(false);
    ohno.setLoop(false);
    coin.setLoop(false);
    const std::string errors = audioErrors.Finish();

    hasDevice = errors.find(kNoDeviceMessage) == std::string::npos;
    if (hasDevice) {
        sf::err() << errors;
    } else {
        sf::err() << FileErrorsOnly(errors);
        std::cerr << "No audio output device: the game runs without sound." << std::endl;
    }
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
    return hasDevice && music.getStatus() == sf::Sound::Playing;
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
