/*
 * Follows one run in the day's caves and saves it once. See feeds frames to the tally until that
 * reports the life ended, AtTheEnd covers a run that stops sooner, and both go through End, which
 * sets the flag they test first.
 */
#include "desktop/daily_session.h"

#include <utility>

#include "desktop/replay_session.h"
#include "platform/atomic_file.h"
#include "platform/translation.h"

TodaysCaves CavesByDate(std::time_t now) {
    TodaysCaves caves;
    caves.date = UtcDate(now);
    caves.seed = DailySeed(caves.date);
    return caves;
}

DailyLife::DailyLife(TodaysCaves caves, std::filesystem::path folder)
    : caves(std::move(caves)), folder(std::move(folder)) {}

void DailyLife::See(const GameState& game, const RunRecorder& recorder) {
    if (over) return;
    tally.See(game);
    if (tally.lifeEnded) End(recorder, game);
}

void DailyLife::AtTheEnd(const RunRecorder& recorder) {
    // A run that ended before its first frame did has played no life.
    if (over || !recorder.game) return;
    End(recorder, *recorder.game);
}

void DailyLife::End(const RunRecorder& recorder, const GameState& game) {
    // Set before anything can fail, so a life that could not be saved is not tried again on the
    // next frame.
    over = true;
    Replay life = recorder.Finished();
    life.daily = caves.date;
    life.ticket = caves.ticket;
    // Asked for once the date and ticket are in, because OldestFormatFor is handed the whole
    // replay.
    life.format = OldestFormatFor(life, 0);
    const std::string summary = LifeSummary(tally.life, game.time.Now() - tally.lifeStart);
    if (folder.empty()) {
        *err << "tovalinn: "
             << Format(Tr("today's caves: {1}; the run could not be saved: there is no data "
                          "folder"),
                       {summary})
             << "\n";
        return;
    }
    const std::filesystem::path path = FreeReplayName(folder, "daily-" + caves.date);
    // An empty answer means the file was written; after a failure the saved callback hears
    // nothing.
    if (const std::string problem = WriteFileAtomically(path, EncodeReplay(life));
        !problem.empty()) {
        *err << "tovalinn: "
             << Format(Tr("today's caves: {1}; could not save the run in {2}: {3}"),
                       {summary, path.string(), problem})
             << "\n";
        return;
    }
    *out << "Today's caves (" << caves.date << "): " << summary << "; saved in " << path.string()
         << "\n";
    out->flush();
    if (saved) saved(path, life);
}

std::string LifeSummary(const RecordValues& life, sf::Time playTime) {
    // A record the life never set counts as 0, and only exactly 1 takes the singular.
    const std::int64_t worlds = life[static_cast<int>(RecordKind::WorldsWon)].value_or(0);
    const std::int64_t coins = life[static_cast<int>(RecordKind::MostCoins)].value_or(0);
    return std::to_string(worlds) + (worlds == 1 ? " world won, " : " worlds won, ") + "at most " +
           std::to_string(coins) + (coins == 1 ? " coin, " : " coins, ") + PlayTime(playTime) +
           " of play";
}
