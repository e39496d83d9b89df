#include "world/random_draw.h"

#include <cstdlib>
#include <utility>

namespace {

// Each thread has its own: a run checked on a thread of its own plays its recorded numbers
// while the game's thread goes on drawing from rand() and recording what it draws.
std::function<int()>& Source() {
    thread_local std::function<int()> source;
    return source;
}

std::function<void(int, int)>& Observer() {
    thread_local std::function<void(int, int)> observer;
    return observer;
}

}  // namespace

int RandomDraw(int n) {
    const int raw = Source() ? Source()() : std::rand();
    if (Observer()) Observer()(raw, n);
    return raw % n;
}

void SeedRandom(unsigned seed) {
    // The generator is the whole process's: a thread that draws from a source of its own (a
    // run checked beside the game) must not reseed the one the game draws from.
    if (Source()) return;
    std::srand(seed);
}

void SetRandomSource(std::function<int()> source) { Source() = std::move(source); }

std::function<int()> TakeRandomSource() { return std::exchange(Source(), {}); }

void SetDrawObserver(std::function<void(int, int)> observer) { Observer() = std::move(observer); }

std::function<void(int, int)> TakeDrawObserver() { return std::exchange(Observer(), {}); }
