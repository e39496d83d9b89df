#pragma once

#include <string>
#include <string_view>

// A key is never kept, only its SHA-256; a run is known by the SHA-256 of what makes it a run.
std::string Sha256Hex(std::string_view bytes);

// `length` letters and digits drawn from the system's cryptographic source: tickets.
std::string RandomToken(int length);
// A number from 0 to 2 147 483 647 from the same source: a day's seed.
unsigned RandomSeed();
