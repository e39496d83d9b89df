#include "world/random_draw.h"

#include <cstdlib>
#include <utility>

namespace {

std::function<int()>& Source() {
    static std::function<int()> source;
    return source;
}

std::function<void(int, int)>& Observer() {
    static std::function<void(int, int)> observer;
    return observer;
}

}  // namespace

int RandomDraw(int n) {
    const int raw = Source() ? Source()() : std::rand();
    if (Observer()) Observer()(raw, n);
    return raw % n;
}

void SeedRandom(unsigned seed) { std::srand(seed); }

void SetRandomSource(std::function<int()> source) { Source() = std::move(source); }

void SetDrawObserver(std::function<void(int, int)> observer) { Observer() = std::move(observer); }
