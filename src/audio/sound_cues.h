#pragma once

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <optional>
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

    explicit ErrorCapture(bool listen = true) {
        if (listen) Start();
    }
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
//
// When the game runs its rules alone the cues have no channels at all: no device is opened,
// nothing is loaded and nothing is said.
struct SoundCues {
    // The sounds and what they play. Making the first one opens the audio device.
    struct Channels {
        sf::SoundBuffer musicBuffer;
        sf::SoundBuffer fanfareBuffer;
        sf::SoundBuffer ohnoBuffer;
        sf::SoundBuffer coinBuffer;
        sf::Sound music;
        sf::Sound fanfare;
        sf::Sound ohno;
        sf::Sound coin;

        Channels();
    };

    // First member: in place before any buffer or sound exists. The library's error stream is
    // shared by every thread, so cues without channels (the rules checked on a thread of their
    // own) leave it alone.
    ErrorCapture audioErrors;
    std::optional<Channels> channels;
    bool hasDevice = true;  // true only with channels
    // The player's share of the designed volumes, 0 to 1; at 1 every sound is as designed.
    float musicLevel = 1;
    float effectsLevel = 1;

    explicit SoundCues(bool withChannels = true);
    ~SoundCues();

    // The channels, when they can be heard.
    Channels* Heard();
    const Channels* Heard() const;

    // 75 with the sound on; with it off, silence but for a faint coin: each times its level.
    void SetVolumes(bool soundOn);
    void StartMusic();
    bool MusicIsPlaying() const;
    void StopMusic();
    void StartFanfare();
    void StartOhno();
    void StartCoin();
};
