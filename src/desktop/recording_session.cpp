/*
 * Feeds the recorder with the random draws and finished frames of the run being played, and saves
 * what it holds on a key press or at the end. Draws come through the draw observer from
 * construction to destruction, frames through the handler that Listen() sets.
 */
#include "desktop/recording_session.h"

#include <iostream>
#include <optional>

#include "desktop/replay_session.h"
#include "media/sfml_compat.h"
#include "platform/translation.h"
#include "world/random_draw.h"

RunRecording::RunRecording(unsigned seed, const std::filesystem::path& recordTo)
    : recorder(seed, recordTo.empty() ? "F9" : "--record"), recordTo(recordTo) {
    // The observer keeps a pointer to this object, so the destructor has to take it away again.
    SetDrawObserver([this](int raw, int n) { recorder.Draw(raw, n); });
}

RunRecording::~RunRecording() { SetDrawObserver({}); }

void RunRecording::Listen(FrameIo& io) {
    io.ran = [this](const GameState& game, const FrameKeys& keys) {
        // The recorder comes first, so that the records and the day's life see a recording with
        // this frame in it.
        recorder.Frame(game, keys);
        if (records) records->See(game, recorder);
        if (daily) daily->See(game, recorder);
    };
    // Saving (F9) belongs to neither the rules nor the presenter.
    io.nextEvent = [this, next = io.nextEvent]() -> std::optional<sf::Event> {
        while (std::optional<sf::Event> event = next()) {
            const std::optional<KeyPress> press = KeyPressOf(*event);
            // The saving key is swallowed and the loop asks for the next event; everything else
            // passes on.
            if (!press || !PressIsAction(*bindings, Action::SaveRun, *press)) return event;
            SaveSoFar();
        }
        return std::nullopt;
    };
}

bool RunRecording::SaveSoFar() {
    const std::filesystem::path folder = ReplayFolder();
    if (folder.empty()) {
        std::cerr << "tovalinn: " << Tr("could not save the run: there is no data folder") << "\n";
        return false;
    }
    return SaveReplay(ReplayFileName(folder), recorder.Finished(), std::cout, std::cerr);
}

void RunRecording::SaveAtTheEnd() {
    if (records) records->AtTheEnd(recorder);
    if (daily) daily->AtTheEnd(recorder);
    if (recordTo.empty()) return;
    if (!SaveReplay(recordTo, recorder.Finished(), std::cout, std::cerr)) (void)SaveSoFar();
}

void RunRecording::EnterTodaysCaves(const TodaysCaves& caves, const std::filesystem::path& folder) {
    if (records) {
        records->AtTheEnd(recorder);
        records->tally = LifeTally{};
    }
    if (daily) daily->AtTheEnd(recorder);
    todaysDraws.reset();  // the generator drawn from before comes back, then gives way again
    todaysDraws.emplace(caves.seed);
    // Assigned in place: the draw observer reaches the recorder through this object and so feeds
    // the new one.
    recorder = RunRecorder(caves.seed, recordTo.empty() ? "F9" : "--record");
    recorder.recorder.replay.daily = caves.date;
    daily.emplace(caves, folder);
    daily->saved = dailySaved;
}
