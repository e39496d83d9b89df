/*
 * Lays the cave's tiles out as one triangle list and paints it for each draw. TileVertices() fixes
 * the positions; World::Draw() then walks rows, columns and corners in the same order, so its
 * running index lands on the six vertices of the tile whose opacity it has just read. The loops
 * must therefore change together, and the array handed to Draw() needs all 32 x 18 x 6 = 3456
 * vertices.
 */
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include "world/sheet_drawing.h"
#include "world/world.h"

namespace {

// A tile is painted with the wall colour multiplied by itself, so walls come out a darker shade.
std::uint8_t Squared(std::uint8_t channel) {
    // Adding 127 rounds to the nearest value: 14 gives (196 + 127) / 255 = 1, where plain division
    // would give 0.
    return static_cast<std::uint8_t>((channel * channel + 127) / 255);
}

// A tile is two triangles: top-left, top-right, bottom-right and top-left, bottom-right,
// bottom-left.
constexpr int kVerticesPerTile = 6;
constexpr int kTileCorners[kVerticesPerTile][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};

}  // namespace

sf::VertexArray TileVertices() {
    sf::VertexArray tiles(sf::PrimitiveType::Triangles,
                          std::size_t{kMapCols} * kMapRows * kVerticesPerTile);
    std::size_t vertex = 0;
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapCols; ++column) {
            for (int i = 0; i < kVerticesPerTile; ++i) {
                tiles[vertex++].position = {
                    static_cast<float>((column + kTileCorners[i][0]) * kTileSize),
                    static_cast<float>((row + kTileCorners[i][1]) * kTileSize)};
            }
        }
    }
    return tiles;
}

void World::Draw(sf::RenderTarget& target, sf::VertexArray& vertices) const {
    const sf::Color shade(Squared(wallColour.r), Squared(wallColour.g), Squared(wallColour.b));
    std::size_t vertex = 0;
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapCols; ++column) {
            sf::Color colour = shade;
            // Open tiles are painted as well, only fainter, at the 0..63 they were carved with.
            colour.a = tiles[column][row].alpha;
            for (int i = 0; i < kVerticesPerTile; ++i)
                vertices[vertex++].color = colour;
        }
    }
    target.draw(vertices);
}
