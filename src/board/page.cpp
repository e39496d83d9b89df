/*
 * Builds the board's page as one string: today's ranking, the all-time records, the newest runs
 * and how to watch them, in that order. RenderPage walks the daily list once and the records once
 * for each kind, and starts a new table whenever the speed changes, so it relies on entries of one
 * speed standing together. Row, TableHead and Download shape the repeated pieces, and the names of
 * runs pass through EscapeHtml before they reach the markup.
 */
#include "board/page.h"

#include <cstdio>

#include "board/board.h"
#include "recordings/run_recording.h"
#include "world/world.h"

namespace {

// Eight bytes hold '#', six digits and the closing null; the parts 28, 28, 28 give "#1c1c1c".
std::string Hex(const Colour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

// The eight biomes' colours, in a band across the top, as the game's caves go round them.
std::string BiomeBand() {
    std::string band = "<div class=\"band\">";
    for (const Biome& biome : kBiomes)
        band += "<span style=\"background:" + Hex(biome.background) + "\"></span>";
    return band + "</div>\n";
}

// The link must keep the form RunIdOfPath reads back: id 7 gives "/runs/7.replay".
std::string Download(std::int64_t id) {
    const std::string link = "/runs/" + std::to_string(id) + ".replay";
    return "<a href=\"" + link + "\" download>run " + std::to_string(id) + "</a>";
}

// The six cells follow the columns of TableHead, so a change to one needs the same change in the
// other. The class "date" lets the style hide that column on narrow screens.
std::string Row(const RankedEntry& entry, const std::string& value) {
    return "<tr><td class=\"rank\">" + std::to_string(entry.rank) + "</td><td class=\"name\">" +
           EscapeHtml(entry.name) + "</td><td>" + EscapeHtml(value) + "</td><td class=\"date\">" +
           UtcDay(entry.sentMicros) + "</td><td>" + SpeedText(entry.speed) + "</td><td>" +
           Download(entry.id) + "</td></tr>\n";
}

// The caption is escaped but valueName goes in as it is, so it must be fit for HTML already; the
// callers here pass the literals "Life" and "Value".
std::string TableHead(const std::string& caption, const char* valueName) {
    return "<table><caption>" + EscapeHtml(caption) +
           "</caption>\n<tr><th>#</th><th>Name</th><th>" + valueName +
           "</th><th class=\"date\">Date</th><th>Speed</th><th>Run</th></tr>\n";
}

// The style stands inside the page, which the Content-Security-Policy sent with HTML allows;
// /font.ttf comes under its font-src 'self'. A style sheet or font from another host would be
// blocked.
constexpr const char* kStyle = R"(
@font-face { font-family: "DotGothic16"; src: local("DotGothic16"), local("DotGothic16 Regular"),
  url("/font.ttf") format("truetype"); }
* { box-sizing: border-box; }
body { margin: 0; background: #1c1c1c; color: #e9dd81; font-family: "DotGothic16", monospace;
  font-size: 16px; line-height: 1.5; }
main { max-width: 60rem; margin: 0 auto; padding: 0 0.75rem 2rem; }
.band { display: flex; height: 0.75rem; }
.band span { flex: 1; }
h1 { color: #cbcdd6; font-size: 2rem; margin: 1rem 0 0; font-weight: normal; }
h2 { color: #90c40f; font-size: 1.4rem; margin: 1.5rem 0 0.25rem; font-weight: normal;
  border-bottom: 2px solid #5f8131; }
p { margin: 0.25rem 0; }
.tables { display: flex; flex-wrap: wrap; gap: 0 1.5rem; }
table { border-collapse: collapse; margin: 0.75rem 0; width: 100%; max-width: 100%; }
caption { text-align: left; color: #89c0c4; }
th, td { text-align: left; padding: 0.1rem 0.4rem; vertical-align: top; }
th { color: #9aced8; font-weight: normal; border-bottom: 1px solid #444444; }
tr:nth-child(odd) td { background: #262626; }
td.name { overflow-wrap: anywhere; word-break: break-word; }
td.rank { color: #ba5632; }
a { color: #66b3dd; }
td a, td.date { white-space: nowrap; }
code { color: #cbcdd6; overflow-wrap: anywhere; }
.none { color: #8a8a8a; }
@media (max-width: 40rem) {
  body { font-size: 14px; }
  .date { display: none; }
  th, td { padding: 0.1rem 0.2rem; }
}
)";

}  // namespace

// One pass over the input, so the '&' of an entity just added is not escaped again: "<b>" becomes
// "&lt;b&gt;". Both kinds of quote are replaced, so the text can stand in an attribute quoted
// either way. Other bytes, UTF-8 among them, pass unchanged.
std::string EscapeHtml(std::string_view text) {
    std::string safe;
    for (char c : text) {
        switch (c) {
            case '&':
                safe += "&amp;";
                break;
            case '<':
                safe += "&lt;";
                break;
            case '>':
                safe += "&gt;";
                break;
            case '"':
                safe += "&quot;";
                break;
            case '\'':
                safe += "&#39;";
                break;
            default:
                safe += c;
        }
    }
    return safe;
}

std::string SpeedText(int speed) { return std::to_string(speed) + " %"; }

// Each count chooses its own singular or plural: 1 and 0 give "1 world, 0 coins, ".
std::string DailyText(const RankedEntry& entry) {
    return std::to_string(entry.value) + (entry.value == 1 ? " world, " : " worlds, ") +
           std::to_string(entry.coins) + (entry.coins == 1 ? " coin, " : " coins, ") +
           PlayTime(sf::microseconds(entry.lifeMicros));
}

std::string RenderPage(const Rankings& rankings, unsigned daySeed,
                       const std::vector<RunEntry>& newest) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Tovalinn board</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n" + BiomeBand() +
        "<main>\n<h1>Tovalinn board</h1>\n"
        "<p>Every run here was played back by the game's own rules before it counted: the "
        "rules made it from its keys. Nobody can prove that a person pressed them.</p>\n";

    page += "<h2 id=\"daily\">Today's caves</h2>\n<p>" + rankings.date + ", seed " +
            std::to_string(daySeed) +
            ": one life, ranked by worlds won, then coins held, then the shorter time.</p>\n";
    if (rankings.daily.empty()) {
        page += "<p class=\"none\">No run yet today.</p>\n";
    } else {
        // The first hundred of each speed; the whole ranking is at /api/board.
        int speed = 0;
        // Counts the entries left out over all speeds together, not for each table.
        std::size_t more = 0;
        for (const RankedEntry& entry : rankings.daily) {
            // A speed of 0 means that no table is open yet: a first entry at 100 opens one without
            // closing another, and a later one at 150 closes it first.
            if (entry.speed != speed) {
                if (speed != 0) page += "</table>\n";
                speed = entry.speed;
                page += TableHead("At " + SpeedText(speed), "Life");
            }
            // The limit is on the entry's rank, not on a count of rows. Going on instead of
            // breaking off is needed, because the entries of the next speed may follow: 3 left out
            // at one speed and 4 at another give "And 7 more today".
            if (entry.rank > kDailyOnPage) {
                ++more;
                continue;
            }
            page += Row(entry, DailyText(entry));
        }
        // The loop closes a table only when another follows, so the last one is closed here.
        page += "</table>\n";
        if (more > 0) {
            page +=
                "<p>And " + std::to_string(more) +
                " more today: the whole ranking is at <a href=\"/api/board\">/api/board</a>.</p>\n";
        }
    }

    page += "<h2 id=\"records\">All-time records</h2>\n<div class=\"tables\">\n";
    // The tables follow the order of kRecordKinds, whatever the order of kinds in
    // rankings.records; within a kind the entries keep their order.
    for (const RecordKindNames& names : kRecordKinds) {
        // Tells whether this kind has opened a table, and so whether there is one to close. It and
        // the speed start afresh for each kind.
        bool any = false;
        int speed = 0;
        for (const RankedEntry& entry : rankings.records) {
            if (entry.kind != names.name) continue;
            if (entry.speed != speed) {
                if (any) page += "</table>\n";
                any = true;
                speed = entry.speed;
                // 100 % goes without saying: the caption is the label alone there, and the label
                // with " at 150 %" for a speed of 150.
                page += TableHead(
                    std::string(names.label) + (speed == 100 ? "" : " at " + SpeedText(speed)),
                    "Value");
            }
            page += Row(entry, FormatRecordValue(names.kind, entry.value));
        }
        // A kind without entries still gets a small table, so that its name is on the page.
        if (any) {
            page += "</table>\n";
        } else {
            page += "<table><caption>" + std::string(names.label) +
                    "</caption><tr><td class=\"none\">No record yet.</td></tr></table>\n";
        }
    }
    page += "</div>\n";

    page += "<h2 id=\"newest\">Newest runs</h2>\n";
    if (newest.empty()) {
        page += "<p class=\"none\">No run yet.</p>\n";
    } else {
        page +=
            "<table>\n<tr><th>Name</th><th>Run</th><th "
            "class=\"date\">Date</th><th>Speed</th><th></th></tr>\n";
        for (const RunEntry& entry : newest) {
            // A run outside the daily caves leaves the cell empty; a daily run that is not ranked
            // is marked as practice.
            const std::string what = entry.daily.empty() ? ""
                                     : entry.ranked      ? "today's caves"
                                                         : "today's caves, practice";
            // These rows have no rank and put the run before the date, so they are written here
            // and not by Row; their order must match the heading just above.
            page += "<tr><td class=\"name\">" + EscapeHtml(entry.name) + "</td><td>" +
                    Download(entry.id) + "</td><td class=\"date\">" + UtcDay(entry.sentMicros) +
                    "</td><td>" + SpeedText(entry.speed) + "</td><td>" + what + "</td></tr>\n";
        }
        page += "</table>\n";
    }

    page +=
        "<h2 id=\"watch\">Watching a run</h2>\n<p>Download it, then: <code>tovalinn --replay "
        "FILE</code>. Right plays it faster, Left slower, Space pauses. "
        "<code>tovalinn --verify FILE</code> checks it without a window.</p>\n"
        "<p>Play today's caves with <code>tovalinn --daily</code>; send a run with "
        "<code>tovalinn --submit FILE --board URL --name NAME</code>. The API is in the "
        "game's <code>docs/board.md</code>.</p>\n</main>\n</body>\n</html>\n";
    return page;
}
