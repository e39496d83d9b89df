#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <array>
#include <cstddef>
#include <utility>

#include "world/sprite_sheet.h"
#include "world/world.h"

// What drawing needs of the sheet and the colours; the rules never draw.

inline sf::IntRect CellRect(SheetCell cell) {
    return {{cell.column * kCellSize, cell.row * kCellSize}, {kCellSize, kCellSize}};
}

// All 576 tiles of the map, two triangles each, in place: made once, coloured at every draw.
sf::VertexArray TileVertices();

inline sf::Color ColourOf(Colour colour) { return {colour.r, colour.g, colour.b, colour.a}; }

// N slots of something drawn from the sheet (sprites, enemies, coins), each tied to it at birth.
template <typename Slot, std::size_t... I>
std::array<Slot, sizeof...(I)> MakeSlots(const sf::Texture& sheet, std::index_sequence<I...>) {
    return {{((void)I, Slot(sheet))...}};
}

template <typename Slot, std::size_t N>
std::array<Slot, N> MakeSlots(const sf::Texture& sheet) {
    return MakeSlots<Slot>(sheet, std::make_index_sequence<N>());
}
