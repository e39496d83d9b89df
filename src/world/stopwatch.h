#pragma once

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

// Where the game's clocks read the time. Every clock reads the moment its frame began, so one
// frame sees one time however long its steps take, and a recorded run can give each frame back
// its own moment. The game ticks a steady clock whose zero is the moment start-up readies its
// clocks; tests and replays switch to scripted time and set it by hand, so no test ever sleeps.
//
// A slower game runs its time slower by the same share as its frames, so each frame still sees
// a thirtieth of a second go by and every clock keeps its meaning in frames.
struct TimeSource {
    bool scripted = false;
    sf::Time now;  // the moment of the current frame
    sf::Clock steady;
    sf::Time steadyBefore;  // the steady clock at the frame before
    int pacePercent = 100;  // how fast the game's time runs against the steady clock

    explicit TimeSource(bool scriptedTime = false) : scripted(scriptedTime) {}

    sf::Time Now() const { return now; }
    // The game's zero hour; scripted time keeps its own.
    void Start() {
        if (scripted) return;
        steady.restart();
        now = sf::Time();
        steadyBefore = sf::Time();
    }
    // A new frame begins.
    void Tick() {
        if (scripted) return;
        const sf::Time steadyNow = steady.getElapsedTime();
        const sf::Time passed = steadyNow - steadyBefore;
        steadyBefore = steadyNow;
        now += pacePercent == 100 ? passed
                                  : sf::microseconds(passed.asMicroseconds() * pacePercent / 100);
    }
    void Advance(float seconds) { now += sf::seconds(seconds); }
};

// A stopwatch on the game's time: Reset() sets it to zero, Seconds() reads how long since.
struct Stopwatch {
    const TimeSource* time = nullptr;
    sf::Time start;

    explicit Stopwatch(const TimeSource& source) : time(&source), start(source.Now()) {}
    void Reset() { start = time->Now(); }
    float Seconds() const { return (time->Now() - start).asSeconds(); }
};
