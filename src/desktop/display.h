#pragma once

// Whether a graphical display can be reached. Without one the media library would abort with
// X errors; the game says so plainly instead.
bool DisplayAvailable();
