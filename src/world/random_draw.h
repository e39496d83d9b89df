#pragma once

#include <functional>

// Every random number in the game is one call of RandomDraw(n), which is rand() % n. The order of
// the draws is part of how the game behaves: the same seed carves the same caves and places the
// same coins and enemies.
int RandomDraw(int n);

// Seeds the runtime's generator; the game does this once at start-up with the calendar time.
void SeedRandom(unsigned seed);

// Tests replace the raw draws (what rand() would return) with a scripted sequence. An empty
// function puts rand() back.
void SetRandomSource(std::function<int()> source);

// Sees every draw as it is made: the raw number and the n it was reduced by. The recording of a
// run keeps them; the draws themselves are unchanged.
void SetDrawObserver(std::function<void(int raw, int n)> observer);
