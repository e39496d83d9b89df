#include "world/world.h"

#include "world/random_draw.h"

namespace {

constexpr int kRoomCarves = 30;
constexpr int kMaxRetries = 100;  // a carve tests at most 101 proposals

bool InMap(int column, int row) {
    return column >= 0 && column < kMapCols && row >= 0 && row < kMapRows;
}

}  // namespace

void World::Generate() {
    wallColour = kBlack;

    const int x = RandomDraw(16) + 8;
    const int y = RandomDraw(4) + 6;
    const int w = RandomDraw(3) + 3;
    const int h = RandomDraw(3) + 3;

    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapCols; ++column) {
            tiles[column][row].solid = 1;
            tiles[column][row].alpha = static_cast<std::uint8_t>(255 - RandomDraw(25));
        }
    }
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            Open(column, row, RandomDraw(32));
        }
    }

    spawnX = static_cast<float>((RandomDraw(w) + x) * kTileSize);
    spawnY = static_cast<float>((RandomDraw(h) + y) * kTileSize);
    room = {x, y, w, h};

    for (int i = 0; i < kRoomCarves; ++i) {
        CarveRoom(room.x, room.y, room.w, room.h);
    }

    OpenPinchPoints();
}

void World::OpenPinchPoints() {
    // Two walls touching only at a corner would pinch the cave shut for a walker; open any
    // 2 x 2 checkerboard. Later blocks see what earlier ones opened.
    for (int r = 0; r < kMapRows - 1; ++r) {
        for (int c = 0; c < kMapCols - 1; ++c) {
            const bool topLeft = tiles[c][r].solid;
            const bool topRight = tiles[c + 1][r].solid;
            const bool bottomLeft = tiles[c][r + 1].solid;
            const bool bottomRight = tiles[c + 1][r + 1].solid;
            const bool checkerboard =
                topLeft == bottomRight && topRight == bottomLeft && topLeft != topRight;
            if (checkerboard) {
                Open(c, r, RandomDraw(32));
                Open(c + 1, r, RandomDraw(32));
                Open(c, r + 1, RandomDraw(32));
                Open(c + 1, r + 1, RandomDraw(32));
            }
        }
    }
}

bool World::CarveRoom(int x, int y, int w, int h) {
    if (h < 1) h = 1;
    if (w < 1) w = 1;

    int d = 0, nw = 0, nh = 0;
    for (int retries = 0;; ++retries) {
        d = RandomDraw(4);
        nw = RandomDraw(4) + 3;
        nh = RandomDraw(4) + 3;
        if (RandomDraw(5) < 3) {  // three times in five a corridor, one tile thick
            if (RandomDraw(2) == 1) {
                nh = 1;
            } else {
                nw = 1;
            }
        }
        if (retries > kMaxRetries) return false;

        const bool fits = (d == 0 && y - nh > 0 && x + nw + w < kMapCols) ||
                          (d == 1 && x + nw + w < kMapCols && y + nh + h < kMapRows) ||
                          (d == 2 && x - nw > 0 && y + nh + h < kMapRows) ||
                          (d == 3 && x - nw > 0 && y - nh > 0);
        if (fits) break;
    }

    int nx = 0, ny = 0;
    switch (d) {
        case 0:  // above
            nx = x - 1 + RandomDraw(w + 1);
            ny = y - nh;
            break;
        case 1:  // to the right
            nx = x + w;
            ny = y - 1 + RandomDraw(h + 1);
            break;
        case 2:  // below
            nx = x + 1 - RandomDraw(nw + 1);
            ny = y + h;
            break;
        default:  // to the left
            nx = x - nw;
            ny = y + 1 - RandomDraw(nh + 1);
            break;
    }

    // Pulling back by the previous room's size as well keeps column 31 and row 17 walls.
    while (ny + nh + h > kMapRows)
        --ny;
    while (nx + nw + w > kMapCols)
        --nx;

    for (int row = ny; row < ny + nh; ++row) {
        for (int column = nx; column < nx + nw; ++column) {
            Open(column, row, RandomDraw(32) + 32);
        }
    }
    room = {nx, ny, nw, nh};
    return true;
}

void World::Open(int column, int row, int alpha) {
    // A rectangle can reach past the top or left edge. The draw for such a cell has already
    // been made, so the rest of the cave comes out the same; only the write is skipped.
    if (!InMap(column, row)) return;
    tiles[column][row].alpha = static_cast<std::uint8_t>(alpha);
    tiles[column][row].solid = 0;
}

bool World::IsSolidAt(float px, float py) const {
    // Truncation toward zero: everything from -15.99 to 15.99 is column (or row) 0.
    const int column = static_cast<int>(px / kTileSize);
    const int row = static_cast<int>(py / kTileSize);
    if (!InMap(column, row)) return true;
    return tiles[column][row].solid != 0;
}
