// Qt's drawing where the system gives no thread: every thread start of the process,
// Qt's own included, is refused here as an address-space or a thread limit refuses it
// (support/systemthreads.cpp). Qt cuts large fills, scales and conversions into parts
// for its global pool and waits for all of them; a pool thread never started left that
// wait without end. A test that would hang ends by the alarm.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/qtthreads.h"
#include "support/systemthreads.h"

namespace korva {
namespace {

// A hang fails the program rather than holding the run.
struct HangAlarm {
    HangAlarm() { alarm(300); }
    ~HangAlarm() { alarm(0); }
};

// What Qt hands to its pool: a blended fill over many rows, a smooth scale and a format
// conversion of a large picture. True when each came out as drawn.
bool DrawWhatQtCutsIntoParts()
{
    QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0, 0, 255));
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(255, 0, 0, 128));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0, 255, 0, 200));
        painter.drawEllipse(QRectF(10.5, 10.5, 1000, 740));
    }
    const QImage scaled = image.scaled(2048, 1536, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage converted = scaled.convertToFormat(QImage::Format_RGB888);
    const QRgb corner = converted.pixel(0, 0);
    return qRed(corner) > 100 && qBlue(corner) > 100 && qGreen(corner) < 20 && converted.size() == QSize(2048, 1536) &&
           qGreen(converted.pixel(1024, 768)) > 150;
}

class KeptDrawingThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartQtThreads()); }
};

// Made at the start and kept: Qt's drawing runs on them and never asks the system for
// another thread, also after the pool's idle time.
TEST_F(KeptDrawingThreads, QtDrawingEndsWithEveryThreadStartRefused)
{
    const HangAlarm alarmed;
    EXPECT_EQ(DrawingThreadsKept(), std::clamp(QThread::idealThreadCount(), 1, 4));
    EXPECT_EQ(QThreadPool::globalInstance()->expiryTimeout(), -1);
    const test::NoSystemThreads none;
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(DrawWhatQtCutsIntoParts()) << "round " << round;
    EXPECT_EQ(test::SystemThreadsAsked(), 0) << "Qt's pool asked the system for a thread";
}

// A start at which the system refuses one of Qt's threads, each in turn: the start
// says it cannot go on, at once rather than after waiting for a thread that never
// runs. Each in a process of its own, whose pool has made no thread yet.
void StartWithNthRefused(std::int64_t nth)
{
    test::RefuseNthSystemThread(nth);
    const bool started = StartQtThreads();
    std::fprintf(stderr, "started %d refused %lld\n", int(started),
                 static_cast<long long>(test::SystemThreadsRefused()));
    std::_Exit(0);
}

TEST(QtThreadsStartDeathTest, AnyOfQtsThreadsRefusedEndsTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The D-Bus connection's thread first, then each of the pool's.
    const int pool = std::clamp(QThread::idealThreadCount(), 1, 4);
    for (std::int64_t nth = 1; nth <= 1 + pool; ++nth) {
        SCOPED_TRACE(testing::Message() << "start " << nth << " refused");
        EXPECT_EXIT(StartWithNthRefused(nth), ::testing::ExitedWithCode(0), "started 0 refused 1");
    }
    EXPECT_EXIT(StartWithNthRefused(0), ::testing::ExitedWithCode(0), "started 1 refused 0");
}

} // namespace
} // namespace korva
