#pragma once

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <sstream>
#include <streambuf>
#include <string>

inline constexpr float kSoundOnVolume = 75;
inline constexpr float kSoundOffVolume = 0;
inline constexpr float kMutedCoinVolume = 10;  // with the sound off a pickup still blips faintly
inline constexpr float kJingleWindowSeconds = 0.25f;

// Holds back what the media library writes to its error stream while it is in place.
struct ErrorCapture {
    std::ostringstream captured;
    std::streambuf* saved = nullptr;

    ErrorCapture() { Start(); }
    void Start();
    std::string Finish();
    ~ErrorCapture();
};

// The music and the three effects, decoded whole at start-up.
//
// Without an audio output device the media library reports an error for every call on a sound,
// several a frame, and tries the device again for every sound file it loads. The cues notice at
// start-up that the device is missing, say so once and then stay silent: no file is loaded into
// a buffer (each is only checked, so a damaged one is still named) and no call reaches a sound
// until the game ends.
struct SoundCues {
    ErrorCapture audioErrors;  // first member: in place before any buffer or sound exists
    sf::SoundBuffer musicBuffer;
    sf::SoundBuffer fanfareBuffer;
    sf::SoundBuffer ohnoBuffer;
    sf::SoundBuffer coinBuffer;
    sf::Sound music;
    sf::Sound fanfare;
    sf::Sound ohno;
    sf::Sound coin;
    bool hasDevice = true;

    // A quiet set never plays and says nothing, with or without a device.
    explicit SoundCues(bool quiet = false);
    ~SoundCues();

    void SetVolumes(bool soundOn);
    void StartMusic();
    bool MusicIsPlaying() const;
    void StopMusic();
    void StartFanfare();
    void StartOhno();
    void StartCoin();
};
