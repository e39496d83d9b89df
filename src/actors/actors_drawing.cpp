// How the actors look: each drawn from its cell of the sprite sheet where the rules put it.
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "actors/enemy.h"
#include "actors/pickups.h"
#include "actors/player.h"
#include "world/sheet_drawing.h"

namespace {

// Each Draw passes its cell and position to DrawCell, whose short-lived sprite only points at the
// sheet, so the texture must outlive the call.
void DrawCell(sf::RenderTarget& target, const sf::Texture& sheet, SheetCell cell, float x,
              float y) {
    sf::Sprite sprite(sheet, CellRect(cell));
    // A sprite's origin defaults to its top left corner, so x and y place that corner, not the
    // centre.
    sprite.setPosition({x, y});
    target.draw(sprite);
}

}  // namespace

void Player::Draw(sf::RenderTarget& target, const sf::Texture& sheet) const {
    DrawCell(target, sheet, Cell(), x, y);
}

void Enemy::Draw(sf::RenderTarget& target, const sf::Texture& sheet) const {
    if (!active) return;
    DrawCell(target, sheet, Cell(), x, y);
}

// Has no active check, unlike Enemy and Coin: every call draws, so the caller decides whether a
// heart shows.
void Heart::Draw(sf::RenderTarget& target, const sf::Texture& sheet) const {
    DrawCell(target, sheet, kHeartCell, x, y);
}

void Coin::Draw(sf::RenderTarget& target, const sf::Texture& sheet) const {
    if (!active) return;
    DrawCell(target, sheet, kCoinCell, x, y);
}
