// A process whose threads searched the decoded text ends, every time: it neither hangs at
// its exit nor crashes (it did under Wine, when the threads that had run Qt's regular
// expressions ended before it).

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace {

TEST(SearchExitTest, AProcessThatSearchedOnThreadsEndsEveryTime) {
  // A hang shows as a run that is not over within this; a run takes well under a second.
  constexpr int HangMs = 60000;
  for (int k = 0; k < 30; ++k) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(KARVEX_SEARCHING_PROCESS), {});
    ASSERT_TRUE(p.waitForStarted(HangMs)) << "run " << k;
    if (!p.waitForFinished(HangMs)) {
      p.kill();
      p.waitForFinished(HangMs);
      FAIL() << "run " << k << " did not end";
    }
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "run " << k << " crashed";
    ASSERT_EQ(p.exitCode(), 0) << "run " << k;
  }
}

}  // namespace
