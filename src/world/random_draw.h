#pragma once

#include <functional>

// Every random number in the game is one call of RandomDraw(n), which is rand() % n. The order of
// the draws is part of how the game behaves: the same seed carves the same caves and places the
// same coins and enemies.
int RandomDraw(int n);

// Seeds the runtime's generator; the game does this once at start-up with the calendar time.
// A thread that draws from a source of its own (below) leaves the generator alone.
void SeedRandom(unsigned seed);

// Tests replace the raw draws (what rand() would return) with a scripted sequence. An empty
// function puts rand() back.
void SetRandomSource(std::function<int()> source);
// Takes the source away (rand() draws again), and gives it back to whoever wants to put it back
// later: a run watched in the middle of today's caves hands the day's generator back after.
std::function<int()> TakeRandomSource();

// Sees every draw as it is made: the raw number and the n it was reduced by. The recording of a
// run keeps them; the draws themselves are unchanged.
void SetDrawObserver(std::function<void(int raw, int n)> observer);
// Takes the observer away, and gives it back to whoever wants to put it back later.
std::function<void(int raw, int n)> TakeDrawObserver();
// The source and the observer are the calling thread's own: another thread may play a recorded
// run's rules while the game goes on.
