// Copy, paste and swap of a block each hold the window while they ask the
// instrument for its edit buffer and send it back: the busy cursor shows
// all that time, in every editor. Sampled whenever the window waits for the
// instrument, in virtual time, through the windows' own commands.
#include "Cortaly.h"
#include "EmulatorRig.h"
#include "Messages.h"
#include "Motif.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"
#include "TestSupport.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Editor {
    const char* name;
    std::function<EditorWindow*(MidiDevice*)> create;
    int copy, paste, swap;
};

void PrintTo(const Editor& e, std::ostream* os)
{
    *os << e.name;
}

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

class EditorBusyCursor : public ::testing::TestWithParam<Editor>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(motif.isConnected());
        window.reset(GetParam().create(&motif));
        window->setConfirmModeSwitch(false);
        window->show();
        EmulatorRig::settle();
    }
    void TearDown() override
    {
        watch.stop();
        window.reset();
        EXPECT_EQ(WaitCursor::depth(), 0);
        EXPECT_TRUE(mo.errors.isEmpty()) << mo.errors.join(QStringLiteral("\n")).toStdString();
    }

    VirtualTime time;
    Motif motif;
    EmulatorRig rig{motif, &time.clock};
    MoEmulator& mo = rig.emulator;
    std::unique_ptr<EditorWindow> window;
    CursorWatch watch{time.clock};
    // The mix editor's choice of mode is answered with its first option.
    ModalHook::Scope hook{[](const ModalQuestion&) { return ModalAnswer(); }};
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
    ::testing::Values(Editor{"Sonavel", [](MidiDevice* d) -> EditorWindow* { return new Sonavel(d); }, 11, 1012, 1513},
        Editor{"Tambrel", [](MidiDevice* d) -> EditorWindow* { return new Tambrel(d); }, Tambrel::CopyKey, Tambrel::PasteKey, Tambrel::SwapKey},
        Editor{"Scenara", [](MidiDevice* d) -> EditorWindow* { return new Scenara(d); }, 12, 1013, 1514},
        Editor{"Regalt", [](MidiDevice* d) -> EditorWindow* { return new Regalt(d); }, 10, 1011, 1512},
        Editor{"Cortaly", [](MidiDevice* d) -> EditorWindow* { return new Cortaly(d); }, 66, 1067, 1568}),
    [](const ::testing::TestParamInfo<Editor>& param) { return std::string(param.param.name); });
