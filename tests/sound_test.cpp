#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "support/play_harness.h"

namespace {

struct Volumes {
    float music, fanfare, ohno, coin;
};

Volumes VolumesOf(const SoundCues& sounds) {
    return {sounds.channels->music.getVolume(), sounds.channels->fanfare.getVolume(),
            sounds.channels->ohno.getVolume(), sounds.channels->coin.getVolume()};
}

TEST(SoundCues, MLevelsEverySoundOnTheNextFrameWithoutStoppingAny) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    play.Frame();
    Volumes v = VolumesOf(play.whole->sounds);
    EXPECT_FLOAT_EQ(v.music, 75);
    EXPECT_FLOAT_EQ(v.coin, 75);
    ASSERT_EQ(play.whole->sounds.channels->music.getStatus(), sf::Sound::Status::Playing);

    play.Wait(1);
    play.Hold(Keys({&FrameKeys::sound}), 1);
    EXPECT_FALSE(game.soundOn);
    play.Frame();
    v = VolumesOf(play.whole->sounds);
    EXPECT_FLOAT_EQ(v.music, 0);
    EXPECT_FLOAT_EQ(v.fanfare, 0);
    EXPECT_FLOAT_EQ(v.ohno, 0);
    EXPECT_FLOAT_EQ(v.coin, 10);  // a pickup still blips faintly
    EXPECT_EQ(play.whole->sounds.channels->music.getStatus(), sf::Sound::Status::Playing);

    play.Wait(1);
    play.Hold(Keys({&FrameKeys::sound}), 1);
    play.Frame();
    v = VolumesOf(play.whole->sounds);
    EXPECT_FLOAT_EQ(v.music, 75);
    EXPECT_FLOAT_EQ(v.fanfare, 75);
    EXPECT_FLOAT_EQ(v.coin, 75);
}

// The player's volumes are shares of the designed ones: at 100 % every sound is as designed.
TEST(SoundCues, ThePlayersVolumesAreSharesOfTheDesignedOnes) {
    const struct {
        float music, effects;
        bool soundOn;
        Volumes expected;
    } kCases[] = {
        {1, 1, true, {75, 75, 75, 75}},
        {1, 1, false, {0, 0, 0, 10}},
        {0.5f, 0.3f, true, {37.5f, 22.5f, 22.5f, 22.5f}},
        {0.5f, 0.3f, false, {0, 0, 0, 3}},
        {0, 1, true, {0, 75, 75, 75}},
        {1, 0, true, {75, 0, 0, 0}},
    };
    PlayHarness play;
    SoundCues& sounds = play.whole->sounds;
    for (const auto& c : kCases) {
        sounds.musicLevel = c.music;
        sounds.effectsLevel = c.effects;
        sounds.SetVolumes(c.soundOn);
        const Volumes v = VolumesOf(sounds);
        const std::string where = "music " + std::to_string(c.music) + ", effects " +
                                  std::to_string(c.effects) + (c.soundOn ? ", on" : ", off");
        EXPECT_NEAR(v.music, c.expected.music, 0.01f) << where;
        EXPECT_NEAR(v.fanfare, c.expected.fanfare, 0.01f) << where;
        EXPECT_NEAR(v.ohno, c.expected.ohno, 0.01f) << where;
        EXPECT_NEAR(v.coin, c.expected.coin, 0.01f) << where;
    }
}

TEST(SoundCues, DeathStopsTheMusicAndPlaysOhnoUntilTheNextLevel) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.player.Die();
    play.Frames(3);
    EXPECT_EQ(play.whole->sounds.channels->music.getStatus(), sf::Sound::Status::Stopped);
    EXPECT_EQ(play.whole->sounds.channels->ohno.getStatus(), sf::Sound::Status::Playing);
    EXPECT_NE(play.whole->sounds.channels->fanfare.getStatus(), sf::Sound::Status::Playing);

    play.Wait(3);
    play.Frames(10);
    EXPECT_EQ(play.whole->sounds.channels->music.getStatus(), sf::Sound::Status::Stopped);
    play.Hold(Keys({&FrameKeys::restart}), 1);
    EXPECT_EQ(play.whole->sounds.channels->music.getStatus(), sf::Sound::Status::Playing);
}

TEST(SoundCues, EveryCoinTakenStartsTheBlip) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    // The blip lasts 0.3 s, less than a frame can take on a busy machine: the coin channel
    // plays the long music instead, so a blip started is still playing when it is looked at.
    SoundCues::Channels& channels = *play.whole->sounds.channels;
    channels.coin.setBuffer(channels.musicBuffer);
    for (int i = 0; i < 2; ++i) {
        play.whole->sounds.channels->coin.stop();
        Coin& coin = game.coins[i];
        coin.active = true;
        coin.x = game.player.x;
        coin.y = game.player.y;
        play.Frame();
        EXPECT_FALSE(coin.active);
        EXPECT_EQ(play.whole->sounds.channels->coin.getStatus(), sf::Sound::Status::Playing)
            << "coin " << i;
    }
}

TEST(SoundCues, ReachingTheHeartStopsTheMusicAndPlaysTheFanfare) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    HeartUnderTheCharacter(game);
    play.Frame();
    EXPECT_TRUE(game.player.won);
    EXPECT_EQ(play.whole->sounds.channels->music.getStatus(), sf::Sound::Status::Stopped);
    EXPECT_EQ(play.whole->sounds.channels->fanfare.getStatus(), sf::Sound::Status::Playing);
}

// What a machine without a sound card shows a program that opens its audio output: no sound
// server answers, and ALSA finds no card. SFML 2 goes through OpenAL Soft, sent straight to
// ALSA here; SFML 3 goes through miniaudio, which tries PulseAudio first and then ALSA.
void PretendThereIsNoSoundCard() {
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/tovalinn-pulse", 1);
    setenv("ALSA_CARD", "NoSoundCardHere", 1);
}

int CountLines(const std::string& text, const std::string& holding) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(holding) != std::string::npos) ++count;
    }
    return count;
}

// Without an audio device the media library would report an error for every call on a sound
// and try the device again for every sound file. The game must let one failed opening through,
// say so in one line of its own and then keep quiet. Runs in a fresh process, since the audio
// device is opened once per process and the driver is chosen then.
TEST(SoundCuesDeathTest, WithoutASoundCardOneFailedOpeningAndOneLineThenQuiet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PretendThereIsNoSoundCard();
            const int realStderr = dup(STDERR_FILENO);
            char path[] = "/tmp/tovalinn-stderr-XXXXXX";
            dup2(mkstemp(path), STDERR_FILENO);
            constexpr const char* kStarted = "-- the game has started --";
            {
                PlayHarness play;
                std::cerr << kStarted << std::endl;
                ClearStage(*play.game);
                for (int frame = 0; frame < 300; ++frame) {
                    play.held = frame % 40 < 20 ? Keys({&FrameKeys::right})
                                                : Keys({&FrameKeys::sound, &FrameKeys::left});
                    play.Frame();
                }
                play.game->player.Die();
                play.Frames(10);
                play.Wait(1);
                play.Hold(Keys({&FrameKeys::restart}), 1);
            }
            std::ifstream written(path);
            const std::string all((std::istreambuf_iterator<char>(written)),
                                  std::istreambuf_iterator<char>());
            std::remove(path);
            const std::size_t marker = all.find(kStarted);
            const std::string startUp = all.substr(0, marker);
            const std::string later = all.substr(marker + std::string(kStarted).size() + 1);
            const bool quiet = CountLines(startUp, "ALSA lib") > 0 &&  // really no card
                               CountLines(startUp, "Unknown PCM default") == 1 &&
                               CountLines(startUp, "No audio output device") == 1 && later.empty();
            if (!quiet) {
                const std::string report = "standard error was:\n" + all;
                (void)!write(realStderr, report.data(), report.size());
            }
            std::exit(quiet ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Without a device the sound files are only checked, not loaded, and a damaged one is still
// named, once.
TEST(SoundCuesDeathTest, WithoutASoundCardADamagedSoundFileIsStillNamedOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PretendThereIsNoSoundCard();
            const std::filesystem::path run = std::filesystem::temp_directory_path() /
                                              ("tovalinn-sounds-" + std::to_string(getpid()));
            std::filesystem::create_directories(run);
            std::filesystem::copy("files", run / "files");
            std::ofstream(run / "files/coin.ogg", std::ios::trunc) << "not a sound at all";
            std::filesystem::current_path(run);
            const int realStderr = dup(STDERR_FILENO);
            dup2(open("stderr.txt", O_CREAT | O_WRONLY | O_TRUNC, 0600), STDERR_FILENO);
            std::make_unique<SoundCues>().reset();  // loads every sound, then lets go
            std::ifstream written("stderr.txt");
            const std::string all((std::istreambuf_iterator<char>(written)),
                                  std::istreambuf_iterator<char>());
            std::filesystem::current_path("/");
            std::filesystem::remove_all(run);
            // One report; SFML 3 gives the path in it twice, as given and made absolute.
            const int mentions = CountLines(all, "files/coin.ogg");
            const bool named = mentions >= 1 && mentions <= 2 &&
                               CountLines(all, "files/ohno.ogg") == 0 &&
                               CountLines(all, "No audio output device") == 1;
            if (!named) {
                const std::string report = "standard error was:\n" + all;
                (void)!write(realStderr, report.data(), report.size());
            }
            std::exit(named ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Moves a sound on by hand to half its length; one started over is back near its start. The
// margins leave a slow frame (the sanitizer build, a busy machine) a long way from either end.
void MoveOn(sf::Sound& sound, const sf::SoundBuffer& buffer) {
    sound.setPlayingOffset(buffer.getDuration() * 0.5f);
}
bool StartedOver(const sf::Sound& sound, const sf::SoundBuffer& buffer) {
    return sound.getPlayingOffset() < buffer.getDuration() * 0.25f;
}

TEST(SoundCues, ALevelStartLeavesPlayingMusicAlone) {
    PlayHarness play;
    SoundCues& sounds = play.whole->sounds;
    ClearStage(*play.game);
    play.Frame();
    MoveOn(sounds.channels->music, sounds.channels->musicBuffer);
    ASSERT_FALSE(StartedOver(sounds.channels->music, sounds.channels->musicBuffer));
    play.Wait(1);
    play.Hold(Keys({&FrameKeys::restart}), 1);
    ASSERT_EQ(play.game->biome, 1);
    EXPECT_FALSE(StartedOver(sounds.channels->music, sounds.channels->musicBuffer));
}

TEST(SoundCues, TheDeathJingleStartsOverOnlyInTheFirstQuarterSecond) {
    PlayHarness play;
    SoundCues& sounds = play.whole->sounds;
    ClearStage(*play.game);
    play.game->player.Die();
    play.Frames(7);  // 0 to 0.2 s
    MoveOn(sounds.channels->ohno, sounds.channels->ohnoBuffer);
    play.Frame();  // at 0.233 s: started over
    EXPECT_TRUE(StartedOver(sounds.channels->ohno, sounds.channels->ohnoBuffer));
    MoveOn(sounds.channels->ohno, sounds.channels->ohnoBuffer);
    play.Frame();  // at 0.267 s: played on
    EXPECT_FALSE(StartedOver(sounds.channels->ohno, sounds.channels->ohnoBuffer));
}

TEST(SoundCues, TheMusicLoopsAndTheEffectsPlayOnce) {
    PlayHarness play;
    const SoundCues& sounds = play.whole->sounds;
    EXPECT_TRUE(IsLooping(sounds.channels->music));
    EXPECT_FALSE(IsLooping(sounds.channels->fanfare));
    EXPECT_FALSE(IsLooping(sounds.channels->ohno));
    EXPECT_FALSE(IsLooping(sounds.channels->coin));
}

}  // namespace
