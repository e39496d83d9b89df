#include "world/random_draw.h"

#include <cstdlib>
#include <utility>

namespace {

std::function<int()>& Source() {
    static std::function<int()> source;
    return source;
}

}  // namespace

int RandomDraw(int n) {
    const int raw = Source() ? Source()() : std::rand();
    return raw % n;
}

void SeedRandom(unsigned seed) { std::srand(seed); }

void SetRandomSource(std::function<int()> source) { Source() = std::move(source); }
