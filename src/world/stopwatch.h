#pragma once

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

// Where the game's clocks read the time. The game runs on a steady clock; tests switch to
// scripted time and advance it by hand, so no test ever sleeps.
struct TimeSource {
    bool scripted = false;
    sf::Time scriptedNow;
    sf::Clock steady;

    explicit TimeSource(bool scriptedTime = false) : scripted(scriptedTime) {}

    sf::Time Now() const { return scripted ? scriptedNow : steady.getElapsedTime(); }
    void Advance(float seconds) { scriptedNow += sf::seconds(seconds); }
};

// A stopwatch on the game's time: Reset() sets it to zero, Seconds() reads how long since.
struct Stopwatch {
    const TimeSource* time = nullptr;
    sf::Time start;

    explicit Stopwatch(const TimeSource& source) : time(&source), start(source.Now()) {}
    void Reset() { start = time->Now(); }
    float Seconds() const { return (time->Now() - start).asSeconds(); }
};
