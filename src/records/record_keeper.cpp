/*
 * Follows the lives of the game being played and passes runs that may set a record to a worker
 * thread, which has the book verify and store them. On the game's thread See and AtTheEnd put
 * finished runs in a queue; Work takes them out oldest first, offers them to the book and
 * publishes the new values for BeatsKnown and Shown. The book belongs to the worker alone, and the
 * mutex guards the queue, the flags and the published copies.
 */
#include "records/record_keeper.h"

#include <iostream>
#include <utility>

std::vector<ShownRecord> ShownRecords(const RecordBook& book) {
    std::vector<ShownRecord> shown;
    for (const std::optional<Record>& record : book.records) {
        if (!record) continue;
        shown.push_back({NamesOf(record->kind).label,
                         FormatRecordValue(record->kind, record->value), record->date,
                         record->file});
    }
    return shown;
}

RecordKeeper::RecordKeeper(std::filesystem::path recordFolder)
    : folder(std::move(recordFolder)), worker([this] { Work(); }) {}

RecordKeeper::~RecordKeeper() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so the worker cannot test its condition, miss the wake-up and then
        // sleep for good.
        ending = true;
    }
    wake.notify_one();
    worker.join();
}

void RecordKeeper::See(const GameState& game, const RunRecorder& recorder) {
    tally.See(game);
    if (tally.lifeEnded && BeatsKnown(tally.life)) Keep(recorder.Finished());
}

void RecordKeeper::AtTheEnd(const RunRecorder& recorder) {
    // A life that has already ended went through See, so only one still going is kept here.
    if (tally.living && BeatsKnown(tally.life)) Keep(recorder.Finished());
}

std::vector<ShownRecord> RecordKeeper::Shown() {
    const std::lock_guard<std::mutex> lock(mutex);
    return shown;
}

// Only a first sieve, as the known values lag behind the queue. Where more is better and 10 is
// known, lives of 12 and then 11 may both be queued; the book then refuses the 11.
bool RecordKeeper::BeatsKnown(const RecordValues& life) {
    const std::lock_guard<std::mutex> lock(mutex);
    for (const RecordKindNames& kind : kRecordKinds) {
        const int i = static_cast<int>(kind.kind);
        // Until the book is loaded every life may be a record: the playback decides.
        if (life[i] && (!loaded || Beats(kind.kind, life[i], known[i]))) return true;
    }
    return false;
}

void RecordKeeper::Keep(Replay run) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(std::move(run));
    }
    wake.notify_one();
}

void RecordKeeper::Work() {
    RecordBook book = RecordBook::Load(folder, std::cerr);
    const auto publish = [this, &book] {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const RecordKindNames& kind : kRecordKinds) {
            const int i = static_cast<int>(kind.kind);
            known[i] = book.records[i] ? std::optional(book.records[i]->value) : std::nullopt;
        }
        shown = ShownRecords(book);
        loaded = true;
    };
    publish();
    for (;;) {
        Replay run;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return ending || !waiting.empty(); });
            if (waiting.empty()) return;  // ending, and nothing left to play back
            run = std::move(waiting.front());
            waiting.pop_front();
        }
        // The playback runs outside the lock, so the game's thread does not wait for it in See or
        // Shown.
        const std::vector<Record> records = book.Offer(run, std::cerr);
        for (const Record& record : records)
            std::cout << NewRecordText(record) << "\n" << std::flush;
        // Published before the listener is called, and with the lock released again, so the
        // listener can call Shown and find the new record there.
        publish();
        // One run, however many kinds it beat, is one run to a board.
        if (!records.empty() && kept) kept(records.front());
    }
}
