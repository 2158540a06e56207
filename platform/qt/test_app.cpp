// The one application object the layer's tests run under (offscreen), and a wait that keeps its events flowing.
#include "test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Creates one QApplication before the first test and deletes it after the last, as widgets cannot
// exist without it. The environment registers itself during static initialization, so linking this
// code in is enough. Tests then call waitFor or pump, which run the event loop in short slices on
// the test's own thread.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Must come before the QApplication is built, which reads the variable. A platform already
        // chosen in the environment is kept.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    // QApplication keeps references to argc and argv, so they are members and outlive it.
    int argc_ = 1;
    char name_[16] = "platform_qt";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here does.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

namespace plat_test {

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // done() is asked before the clock, so a condition that already holds returns at once, even
    // with a timeout of 0.
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked once more, so a condition met by the last round of events still counts after the time
    // has run out.
    return done();
}

void pump(int ms)
{
    waitFor([] { return false; }, ms);
}

} // namespace plat_test
