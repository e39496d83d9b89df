/*
 * Paints the title picture, a cave scene, from a parsed plan and the sprite sheet. The plan is
 * read and checked in full first; painting then happens on a small canvas whose pixels are blown
 * up by the plan's scale at the end. The canvas holds colours and a parallel rock mask: carving
 * fills the mask, and the later stages read it to tell rock from air. Shapes and textures come
 * from noise that depends only on seed and position, while placements are drawn from one running
 * generator, so the order of those draws is part of the picture.
 */
#include "assetgen/title_picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "assetgen/random.hpp"
#include "assetgen/source_error.hpp"
#include "media/sfml_compat.h"

namespace assetgen {
namespace {

// ---- parsing ----------------------------------------------------------------------------

std::vector<int> wholeNumbers(const SourceLine& line, std::size_t count, const std::string& path) {
    // The keyword itself is one of the words, hence count + 1. Surplus numbers are refused just
    // like missing ones.
    if (line.words.size() != count + 1) {
        throw SourceError{path, line.number,
                          "'" + line.words[0] + "' needs " + std::to_string(count) + " numbers"};
    }
    std::vector<int> values;
    for (std::size_t i = 1; i <= count; ++i) {
        values.push_back(parseInt(line.words[i], path, line.number, line.words[0].c_str()));
    }
    return values;
}

// Returns the colour and hands its name back through the last parameter. Names outside
// kTitleColorNames are refused, so a misspelt one is reported on its own line and not just as a
// missing colour later.
sf::Color parseNamedColor(const SourceLine& line, const std::string& path, std::string& name) {
    if (line.words.size() != 5) {
        throw SourceError{path, line.number, "'color' needs a name, red, green and blue"};
    }
    name = line.words[1];
    if (std::find(kTitleColorNames.begin(), kTitleColorNames.end(), name) ==
        kTitleColorNames.end()) {
        throw SourceError{path, line.number, "the painter has no colour called '" + name + "'"};
    }
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int value = parseInt(line.words[i + 2], path, line.number, "colour channel");
        if (value < 0 || value > 255) {
            throw SourceError{path, line.number,
                              "colour channel " + line.words[i + 2] + " is outside 0..255"};
        }
        rgb[i] = static_cast<std::uint8_t>(value);
    }
    return sf::Color(rgb[0], rgb[1], rgb[2]);
}

// ---- painting helpers ---------------------------------------------------------------------

// 4x4 ordered dither thresholds in (0, 1): blends between two flat colours the way old
// consoles did, so the picture keeps the hard pixels of the sprites.
double bayer(int x, int y) {
    // The masks repeat the pattern every four pixels. Adding a half keeps the result off both
    // ends: entry 0 gives 0.03125 and entry 15 gives 0.96875.
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

// Callers may pass a t beyond 1, as the band sums in the shading steps can; clamping turns that
// into plain b and keeps the channels within 0..255.
sf::Color mix(sf::Color a, sf::Color b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
    };
    return sf::Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
}

// Smooth random values in [0, 1]: lattice values from the seed, eased in between.
struct Noise {
    std::uint64_t seed = 0;

    // Starts a fresh generator from seed and position, so a lattice point has the same value
    // however often and in whatever order it is asked for. The painter's running generator is not
    // touched. Negative coordinates wrap in the unsigned cast, which is well defined.
    double lattice(int x, int y) const {
        Random r{seed ^ (static_cast<std::uint64_t>(x) * 0x9E3779B1ull) ^
                 (static_cast<std::uint64_t>(y) * 0x85EBCA77C2B2AE63ull)};
        return r.unit();
    }
    // Blends the four lattice points around (x, y), first along x and then along y. floor, unlike
    // a plain cast, keeps the fractions within 0..1 for negative positions too. The easing is flat
    // at both ends, so neighbouring lattice squares meet without a crease; a fraction of 0.25
    // becomes about 0.16.
    double at(double x, double y) const {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const auto ease = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double fx = ease(x - x0);
        const double fy = ease(y - y0);
        const double top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
        const double bottom =
            lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    // Two octaves: broad shapes with a little roughness on top.
    double rough(double x, double y) const { return (2.0 * at(x, y) + at(2.7 * x, 2.7 * y)) / 3.0; }
};

// The small picture: colours and rock mask, both stored row by row and sharing one index. at()
// does no range check, so callers either loop within the size or test with inside() or isRock()
// first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<sf::Color> pixels;
    std::vector<bool> rock;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::size_t at(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
    // Positions outside count as rock. The picture's border therefore gets no lit rim, searches
    // through air stop at the edge, and a false result also proves that the position can be
    // indexed.
    bool isRock(int x, int y) const { return inside(x, y) ? rock[at(x, y)] : true; }
    void set(int x, int y, sf::Color c) {
        if (inside(x, y)) {
            pixels[at(x, y)] = c;
        }
    }
};

// Holds what the painting steps share. plan is a reference and must outlive the painter. The steps
// are meant to run in the order paintTitle calls them; an extra draw from random in one of them
// shifts the placements that follow.
struct Painter {
    const TitlePlan& plan;
    Canvas canvas;
    Noise noise;
    Random random;

    sf::Color color(const char* name) const { return plan.colors.at(name); }

    // The cave behind the cave: a darker second row of rock teeth gives the scene depth.
    void paintBackground() {
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // Runs from 0 in the top row to 1 in the bottom row. Squaring it below holds the
                // sky colour longer: halfway down, the blend is only a quarter of the way to
                // "deep".
                const double t = static_cast<double>(y) / (canvas.height - 1);
                sf::Color c = mix(color("sky"), color("deep"), t * t);
                // The noise moves the edge of the hanging teeth between rows 16 and 42. The fixed
                // second coordinates, 40 here and 60 for the floor, pick separate strips of noise
                // so that the two edges do not follow each other.
                const double backCeiling = 16.0 + 26.0 * noise.rough(x / 9.0, 40.0);
                const double backFloor = canvas.height - 10.0 - 22.0 * noise.rough(x / 11.0, 60.0);
                // Inside this rectangle the rising teeth are left out, and the threshold for the
                // lighter patches goes up from 0.66 to 0.80, which leaves fewer of them behind the
                // text.
                const bool calm = plan.calm.contains(x, y);
                // The back wall's rock, hanging from above or rising from below.
                const bool backRock = (y < backCeiling && !(calm && y > plan.calm.top - 6)) ||
                                      (y > backFloor && !calm);
                if (backRock) {
                    c = color("far");
                } else if (noise.rough(x / 14.0, y / 7.0) >
                           (calm ? 0.80 : 0.66) + 0.08 * bayer(x, y)) {
                    c = mix(c, color("far"), 0.5);
                }
                canvas.pixels[canvas.at(x, y)] = c;
            }
        }
    }

    // Marks rows yFrom up to but not including yTo in one column. The range is clipped to the
    // canvas, and a column outside it is ignored, so a spike near the edge may stick out.
    void fillRock(int x, int yFrom, int yTo) {
        for (int y = std::max(yFrom, 0); y < std::min(yTo, canvas.height); ++y) {
            if (canvas.inside(x, y)) {
                canvas.rock[canvas.at(x, y)] = true;
            }
        }
    }

    // A stalactite (down) or stalagmite (up) tapering from its base to a point.
    void spike(int centre, int halfWidth, int length, int base, int direction) {
        // The power bends the sides inwards, so the tip is thin and the base flares. With a half
        // width of 2 and a length of 20, the middle column reaches 20 rows, its neighbours 10 and
        // the outer ones 3.
        for (int dx = -halfWidth; dx <= halfWidth; ++dx) {
            const double taper = 1.0 - std::abs(dx) / (halfWidth + 1.0);
            const int reach = static_cast<int>(std::lround(length * std::pow(taper, 1.6)));
            if (direction > 0) {
                fillRock(centre + dx, 0, base + reach);
            } else {
                fillRock(centre + dx, base - reach, canvas.height);
            }
        }
    }

    // First open row under the ceiling. It uses noise only, so the carving loop and the
    // stalactites get the same answer for a column.
    int ceilingAt(int x) const { return 4 + static_cast<int>(9.0 * noise.rough(x / 22.0, 3.0)); }

    // First rock row of the floor in a column: the ledge top between its two ends, the low cave
    // floor far away, and an eased slope between them. Seven pixels from the ledge is half of
    // kSlope, so the floor there lies midway between top and low.
    int floorAt(int x) const {
        const int low = canvas.height - 3 - static_cast<int>(4.0 * noise.rough(x / 16.0, 9.0));
        const int top = plan.ledgeTop + static_cast<int>(3.0 * noise.rough(x / 6.0, 11.0));
        const auto rise = [](double t) { return t * t * (3.0 - 2.0 * t); };
        constexpr double kSlope = 14.0;  // how far the ledge's flanks spread
        if (x >= plan.ledgeLeft && x <= plan.ledgeRight) {
            return top;
        }
        const double away = x < plan.ledgeLeft ? plan.ledgeLeft - x : x - plan.ledgeRight;
        if (away < kSlope) {
            return static_cast<int>(std::lround(top + (low - top) * rise(away / kSlope)));
        }
        return low;
    }

    // How long a spike may hang at x without reaching into the quiet text area.
    int spikeRoom(int x, int halfWidth, int base, int wanted) const {
        // Looks at the spike's whole width, not just its centre. With the quiet area starting at
        // row 40 and a base at row 10, a wanted length of 38 is cut to 27. The result can be
        // negative when the ceiling is close to the area; carveRock then drops the spike.
        const bool overCalm = x + halfWidth >= plan.calm.left && x - halfWidth < plan.calm.right;
        return overCalm ? std::min(wanted, plan.calm.top - 3 - base) : wanted;
    }

    // Fills the rock mask and no colours: ceiling and floor by column, side walls by row, then
    // spikes on top of both. Rock is only ever added, so overlapping shapes merge.
    void carveRock() {
        for (int x = 0; x < canvas.width; ++x) {
            fillRock(x, 0, ceilingAt(x));
            fillRock(x, floorAt(x), canvas.height);
        }
        for (int y = 0; y < canvas.height; ++y) {
            const int left = 2 + static_cast<int>(4.0 * noise.rough(5.0, y / 9.0));
            // The right wall leans in towards the bottom to frame the heart's ledge.
            const int lean = std::max(0, y - canvas.height / 2) / 5;
            // The lean adds one column of rock for every five rows below the middle. On a canvas
            // 90 rows high, row 85 is 40 below it and gets 8 extra columns.
            const int right =
                canvas.width - 4 - lean - static_cast<int>(9.0 * noise.rough(17.0, y / 12.0));
            for (int x = 0; x < canvas.width; ++x) {
                if (x < left || x >= right) {
                    canvas.rock[canvas.at(x, y)] = true;
                }
            }
        }
        constexpr int kStalactites = 22;
        for (int i = 0; i < kStalactites; ++i) {
            const int x = random.between(0, canvas.width - 1);
            const int halfWidth = random.between(1, 4);
            const int base = ceilingAt(x);
            const int length = spikeRoom(x, halfWidth, base, random.between(8, 38));
            if (length > 2) {
                // The room left is an upper bound, and the real length is drawn between half of it
                // and all of it. A room of 27 gives a spike of 13 to 27 rows.
                spike(x, halfWidth, random.between(length / 2, length), base, +1);
            }
        }
        constexpr int kStalagmites = 7;
        for (int i = 0; i < kStalagmites; ++i) {
            // Stalagmites start at the right edge of the quiet area, so none is centred under the
            // text.
            const int x = random.between(plan.calm.right, canvas.width - 1);
            if (x > plan.ledgeLeft - 4 && x < plan.ledgeRight + 4) {
                continue;  // the heart's ledge stays a clear stage
            }
            spike(x, random.between(1, 3), random.between(5, 16), floorAt(x) + 1, -1);
        }
    }

    // Distance from a rock pixel to the nearest air, diagonals included: 1 at the surface, 2 just
    // behind it and 3 for anything deeper. Rings are searched from the inside out, so the first
    // air found gives the answer.
    int rockDepth(int x, int y) const {
        constexpr int kDeep = 3;
        for (int d = 1; d < kDeep; ++d) {
            for (int dy = -d; dy <= d; ++dy) {
                for (int dx = -d; dx <= d; ++dx) {
                    if (!canvas.isRock(x + dx, y + dy)) {
                        return d;
                    }
                }
            }
        }
        return kDeep;
    }

    // Strength of the heart's light: 1 at its centre, 0.25 at half the radius and 0 from the
    // radius outwards. The division relies on parseTitlePlan having refused a radius that is not
    // positive.
    double glowAt(int x, int y) const {
        const double d = std::hypot(x - plan.glowX, y - plan.glowY) / plan.glowRadius;
        return d >= 1.0 ? 0.0 : (1.0 - d) * (1.0 - d);
    }

    // Rock: a lit rim, a body and a dark speckled core; the heart's light warms the rims.
    void shadeRock() {
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                if (!canvas.rock[canvas.at(x, y)]) {
                    continue;
                }
                const int depth = rockDepth(x, y);
                sf::Color c = color("rockdark");
                if (depth == 1) {
                    // Only surface pixels with air directly above get the rim colour; undersides
                    // and sides get the plain rock colour.
                    c = canvas.isRock(x, y - 1) ? color("rock") : color("rim");
                } else if (depth == 2 || noise.at(x / 3.0, y / 2.0) > 0.72 + 0.1 * bayer(x, y)) {
                    c = color("rock");
                }
                const double light = glowAt(x, y) * (depth == 1 ? 1.6 : 0.7);
                // Cutting to whole bands after adding the dither gives stepped light with
                // patterned borders. At the glow's centre a surface pixel has 1.6 * 4 = 6.4, so it
                // falls in band 6 or 7; band 7 asks for 1.12 and mix limits it to 1.
                const int band = static_cast<int>(light * 4.0 + bayer(x, y) * 0.9);
                canvas.pixels[canvas.at(x, y)] = mix(c, color("glow"), band * 0.16);
            }
        }
    }

    void shadeGlow() {
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // Rock has already received its light in shadeRock; a second helping here would
                // wash out the rims.
                if (canvas.rock[canvas.at(x, y)]) {
                    continue;
                }
                // At half the radius the light is 0.25 * 6 = 1.5, so the dither sends pixels to
                // band 1 or band 2 and the edge between the two breaks up.
                const int band = static_cast<int>(glowAt(x, y) * 6.0 + bayer(x, y) * 0.9);
                auto& c = canvas.pixels[canvas.at(x, y)];
                c = mix(c, color("glow"), band * 0.085);
            }
        }
    }

    // Two columns wide: a light one of full height and a dark one to its right that stops a pixel
    // short, which leaves a point at the tip. set() drops whatever falls outside the canvas.
    void crystal(int x, int y, int height, int direction) {
        for (int i = 0; i < height; ++i) {
            const int row = y + direction * i;
            canvas.set(x, row, color("crystal"));
            if (i < height - 1) {
                canvas.set(x + 1, row, color("crystaldark"));
            }
        }
    }

    // (x, y) is the air pixel that touches the rock, so the crystal's root and not its tip.
    struct CrystalSite {
        int x = 0;
        int y = 0;
        int direction = 0;  // -1 grows up from a floor, +1 hangs from a ceiling
        int height = 0;
        int sideHeight = 0;  // a smaller shard beside it, or 0
    };

    // Crystals grow where open air meets rock: up from floors, down from ceilings.
    std::vector<CrystalSite> findCrystalSites() {
        constexpr int kClusters = 12;
        std::vector<CrystalSite> sites;
        // The limit on attempts ends the search in a cave with few suitable places; the result may
        // then hold fewer than kClusters sites, or none.
        for (int attempt = 0; attempt < 200 && static_cast<int>(sites.size()) < kClusters;
             ++attempt) {
            const int x = random.between(4, canvas.width - 6);
            const int direction = random.unit() < 0.5 ? -1 : +1;
            // Walks from the middle row against the growing direction until it meets rock. For a
            // crystal that grows up, direction is -1, so y increases towards the floor.
            int y = canvas.height / 2;
            while (canvas.inside(x, y) && !canvas.isRock(x, y)) {
                y -= direction;
            }
            y += direction;  // back into the air next to the rock
            // A crystal is two pixels wide, so both columns need air at the root and rock behind
            // it. The remaining tests keep clusters out of the quiet area and off the ledge. They
            // also catch a start inside rock, where the walk above does not move.
            if (!canvas.inside(x, y) || canvas.isRock(x, y) || canvas.isRock(x + 1, y) ||
                !canvas.isRock(x + 1, y - direction) || plan.calm.contains(x, y) ||
                plan.calm.contains(x + 3, y + direction * 6) ||
                (x > plan.ledgeLeft - 2 && x < plan.ledgeRight + 2)) {
                continue;
            }
            CrystalSite site{x, y, direction, random.between(3, 7), 0};
            // The side shard starts two columns to the right and needs air in both of its own
            // columns and rock behind the first.
            if (!canvas.isRock(x + 2, y) && !canvas.isRock(x + 3, y) &&
                canvas.isRock(x + 2, y - direction)) {
                site.sideHeight = random.between(2, 4);
            }
            sites.push_back(site);
        }
        return sites;
    }

    // Each crystal lights a small cold halo in the air around it.
    void crystalHalos(const std::vector<CrystalSite>& sites) {
        constexpr double kHaloRadius = 9.0;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                if (canvas.rock[canvas.at(x, y)] || plan.calm.contains(x, y)) {
                    continue;
                }
                // Starting at the radius means that a pixel out of reach, or a cave without
                // crystals, gets light 0. The dither alone stays below 1, so its band is 0 and the
                // colour does not change.
                double nearest = kHaloRadius;
                for (const CrystalSite& site : sites) {
                    // Distance is measured from the middle of the crystal. One rooted at row 50
                    // that grows up 6 pixels has its centre at row 47.
                    const double cy = site.y + site.direction * site.height / 2.0;
                    nearest = std::min(nearest, std::hypot(x - site.x - 0.5, y - cy));
                }
                const double light = 1.0 - nearest / kHaloRadius;
                const int band = static_cast<int>(light * 3.0 + bayer(x, y) * 0.9);
                auto& c = canvas.pixels[canvas.at(x, y)];
                c = mix(c, color("crystaldark"), band * 0.14);
            }
        }
    }

    void growCrystals() {
        const std::vector<CrystalSite> sites = findCrystalSites();
        // Halos go down before the crystals, so the crystals cover them and keep their flat
        // colours.
        crystalHalos(sites);
        for (const CrystalSite& site : sites) {
            crystal(site.x, site.y, site.height, site.direction);
            if (site.sideHeight > 0) {
                crystal(site.x + 2, site.y, site.sideHeight, site.direction);
            }
        }
    }

    // Floating specks of light, thicker around the heart.
    void scatterMotes() {
        constexpr int kMotes = 150;
        for (int i = 0; i < kMotes; ++i) {
            const int x = random.between(0, canvas.width - 1);
            const int y = random.between(0, canvas.height - 1);
            if (canvas.isRock(x, y) || plan.calm.contains(x, y)) {
                continue;
            }
            const double near = glowAt(x, y);
            // Far from the heart a quarter of the specks survive. The chance reaches 1 where the
            // glow is 0.25, at half its radius, and inside that none is dropped here.
            if (random.unit() > 0.25 + near * 3.0) {
                continue;
            }
            auto& c = canvas.pixels[canvas.at(x, y)];
            c = mix(c, color("mote"), 0.45 + 0.55 * random.unit());
            // About one speck in eight becomes a small cross with fainter arms.
            if (random.unit() < 0.12) {
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    // Also serves as the range check for the index below, since positions outside
                    // the canvas count as rock.
                    if (!canvas.isRock(x + dx, y + dy)) {
                        auto& arm = canvas.pixels[canvas.at(x + dx, y + dy)];
                        arm = mix(arm, color("mote"), 0.35);
                    }
                }
            }
        }
    }

    // Edges fall into shadow so the eye rests on the middle and the glow.
    void vignette() {
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const double dx = (x - canvas.width / 2.0) / (canvas.width / 2.0);
                const double dy = (y - canvas.height / 2.0) / (canvas.height / 2.0);
                // The middle of a side is at distance 1 and a corner at about 1.41; nothing within
                // 0.75 of the centre gets darker. A corner works out at 0.66 * 5 = 3.3, which the
                // dither turns into band 3 or 4.
                const double edge = std::max(0.0, std::sqrt(dx * dx + dy * dy) - 0.75);
                const int band = static_cast<int>(edge * 5.0 + bayer(x, y) * 0.9);
                auto& c = canvas.pixels[canvas.at(x, y)];
                c = mix(c, sf::Color(6, 4, 12), band * 0.18);
            }
        }
    }

    // Copies one 16-pixel cell of the sheet onto the canvas with its corner at (s.x, s.y), in
    // canvas pixels, not final ones. The cell size is fixed here and does not come from the
    // sheet's source, so the two have to agree.
    void stamp(const sf::Image& sheet, const Stamp& s) {
        constexpr int kCell = 16;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const sf::Color src = PixelAt(sheet, static_cast<unsigned>(s.column * kCell + x),
                                              static_cast<unsigned>(s.row * kCell + y));
                // Clear pixels leave the scene visible, and a stamp may hang over the edge of the
                // canvas.
                if (src.a == 0 || !canvas.inside(s.x + x, s.y + y)) {
                    continue;
                }
                auto& c = canvas.pixels[canvas.at(s.x + x, s.y + y)];
                c = mix(c, sf::Color(src.r, src.g, src.b), src.a / 255.0);
            }
        }
    }
};

}  // namespace

// Reads the plan in one pass. The lines may come in any order, since whatever depends on several
// of them is checked after the loop. A repeated keyword replaces the earlier values, except
// 'stamp', which adds another sprite to the list.
TitlePlan parseTitlePlan(std::string_view text, const std::string& path) {
    TitlePlan plan;
    const std::vector<SourceLine> lines = splitSourceLines(text);
    bool sawSeed = false;
    bool sawCalm = false;
    bool sawGlow = false;
    bool sawLedge = false;
    for (const SourceLine& line : lines) {
        if (line.words.empty()) {
            continue;
        }
        const std::string& keyword = line.words[0];
        if (keyword == "size") {
            const auto v = wholeNumbers(line, 2, path);
            plan.width = v[0];
            plan.height = v[1];
        } else if (keyword == "scale") {
            plan.scale = wholeNumbers(line, 1, path)[0];
        } else if (keyword == "seed") {
            plan.seed = static_cast<std::uint64_t>(wholeNumbers(line, 1, path)[0]);
            sawSeed = true;
        } else if (keyword == "calm") {
            const auto v = wholeNumbers(line, 4, path);
            plan.calm = CanvasRect{v[0], v[1], v[2], v[3]};
            sawCalm = true;
        } else if (keyword == "glow") {
            const auto v = wholeNumbers(line, 3, path);
            plan.glowX = v[0];
            plan.glowY = v[1];
            plan.glowRadius = v[2];
            sawGlow = plan.glowRadius > 0;
            if (!sawGlow) {
                throw SourceError{path, line.number, "the glow needs a positive radius"};
            }
        } else if (keyword == "ledge") {
            const auto v = wholeNumbers(line, 3, path);
            plan.ledgeLeft = v[0];
            plan.ledgeTop = v[1];
            plan.ledgeRight = v[2];
            sawLedge = true;
        } else if (keyword == "color") {
            std::string name;
            const sf::Color c = parseNamedColor(line, path, name);
            plan.colors[name] = c;
        } else if (keyword == "stamp") {
            const auto v = wholeNumbers(line, 4, path);
            // Matches a sheet of 4 columns and 6 rows, which is 64 by 96 pixels at the cell size
            // stamp() uses. A sheet with another grid needs these limits changed too.
            if (v[0] < 0 || v[0] > 3 || v[1] < 0 || v[1] > 5) {
                throw SourceError{path, line.number, "no such cell in the sprite sheet"};
            }
            plan.stamps.push_back(Stamp{v[0], v[1], v[2], v[3]});
        } else {
            throw SourceError{path, line.number, "unknown keyword '" + keyword + "'"};
        }
    }
    const int lastLine = lines.empty() ? 1 : lines.back().number;
    constexpr int kMaxSide = 4096;
    // The test of scale comes first because the remainders divide by it. The sides must divide
    // evenly so that a canvas pixel covers a full square of the result: 640 by 360 at scale 4
    // gives a canvas of 160 by 90.
    if (plan.scale <= 0 || plan.width <= 0 || plan.height <= 0 || plan.width > kMaxSide ||
        plan.height > kMaxSide || plan.width % plan.scale != 0 || plan.height % plan.scale != 0) {
        throw SourceError{path, lastLine, "'size' must be a positive multiple of 'scale'"};
    }
    if (!sawSeed || !sawCalm || !sawGlow || !sawLedge) {
        throw SourceError{path, lastLine, "the picture needs 'seed', 'calm', 'glow' and 'ledge'"};
    }
    for (const std::string& name : kTitleColorNames) {
        if (!plan.colors.contains(name)) {
            throw SourceError{path, lastLine, "colour '" + name + "' is not given"};
        }
    }
    return plan;
}

// Expects a plan that parseTitlePlan has accepted, since it divides by the scale and looks colours
// up by name. The same plan and sheet give the same picture, as the seed is the only source of
// chance.
sf::Image paintTitle(const TitlePlan& plan, const sf::Image& sheet) {
    const int width = plan.width / plan.scale;
    const int height = plan.height / plan.scale;
    // The noise seed is scrambled. With equal seeds, the lattice value at (0, 0) would be the same
    // number as the first draw from random.
    Painter painter{
        plan,
        Canvas{width, height, std::vector<sf::Color>(static_cast<std::size_t>(width * height)),
               std::vector<bool>(static_cast<std::size_t>(width * height), false)},
        Noise{plan.seed * 2654435761ull + 1}, Random{plan.seed}};
    // The background covers the whole canvas, so it has to come first. Carving must precede the
    // shading, crystals and motes, which read the rock mask, and the vignette then darkens what
    // they painted.
    painter.paintBackground();
    painter.carveRock();
    painter.shadeRock();
    painter.shadeGlow();
    painter.growCrystals();
    painter.scatterMotes();
    painter.vignette();
    // Sprites are stamped after the vignette, so they keep the sheet's colours even near the
    // edges. Where two overlap, the later line in the plan lies on top.
    for (const Stamp& s : plan.stamps) {
        painter.stamp(sheet, s);
    }

    sf::Image picture;
    picture = BlankImage(static_cast<unsigned>(plan.width), static_cast<unsigned>(plan.height));
    // Whole-number division repeats canvas pixels without smoothing: at scale 4, picture columns 8
    // to 11 all read canvas column 2.
    for (int y = 0; y < plan.height; ++y) {
        for (int x = 0; x < plan.width; ++x) {
            SetPixelAt(picture, static_cast<unsigned>(x), static_cast<unsigned>(y),
                       painter.canvas.pixels[painter.canvas.at(x / plan.scale, y / plan.scale)]);
        }
    }
    return picture;
}

}  // namespace assetgen
