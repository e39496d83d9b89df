#pragma once

#include <string>
#include <vector>

#include "world/world.h"

// Builds a world from a picture: '#' is wall, '.' is open. Rows and columns not drawn stay
// wall. Walls get alpha 255 and open tiles alpha 0 unless the test changes them.
void FillWorld(World& world, const std::vector<std::string>& rows);
