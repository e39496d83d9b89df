#pragma once

#include <SFML/Config.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// A tune source is a small score for a few chiptune voices:
//
//   tempo 72                beats per minute
//   beats 64                the sound lasts exactly this many beats
//   loop yes                a loop wraps its tails into its start so it repeats seamlessly
//   echo 0.75 0.35 0.4      optional: delay in beats, feedback, wet level
//   voice lead wave=square duty=0.25 vol=0.3 attack=0.01 decay=0.1 sustain=0.6 release=0.2
//   notes lead x2 E5:1.5 D5:0.5 C5:1 r:1 A4:1:-12
//
// A note is NAME:BEATS with an optional :BEND in semitones glided over the note; "r" rests.
// Optional voice fields: duty (square), gate (held part of each note), vibrato (semitones),
// rate (vibrato Hz), lowpass (Hz).

enum class Wave { Square, Triangle, Saw, Sine, Noise };

struct Note {
    double startBeat = 0.0;
    double beats = 0.0;
    double pitch = 0.0;  // MIDI note number, 69 is A4 = 440 Hz
    double bend = 0.0;   // semitones reached by the end of the note
};

struct Voice {
    std::string name;
    Wave wave = Wave::Square;
    double duty = 0.5;
    double volume = 0.0;
    double attack = 0.0;
    double decay = 0.0;
    double sustain = 0.0;
    double release = 0.0;
    double gate = 1.0;
    double vibrato = 0.0;
    double vibratoRate = 5.0;
    double lowpass = 0.0;  // 0 leaves the voice unfiltered
    std::vector<Note> notes;
    double cursorBeat = 0.0;  // where the next note of this voice starts
};

struct Echo {
    double delayBeats = 0.0;
    double feedback = 0.0;
    double wet = 0.0;
};

struct Tune {
    double tempo = 0.0;
    double beats = 0.0;
    bool loop = false;
    Echo echo;
    std::vector<Voice> voices;

    double secondsPerBeat() const { return 60.0 / tempo; }
    double seconds() const { return beats * secondsPerBeat(); }
};

constexpr unsigned kSampleRate = 44100;
// Every sound is scaled to this loudness so music and effects sit together...
constexpr double kTargetRms = 0.16;
// ...unless that would push a peak past this, which leaves headroom for the Vorbis encoder.
constexpr double kPeakLimit = 0.80;

Tune parseTune(std::string_view text, const std::string& path);

// Mono samples at kSampleRate, exactly tune.seconds() long.
std::vector<std::int16_t> synthesize(const Tune& tune);

}  // namespace assetgen
