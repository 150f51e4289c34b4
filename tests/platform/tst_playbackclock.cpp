#include "platform/speech/PlaybackClock.h"

#include <QtTest>

namespace {
constexpr std::int64_t kMs = 1000000;        // nanoseconds
constexpr std::int64_t kPlenty = 3600000000; // audio handed over: more than any test plays
} // namespace

// The clock that times speech events from the sound server's readings.
class TestPlaybackClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standsStillUntilTheSoundStarts();
    void smoothsJumpsOfTheReadings();
    void takesLargeDifferencesAtOnce();
    void staleReadingsAreNotFollowed();
    void neverPassesTheAudioHandedOver();
    void holdsWhileFrozen();
};

void TestPlaybackClock::standsStillUntilTheSoundStarts()
{
    PlaybackClock clock;
    for (std::int64_t t = 0; t <= 1000; t += 5)
        clock.observe(0, kPlenty, t * kMs);
    QCOMPARE(clock.positionUs(1000 * kMs), 0);
    clock.observe(5000, kPlenty, 1005 * kMs); // sound starts: 5 ms heard
    QCOMPARE(clock.positionUs(1005 * kMs), 5000);
    QCOMPARE(clock.positionUs(1105 * kMs), 105000);
}

void TestPlaybackClock::smoothsJumpsOfTheReadings()
{
    // The sound runs steadily; the readings jump 80 ms ahead for a while, then back.
    PlaybackClock clock;
    std::int64_t worst = 0;
    for (std::int64_t t = 5; t <= 3000; t += 5) {
        const std::int64_t truth = t * 1000;
        const bool jumped = t > 1000 && t < 1400;
        clock.observe(truth + (jumped ? 80000 : 0), kPlenty, t * kMs);
        worst = std::max(worst, std::abs(clock.positionUs(t * kMs) - truth));
    }
    QVERIFY2(worst < 30000, qPrintable(QString::number(worst)));
}

void TestPlaybackClock::takesLargeDifferencesAtOnce()
{
    PlaybackClock clock;
    for (std::int64_t t = 5; t <= 500; t += 5)
        clock.observe(t * 1000, kPlenty, t * kMs);
    clock.observe(900000, kPlenty, 505 * kMs); // the server skipped ahead 400 ms
    QCOMPARE(clock.positionUs(505 * kMs), 900000);
}

void TestPlaybackClock::staleReadingsAreNotFollowed()
{
    // A starting stream: the readings stand still for 800 ms, then catch up at once.
    PlaybackClock clock;
    for (std::int64_t t = 5; t <= 3000; t += 5) {
        const std::int64_t reading = (t > 1000 && t < 1800) ? 1000000 : t * 1000;
        clock.observe(reading, kPlenty, t * kMs);
        QVERIFY2(std::abs(clock.positionUs(t * kMs) - t * 1000) < 30000, qPrintable(QString::number(t)));
    }
}

void TestPlaybackClock::neverPassesTheAudioHandedOver()
{
    PlaybackClock clock;
    for (std::int64_t t = 5; t <= 1500; t += 5)
        clock.observe(std::min<std::int64_t>(t, 500) * 1000, 500000, t * kMs);
    QCOMPARE(clock.positionUs(1500 * kMs), 500000);
    // More audio arrives: the clock goes on from where the sound stopped.
    clock.observe(505000, 1000000, 1505 * kMs);
    for (std::int64_t t = 1510; t <= 1600; t += 5)
        clock.observe(500000 + (t - 1500) * 1000, 1000000, t * kMs);
    QVERIFY(std::abs(clock.positionUs(1600 * kMs) - 600000) < 30000);
}

void TestPlaybackClock::holdsWhileFrozen()
{
    PlaybackClock clock;
    for (std::int64_t t = 5; t <= 500; t += 5)
        clock.observe(t * 1000, kPlenty, t * kMs);
    clock.freeze(500 * kMs);
    const std::int64_t atPause = clock.positionUs(500 * kMs);
    QCOMPARE(clock.positionUs(2500 * kMs), atPause);
    clock.thaw();
    clock.observe(500000, kPlenty, 2505 * kMs); // not moving yet after the resume
    QCOMPARE(clock.positionUs(2600 * kMs), atPause);
    clock.observe(505000, kPlenty, 2610 * kMs);
    QVERIFY(clock.positionUs(2710 * kMs) >= atPause + 95000);
}

QTEST_GUILESS_MAIN(TestPlaybackClock)
#include "tst_playbackclock.moc"
