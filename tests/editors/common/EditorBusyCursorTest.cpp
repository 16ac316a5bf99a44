// Copy, paste and swap of a block each hold the window while they ask the
// instrument for its edit buffer and send it back: the busy cursor shows
// all that time, in every editor. Sampled whenever the window waits for the
// instrument, in virtual time, through the windows' own commands.
#include "EditorWindowTest.h"
#include "Tambrel.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>

namespace {

struct Editor : EditorKind {
    int copy, paste, swap;
};

// Looks at the cursor every virtual millisecond that somebody waits.
class CursorWatch
{
public:
    explicit CursorWatch(VirtualClock& clock) : m_clock(clock) {}
    void start()
    {
        busy = idle = 0;
        m_running = true;
        schedule();
    }
    void stop() { m_running = false; }
    int busy = 0;
    int idle = 0;

private:
    void schedule()
    {
        m_clock.scheduleIn(1, [this] {
            if (!m_running)
                return;
            const QCursor* c = QGuiApplication::overrideCursor();
            (c && c->shape() == Qt::WaitCursor ? busy : idle) += 1;
            schedule();
        });
    }
    VirtualClock& m_clock;
    bool m_running = false;
};

class EditorBusyCursor : public EditorWindowTest<Editor>
{
protected:
    void TearDown() override
    {
        watch.stop();
        EditorWindowTest::TearDown();
        EXPECT_EQ(WaitCursor::depth(), 0);
    }
    CursorWatch watch{time.clock};
};

} // namespace

TEST_P(EditorBusyCursor, CopyPasteAndSwapShowTheBusyCursorWhileTheyWait)
{
    const Editor& e = GetParam();
    for (const int id : {e.copy, e.paste, e.swap}) {
        SCOPED_TRACE(id);
        QAction* action = window->command(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        const int received = int(mo.received.size());
        watch.start();
        action->trigger();
        watch.stop();
        EmulatorRig::settle();
        EXPECT_GT(int(mo.received.size()), received) << "the command asked the instrument";
        EXPECT_GT(watch.busy, 0);
        EXPECT_EQ(watch.idle, 0) << "waited without the busy cursor";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is back";
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorBusyCursor,
    ::testing::Values(Editor{{"Sonavel"}, 11, 1012, 1513}, Editor{{"Tambrel"}, Tambrel::CopyKey, Tambrel::PasteKey, Tambrel::SwapKey},
        Editor{{"Scenara"}, 12, 1013, 1514}, Editor{{"Regalt"}, 10, 1011, 1512}, Editor{{"Cortaly"}, 66, 1067, 1568}),
    EditorName());
