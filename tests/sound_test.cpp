#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/play_harness.h"

namespace {

struct Volumes {
    float music, fanfare, ohno, coin;
};

Volumes VolumesOf(const SoundCues& sounds) {
    return {sounds.music.getVolume(), sounds.fanfare.getVolume(), sounds.ohno.getVolume(),
            sounds.coin.getVolume()};
}

TEST(SoundCues, MLevelsEverySoundOnTheNextFrameWithoutStoppingAny) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    play.Frame();
    Volumes v = VolumesOf(game.sounds);
    EXPECT_FLOAT_EQ(v.music, 75);
    EXPECT_FLOAT_EQ(v.coin, 75);
    ASSERT_EQ(game.sounds.music.getStatus(), sf::Sound::Status::Playing);

    play.Wait(1);
    play.Hold(Keys({&FrameKeys::sound}), 1);
    EXPECT_FALSE(game.soundOn);
    play.Frame();
    v = VolumesOf(game.sounds);
    EXPECT_FLOAT_EQ(v.music, 0);
    EXPECT_FLOAT_EQ(v.fanfare, 0);
    EXPECT_FLOAT_EQ(v.ohno, 0);
    EXPECT_FLOAT_EQ(v.coin, 10);  // a pickup still blips faintly
    EXPECT_EQ(game.sounds.music.getStatus(), sf::Sound::Status::Playing);

    play.Wait(1);
    play.Hold(Keys({&FrameKeys::sound}), 1);
    play.Frame();
    v = VolumesOf(game.sounds);
    EXPECT_FLOAT_EQ(v.music, 75);
    EXPECT_FLOAT_EQ(v.fanfare, 75);
    EXPECT_FLOAT_EQ(v.coin, 75);
}

TEST(SoundCues, DeathStopsTheMusicAndPlaysOhnoUntilTheNextLevel) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.player.Die();
    play.Frames(3);
    EXPECT_EQ(game.sounds.music.getStatus(), sf::Sound::Status::Stopped);
    EXPECT_EQ(game.sounds.ohno.getStatus(), sf::Sound::Status::Playing);
    EXPECT_NE(game.sounds.fanfare.getStatus(), sf::Sound::Status::Playing);

    play.Wait(3);
    play.Frames(10);
    EXPECT_EQ(game.sounds.music.getStatus(), sf::Sound::Status::Stopped);
    play.Hold(Keys({&FrameKeys::restart}), 1);
    EXPECT_EQ(game.sounds.music.getStatus(), sf::Sound::Status::Playing);
}

TEST(SoundCues, ReachingTheHeartStopsTheMusicAndPlaysTheFanfare) {
    PlayHarness play;
    GameState& game = *play.game;
    ClearStage(game);
    game.heart.x = game.player.x;
    game.heart.y = game.player.y;
    play.Frame();
    EXPECT_TRUE(game.player.won);
    EXPECT_EQ(game.sounds.music.getStatus(), sf::Sound::Status::Stopped);
    EXPECT_EQ(game.sounds.fanfare.getStatus(), sf::Sound::Status::Playing);
}

// Without an audio device every call on a sound would report an error. The game must say so
// once and then keep quiet. Runs in a fresh process, since the audio device is opened once
// per process and the driver list is read then.
TEST(SoundCuesDeathTest, WithoutAnAudioDeviceTheGameStaysQuiet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            char path[] = "/tmp/tovalinn-stderr-XXXXXX";
            const int file = mkstemp(path);
            dup2(file, STDERR_FILENO);
            {
                PlayHarness play;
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
            int lines = 0;
            std::string line;
            while (std::getline(written, line))
                ++lines;
            std::remove(path);
            std::exit(lines <= 3 ? 0 : 10 + lines);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
