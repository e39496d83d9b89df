/*
 * Turns the text of a tune into one stream of 16-bit samples, in two stages. parseTune dispatches
 * each line on its first word and builds a Tune, throwing SourceError with path and line on bad
 * input; a voice has to be declared before its notes, and 'beats' before any notes. Each voice
 * carries a beat cursor, so successive 'notes' lines follow one another. synthesize then renders
 * each voice into its own buffer, filters and mixes it, folds or cuts what rings past the end,
 * adds the echo and scales the result to a target loudness.
 */
#include "assetgen/tune.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>

#include "assetgen/random.hpp"
#include "assetgen/source_error.hpp"

namespace assetgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Notes longer than this many beats or a score longer than this are surely typos.
constexpr double kMaxBeats = 4096.0;
// A one-shot sound fades over its last few milliseconds so it never ends on a click.
constexpr double kEndFadeSeconds = 0.012;
// Vibrato eases in after the attack, like a singer settling on the note.
constexpr double kVibratoDelaySeconds = 0.12;

std::optional<Wave> waveNamed(const std::string& name) {
    static const std::map<std::string, Wave> waves{{"square", Wave::Square},
                                                   {"triangle", Wave::Triangle},
                                                   {"saw", Wave::Saw},
                                                   {"sine", Wave::Sine},
                                                   {"noise", Wave::Noise}};
    const auto found = waves.find(name);
    return found == waves.end() ? std::nullopt : std::optional<Wave>(found->second);
}

// "C4" is MIDI 60; sharps (#) and flats (b) follow the letter, the octave comes last.
std::optional<double> pitchNamed(const std::string& name) {
    // Indexed from 'A' but counted in semitones above C, because octave numbers change at C: A4
    // lies above C4, hence 9 and not a negative value.
    static const int kLetterSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') {
        return std::nullopt;
    }
    int semitone = kLetterSemitones[name[0] - 'A'];
    std::size_t at = 1;
    if (name.size() == 3) {
        if (name[1] == '#') {
            ++semitone;
        } else if (name[1] == 'b') {
            --semitone;
        } else {
            return std::nullopt;
        }
        at = 2;
    }
    // The octave is one digit, 0 to 9. "C10" has already been refused, since its second character
    // is neither # nor b.
    if (name[at] < '0' || name[at] > '9') {
        return std::nullopt;
    }
    const int octave = name[at] - '0';
    // A4 gives 12 * 5 + 9 = 69, the pitch renderNote maps to 440 Hz. An accidental may cross the
    // octave: Cb4 gives 60 - 1 = 59, the same as B3.
    return 12.0 * (octave + 1) + semitone;
}

// Keeps empty parts, so "C4:" yields "C4" and "", and the result has at least one element. On the
// last part `end` is npos, and substr cuts the huge count down to what remains.
std::vector<std::string> splitOn(const std::string& word, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = word.find(separator, start);
        parts.push_back(word.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Gathers the key=value words into a map, then removes each key as it is read, so whatever is left
// at the end must be unknown. The order of fields on the line does not matter.
Voice parseVoice(const SourceLine& line, const std::string& path) {
    if (line.words.size() < 2) {
        throw SourceError{path, line.number, "'voice' needs a name"};
    }
    Voice voice;
    voice.name = line.words[1];
    std::map<std::string, std::string> fields;
    for (std::size_t i = 2; i < line.words.size(); ++i) {
        const auto equals = line.words[i].find('=');
        if (equals == std::string::npos || equals == 0) {
            throw SourceError{path, line.number,
                              "voice fields are written key=value, not '" + line.words[i] + "'"};
        }
        // Splits at the first '='. A key given twice keeps its last value.
        fields[line.words[i].substr(0, equals)] = line.words[i].substr(equals + 1);
    }
    // Reads one numeric field and removes it from the map. The erase comes after the parse because
    // `found->second` is still needed there. A fallback is returned without the sign check.
    const auto take = [&](const char* key, bool required, double fallback) {
        const auto found = fields.find(key);
        if (found == fields.end()) {
            if (required) {
                throw SourceError{path, line.number,
                                  "voice '" + voice.name + "' needs '" + key + "='"};
            }
            return fallback;
        }
        const double value = parseNumber(found->second, path, line.number, key);
        fields.erase(found);
        if (value < 0.0) {
            throw SourceError{path, line.number, std::string(key) + " cannot be negative"};
        }
        return value;
    };
    // The wave is a word rather than a number, so it is handled apart from `take`, but it must be
    // erased too or the leftover check would reject it.
    const auto wave = fields.find("wave");
    if (wave == fields.end()) {
        throw SourceError{path, line.number, "voice '" + voice.name + "' needs 'wave='"};
    }
    const auto waveKind = waveNamed(wave->second);
    if (!waveKind) {
        throw SourceError{path, line.number, "unknown wave '" + wave->second + "'"};
    }
    voice.wave = *waveKind;
    fields.erase(wave);
    voice.volume = take("vol", true, 0.0);
    voice.attack = take("attack", true, 0.0);
    voice.decay = take("decay", true, 0.0);
    voice.sustain = take("sustain", true, 0.0);
    voice.release = take("release", true, 0.0);
    voice.duty = take("duty", false, 0.5);
    voice.gate = take("gate", false, 1.0);
    voice.vibrato = take("vibrato", false, 0.0);
    voice.vibratoRate = take("rate", false, 5.0);
    voice.lowpass = take("lowpass", false, 0.0);
    // The map is sorted, so with several unknown fields the message names the alphabetically
    // first, not the first on the line.
    if (!fields.empty()) {
        throw SourceError{path, line.number, "unknown voice field '" + fields.begin()->first + "'"};
    }
    // The gate must be above zero because renderNote divides by the held time it produces. A duty
    // strictly between 0 and 1 gives a square wave both of its levels.
    if (voice.sustain > 1.0 || voice.duty <= 0.0 || voice.duty >= 1.0 || voice.gate <= 0.0 ||
        voice.gate > 1.0) {
        throw SourceError{path, line.number, "sustain and gate must be in 0..1, duty inside it"};
    }
    return voice;
}

// Appends notes at the named voice's cursor and moves the cursor on, so a later line for the same
// voice continues where this one stopped.
void parseNotes(const SourceLine& line, const std::string& path, std::vector<Voice>& voices) {
    if (line.words.size() < 3) {
        throw SourceError{path, line.number, "'notes' needs a voice name and some notes"};
    }
    const auto voice = std::find_if(voices.begin(), voices.end(),
                                    [&](const Voice& v) { return v.name == line.words[1]; });
    if (voice == voices.end()) {
        throw SourceError{path, line.number, "no voice named '" + line.words[1] + "'"};
    }
    std::size_t first = 2;
    int repeats = 1;
    // An optional repeat count such as "x4" may precede the notes. It cannot be confused with a
    // note, as names start with A to G or are the rest "r".
    if (line.words[2].size() > 1 && line.words[2][0] == 'x') {
        repeats = parseInt(line.words[2].substr(1), path, line.number, "repeat count");
        if (repeats < 1 || repeats > 64) {
            throw SourceError{path, line.number, "repeat count must be 1..64"};
        }
        first = 3;
    }
    // Start beats are first measured from the beginning of this line and shifted for each repeat.
    // "x2 C4:1 r:1 E4:2" on a fresh voice stores C4 at 0 and E4 at 2, then again at 4 and 6, and
    // leaves the cursor at 8.
    std::vector<Note> bar;
    double barBeats = 0.0;
    for (std::size_t i = first; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        if (word == "|") {
            continue;  // a bar line, only there to help the eye
        }
        const std::vector<std::string> parts = splitOn(word, ':');
        if (parts.size() < 2 || parts.size() > 3) {
            throw SourceError{path, line.number, "a note is NAME:BEATS[:BEND], not '" + word + "'"};
        }
        const double beats = parseNumber(parts[1], path, line.number, "note length");
        if (beats <= 0.0 || beats > kMaxBeats) {
            throw SourceError{path, line.number, "note length must be positive in '" + word + "'"};
        }
        // A rest stores no note but still advances `barBeats` below, which is what leaves the gap.
        if (parts[0] != "r") {
            const auto pitch = pitchNamed(parts[0]);
            if (!pitch) {
                throw SourceError{path, line.number, "bad note name '" + parts[0] + "'"};
            }
            const double bend =
                parts.size() == 3 ? parseNumber(parts[2], path, line.number, "bend") : 0.0;
            bar.push_back(Note{barBeats, beats, *pitch, bend});
        }
        barBeats += beats;
    }
    for (int r = 0; r < repeats; ++r) {
        // Iterates by value: shifting the copy leaves `bar` relative for the next repeat.
        for (Note note : bar) {
            note.startBeat += voice->cursorBeat;
            voice->notes.push_back(note);
        }
        voice->cursorBeat += barBeats;
    }
}

bool parseYesNo(const SourceLine& line, const std::string& path) {
    if (line.words.size() == 2 && (line.words[1] == "yes" || line.words[1] == "no")) {
        return line.words[1] == "yes";
    }
    throw SourceError{path, line.number, "'loop' is yes or no"};
}

// Shared by 'tempo' and 'beats', so both must lie above 0 and at most kMaxBeats.
double parseSingle(const SourceLine& line, const std::string& path, const char* what) {
    if (line.words.size() != 2) {
        throw SourceError{path, line.number, std::string("'") + what + "' needs one number"};
    }
    const double value = parseNumber(line.words[1], path, line.number, what);
    if (value <= 0.0 || value > kMaxBeats) {
        throw SourceError{path, line.number, std::string(what) + " is out of range"};
    }
    return value;
}

Echo parseEcho(const SourceLine& line, const std::string& path) {
    if (line.words.size() != 4) {
        throw SourceError{path, line.number, "'echo' needs delay (beats), feedback and wet level"};
    }
    Echo echo{parseNumber(line.words[1], path, line.number, "echo delay"),
              parseNumber(line.words[2], path, line.number, "echo feedback"),
              parseNumber(line.words[3], path, line.number, "echo level")};
    // Feedback below 1 makes each repeat quieter than the last, and it keeps the logarithm in
    // withEcho negative so the number of passes is finite and positive. A wet level of 0 is
    // accepted and turns the echo off.
    if (echo.delayBeats <= 0.0 || echo.feedback < 0.0 || echo.feedback >= 0.95 || echo.wet < 0.0) {
        throw SourceError{path, line.number, "echo needs a positive delay and feedback below 0.95"};
    }
    return echo;
}

// ---- synthesis --------------------------------------------------------------------------

double envelopeAt(const Voice& voice, double t, double held) {
    // The level a note has while still held. With attack 0.1, decay 0.2 and sustain 0.5, time 0.2
    // gives 1 - 0.5 * 0.1 / 0.2 = 0.75. A zero attack or decay fails its comparison, so neither
    // division sees a zero.
    const auto attackDecay = [&](double at) {
        if (at < voice.attack) {
            return at / voice.attack;
        }
        if (at < voice.attack + voice.decay) {
            return 1.0 - (1.0 - voice.sustain) * (at - voice.attack) / voice.decay;
        }
        return voice.sustain;
    };
    if (t < held) {
        return attackDecay(t);
    }
    // A zero release ends the note at once and also keeps the division below from dividing by
    // zero.
    if (voice.release <= 0.0 || t >= held + voice.release) {
        return 0.0;
    }
    // The release falls from the level reached at `held`, not from sustain, so a note let go
    // during its attack does not jump. With attack 0.1 and held 0.05 it fades from 0.5.
    return attackDecay(held) * (1.0 - (t - held) / voice.release);
}

// Expects a phase from 0 up to 1 and returns a level from -1 to 1. The triangle starts at 1,
// reaches -1 at phase 0.5 and climbs back. Noise needs memory between samples, so renderNote
// supplies it instead.
double waveAt(Wave wave, double phase, double duty) {
    switch (wave) {
        case Wave::Square:
            return phase < duty ? 1.0 : -1.0;
        case Wave::Triangle:
            return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0;
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Noise:
            break;
    }
    return 0.0;
}

// Adds one note of a voice into `out`, starting at sample `start`.
void renderNote(const Voice& voice, const Note& note, double secondsPerBeat, std::size_t start,
                Random& random, std::vector<double>& out) {
    // The gate shortens only the sounding part; the next note's start is unaffected. One beat of
    // 0.5 s with gate 0.8 is held for 0.4 s, and the release follows that.
    const double held = note.beats * secondsPerBeat * voice.gate;
    const std::size_t length = static_cast<std::size_t>((held + voice.release) * kSampleRate) + 1;
    double phase = 0.0;
    // Drawn before the loop so that a noise note has a level before its phase first wraps.
    double noise = random.unit() * 2.0 - 1.0;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The bend, in semitones, grows linearly over the held time, then stays at its full value
        // through the release.
        double pitch = note.pitch + note.bend * std::min(t / held, 1.0);
        if (voice.vibrato > 0.0 && t > kVibratoDelaySeconds) {
            // The delay doubles as the ramp length: vibrato starts at 0.12 s and reaches full
            // depth at 0.24 s.
            const double ease = std::min((t - kVibratoDelaySeconds) / kVibratoDelaySeconds, 1.0);
            pitch += ease * voice.vibrato * std::sin(kTwoPi * voice.vibratoRate * t);
        }
        const double frequency = 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0);
        // Phase is accumulated step by step rather than computed from `t`, so a pitch changing
        // through bend or vibrato does not make the waveform jump.
        phase += frequency / kSampleRate;
        // The noise voice draws a fresh random level each time its phase wraps, so the note
        // name sets how bright the hiss is.
        if (phase >= 1.0) {
            // Removes all whole cycles, since a very high pitch can advance more than one per
            // sample and waveAt needs a phase below 1.
            phase -= std::floor(phase);
            if (voice.wave == Wave::Noise) {
                noise = random.unit() * 2.0 - 1.0;
            }
        }
        const double sample =
            voice.wave == Wave::Noise ? noise : waveAt(voice.wave, phase, voice.duty);
        // Adds rather than assigns, because a note's release may overlap the notes after it.
        out[start + i] += sample * envelopeAt(voice, t, held);
    }
}

// One-pole filter working in place: each output moves a fraction `alpha` of the way towards the
// input. A lower cutoff gives a smaller `alpha` and a duller sound. A cutoff of 0 would silence
// everything, so the caller skips the filter then.
void lowpass(std::vector<double>& samples, double cutoff) {
    const double alpha = 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
    double state = 0.0;
    for (double& s : samples) {
        state += alpha * (s - state);
        s = state;
    }
}

// Samples to keep past the tune's end: the longest release plus a 0.05 s margin, so a release of
// 0.3 s reserves 0.35 s.
std::size_t longestTail(const Tune& tune) {
    double tail = 0.0;
    for (const Voice& voice : tune.voices) {
        tail = std::max(tail, voice.release);
    }
    return static_cast<std::size_t>((tail + 0.05) * kSampleRate);
}

// Feedback echo. For a loop the echo runs around the loop several times so its repeats
// carry over the seam exactly as they would if the music really played on.
std::vector<double> withEcho(const std::vector<double>& dry, const Tune& tune) {
    // The empty check also protects the divisions and remainders by `n` below.
    if (tune.echo.wet <= 0.0 || dry.empty()) {
        return dry;
    }
    const std::size_t n = dry.size();
    const std::size_t delay = std::max<std::size_t>(
        1, static_cast<std::size_t>(tune.echo.delayBeats * tune.secondsPerBeat() * kSampleRate));
    // Enough trips around the loop for the carried-over echo to fade below hearing.
    const double repeatsNeeded = std::log(1e-5) / std::log(std::max(tune.echo.feedback, 1e-3));
    // With feedback 0.5, about 16.6 repeats are needed to fall to 1e-5. If the delay is an eighth
    // of the loop, that is 2.08 trips, rounded up to 3, plus the first: 4 passes.
    const std::size_t passes =
        tune.loop ? 1 + static_cast<std::size_t>(std::ceil(
                            repeatsNeeded * static_cast<double>(delay) / static_cast<double>(n)))
                  : 1;
    std::vector<double> echo(n, 0.0);  // echo[i] = dry[i-delay] + feedback * echo[i-delay]
    // The buffer is not cleared between passes: early samples read what the previous pass left at
    // the loop's end, and that is how the echo crosses the seam.
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!tune.loop && i < delay) {
                echo[i] = 0.0;
                continue;
            }
            // Adding `n` before subtracting keeps the unsigned value from wrapping, and the
            // remainder allows a delay longer than the loop. With n = 100, delay = 130 and i = 10,
            // this reads sample 80.
            const std::size_t from = (i + n - delay % n) % n;
            echo[i] = dry[from] + tune.echo.feedback * echo[from];
        }
    }
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = dry[i] + tune.echo.wet * echo[i];
    }
    return out;
}

}  // namespace

Tune parseTune(std::string_view text, const std::string& path) {
    Tune tune;
    // A missing 'loop' cannot be told from the flag's value alone, so its presence is tracked
    // separately.
    bool sawLoop = false;
    for (const SourceLine& line : splitSourceLines(text)) {
        if (line.words.empty()) {
            continue;
        }
        const std::string& keyword = line.words[0];
        if (keyword == "tempo") {
            tune.tempo = parseSingle(line, path, "tempo");
        } else if (keyword == "beats") {
            tune.beats = parseSingle(line, path, "beats");
        } else if (keyword == "loop") {
            tune.loop = parseYesNo(line, path);
            sawLoop = true;
        } else if (keyword == "echo") {
            tune.echo = parseEcho(line, path);
        } else if (keyword == "voice") {
            Voice voice = parseVoice(line, path);
            // parseNotes picks the first voice with a matching name, so a second one of the same
            // name could never receive notes.
            for (const Voice& other : tune.voices) {
                if (other.name == voice.name) {
                    throw SourceError{path, line.number,
                                      "voice '" + voice.name + "' is defined twice"};
                }
            }
            tune.voices.push_back(std::move(voice));
        } else if (keyword == "notes") {
            if (tune.beats <= 0.0) {
                throw SourceError{path, line.number, "'beats' must come before 'notes'"};
            }
            parseNotes(line, path, tune.voices);
            for (const Voice& voice : tune.voices) {
                // The small tolerance lets lengths such as thirds of a beat add up to the end
                // despite rounding.
                if (voice.cursorBeat > tune.beats + 1e-9) {
                    throw SourceError{path, line.number,
                                      "voice '" + voice.name + "' runs past the tune's end"};
                }
            }
        } else {
            throw SourceError{path, line.number, "unknown keyword '" + keyword + "'"};
        }
    }
    const int lastLine = static_cast<int>(splitSourceLines(text).size());
    if (tune.tempo <= 0.0) {
        throw SourceError{path, lastLine, "the tune has no 'tempo'"};
    }
    if (tune.beats <= 0.0) {
        throw SourceError{path, lastLine, "the tune has no 'beats'"};
    }
    if (!sawLoop) {
        throw SourceError{path, lastLine, "the tune does not say 'loop yes' or 'loop no'"};
    }
    return tune;
}

// Renders with room for the tail, then reduces to exactly `length` samples. Loudness is measured
// last, after folding, echo and fade, since each of them changes it.
std::vector<std::int16_t> synthesize(const Tune& tune) {
    const std::size_t length = static_cast<std::size_t>(std::llround(tune.seconds() * kSampleRate));
    const std::size_t tail = longestTail(tune);
    std::vector<double> mix(length + tail, 0.0);
    std::uint64_t seed = 1;
    for (const Voice& voice : tune.voices) {
        // Each voice gets its own buffer so its lowpass cannot touch the others, and its own seed,
        // set only by its place in the list: 7919, 15838 and so on. Reordering voices therefore
        // changes the noise.
        std::vector<double> part(mix.size(), 0.0);
        Random random{seed++ * 7919u};
        for (const Note& note : voice.notes) {
            // Computed from the beat position each time, not by adding up rounded lengths, so
            // timing errors do not build up.
            const auto start = static_cast<std::size_t>(
                std::llround(note.startBeat * tune.secondsPerBeat() * kSampleRate));
            renderNote(voice, note, tune.secondsPerBeat(), start, random, part);
        }
        if (voice.lowpass > 0.0) {
            lowpass(part, voice.lowpass);
        }
        for (std::size_t i = 0; i < mix.size(); ++i) {
            mix[i] += voice.volume * part[i];
        }
    }

    // A loop folds whatever rings on past its end back onto its start; a one-shot drops it.
    std::vector<double> body(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(length));
    if (tune.loop) {
        // The remainder lets a tail longer than the loop wrap around more than once.
        for (std::size_t i = 0; i < tail; ++i) {
            body[i % length] += mix[length + i];
        }
    }
    // Runs after the fold so that the echo also repeats the folded release, and before the fade so
    // that a one-shot's echoes fade out with it.
    body = withEcho(body, tune);
    if (!tune.loop) {
        // Never longer than the tune itself. `i` counts back from the end: a fade of 4 samples
        // would scale the last four by 0.75, 0.5, 0.25 and 0.
        const std::size_t fade =
            std::min(length, static_cast<std::size_t>(kEndFadeSeconds * kSampleRate));
        for (std::size_t i = 0; i < fade; ++i) {
            body[length - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
        }
    }

    double sumSquares = 0.0;
    double peak = 0.0;
    for (double s : body) {
        sumSquares += s * s;
        peak = std::max(peak, std::abs(s));
    }
    const double rms =
        body.empty() ? 0.0 : std::sqrt(sumSquares / static_cast<double>(body.size()));
    // Silence gets gain 0 instead of a division by zero. Where the loudness target would push the
    // peak past kPeakLimit, the limit wins and the tune ends up quieter than the target.
    double gain = rms > 0.0 ? kTargetRms / rms : 0.0;
    if (peak * gain > kPeakLimit) {
        gain = kPeakLimit / peak;
    }
    std::vector<std::int16_t> samples(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The clamp guards the narrowing to 16 bits. Scaling by 32767 keeps both signs symmetric,
        // so -1 becomes -32767.
        const double scaled = std::clamp(body[i] * gain, -1.0, 1.0) * 32767.0;
        samples[i] = static_cast<std::int16_t>(std::lround(scaled));
    }
    return samples;
}

}  // namespace assetgen
