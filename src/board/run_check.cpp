/*
 * Decodes a sent replay, plays it back and gathers what that shows into a RunCheck, which can also
 * travel as JSON. CheckRun leaves early in two cases: bytes that do not decode stay NotARun, and a
 * playback whose verdict is not 0 becomes Differs, without values or times. ToJson and
 * RunCheckFromJson mirror each other, so a field added to one is needed in the other.
 */
#include "board/run_check.h"

#include "board/digest.h"
#include "platform/byte_stream.h"
#include "recordings/run_recording.h"
#include "replay/replay_file.h"
#include "replay/replay_streams.h"

namespace {

// Two files are the same run when the game would play the same frames from them: what the
// "made by" text, the version or the checkpoints say does not make another run.
std::string RunIdentity(const Replay& replay) {
    ByteWriter out;
    // The order and form of these writes make the identity: a change gives known runs new hashes.
    // The speed is left out too, so one run stated at two speeds has one hash.
    out.Varint(replay.seed);
    out.Byte(static_cast<std::uint8_t>(replay.family));
    out.Varint(replay.frames);
    out.Section(replay.frameBytes);
    out.Section(replay.drawBytes);
    return Sha256Hex(
        std::string_view(reinterpret_cast<const char*>(out.bytes.data()), out.bytes.size()));
}

// Steps through the whole replay and keeps the time of its last frame; a replay without frames
// gives 0.
std::int64_t LastMoment(const Replay& replay) {
    std::int64_t micros = 0;
    Playback playback(replay);
    while (playback.NextFrame())
        micros = playback.micros;
    return micros;
}

}  // namespace

RunCheck CheckRun(std::string_view bytes) {
    RunCheck check;
    const ReplayRead read = DecodeReplay(bytes);
    if (!read.replay) {
        check.line = read.error;
        return check;
    }
    const Replay& replay = *read.replay;
    // Filled in before the verdict, so a run that differs still carries its hash and what it
    // states.
    check.runHash = RunIdentity(replay);
    check.seed = replay.seed;
    check.family = static_cast<int>(replay.family);
    check.speed = replay.speed;
    check.daily = replay.daily;
    check.ticket = replay.ticket;
    const Verdict verdict = VerifyReplay(replay);
    check.line = verdict.line;
    if (verdict.status != 0) {
        check.outcome = RunCheck::Outcome::Differs;
        return check;
    }
    check.outcome = RunCheck::Outcome::Counted;
    check.playMicros = LastMoment(replay);
    check.values = verdict.best;
    check.life = verdict.firstLife;
    check.lifeMicros = verdict.firstLifeMicros;
    return check;
}

nlohmann::json ValuesJson(const RecordValues& values) {
    nlohmann::json json = nlohmann::json::object();
    for (const RecordKindNames& names : kRecordKinds) {
        // The test is whether a value is there, not whether it is zero: a 0 is written.
        if (const auto& value = values[static_cast<int>(names.kind)]) json[names.name] = *value;
    }
    return json;
}

RecordValues ValuesFromJson(const nlohmann::json& json) {
    RecordValues values;
    for (const RecordKindNames& names : kRecordKinds) {
        // A missing kind stays empty, while a field missing in RunCheckFromJson makes at() throw.
        if (json.contains(names.name))
            values[static_cast<int>(names.kind)] = json[names.name].get<std::int64_t>();
    }
    return values;
}

nlohmann::json ToJson(const RunCheck& check) {
    // The outcome travels as its number, so both sides must agree on the order of the enum.
    return {{"outcome", static_cast<int>(check.outcome)},
            {"line", check.line},
            {"hash", check.runHash},
            {"seed", check.seed},
            {"family", check.family},
            {"speed", check.speed},
            {"daily", check.daily},
            {"ticket", check.ticket},
            {"play", check.playMicros},
            {"values", ValuesJson(check.values)},
            {"life", ValuesJson(check.life)},
            {"lifeMicros", check.lifeMicros}};
}

RunCheck RunCheckFromJson(const nlohmann::json& json) {
    RunCheck check;
    check.outcome = static_cast<RunCheck::Outcome>(json.at("outcome").get<int>());
    check.line = json.at("line").get<std::string>();
    check.runHash = json.at("hash").get<std::string>();
    check.seed = json.at("seed").get<unsigned>();
    check.family = json.at("family").get<int>();
    check.speed = json.at("speed").get<int>();
    check.daily = json.at("daily").get<std::string>();
    check.ticket = json.at("ticket").get<std::string>();
    check.playMicros = json.at("play").get<std::int64_t>();
    check.values = ValuesFromJson(json.at("values"));
    check.life = ValuesFromJson(json.at("life"));
    check.lifeMicros = json.at("lifeMicros").get<std::int64_t>();
    return check;
}
