#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>

// Makes a line feed in the text start a new line exactly one character size lower, whatever
// line gap the font itself asks for. The title's eight lines at size 32 only fit the window
// that way.
inline void UseOneSizeLineStep(sf::Text& text, const sf::Font& font) {
    const float fontStep = font.getLineSpacing(text.getCharacterSize());
    if (fontStep > 0) text.setLineSpacing(static_cast<float>(text.getCharacterSize()) / fontStep);
}
