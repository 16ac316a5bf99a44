// The tabs of the editors' pages: a tab not shown at start has its controls
// built the first time it is shown, in the room it had all along; it then
// shows what the window knows of the instrument's edit buffer (changes the
// instrument sent meanwhile included), asks and sends nothing, and its
// controls send what they always sent. Driven through the real windows
// against the emulated MO, in virtual time.
#include "Cortaly.h"
#include "EditorWindowTest.h"
#include "MidiEdit.h"
#include "Motif.h"
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "PanelLayout.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

struct TabEditor : EditorKind {
    int receiveCommand;
    // The switch that puts the pages in use (0: they always are).
    unsigned int pagesSwitch = 0;
};

class EditorTabs : public EditorWindowTest<TabEditor>
{
protected:
    TabPanel* pages() { return window->tabPanel(); }
    QTabBar* bar() const { return window->tabPanel()->tabBar(); }
    void clickTab(int tab)
    {
        QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(tab).center());
        QCoreApplication::processEvents();
    }
    void receive()
    {
        window->onCommand(GetParam().receiveCommand);
        ASSERT_EQ(wire().value(0), request(editBuffer()));
    }
    // Gives every data byte of the emulated edit buffer a value of its own.
    void markEditBuffer()
    {
        QList<QByteArray> blocks = mo.slot(editBuffer());
        int seed = 5;
        for (QByteArray& b : blocks) {
            MotifSysex m = MotifSysex::fromBytes(b);
            for (int i = 0; i < m.dataSize(); ++i)
                m.setDataAt(i, 1 + (seed++ % 110));
            b = m.bytes();
        }
        mo.setSlot(editBuffer(), blocks);
        if (GetParam().pagesSwitch)
            setOnInstrument(GetParam().pagesSwitch, 1, 1);
    }
    // The layout element of a plain one-byte number field of a tab (no bit
    // field, no picture), with an address the page resolves.
    QDomElement plainField(const Panel* page, int tab) const
    {
        int t = 0;
        for (QDomElement e = page->sectionElement().firstChildElement(QStringLiteral("tab")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("tab")), ++t) {
            if (t != tab)
                continue;
            for (QDomElement c = e.firstChildElement(QStringLiteral("edit")); !c.isNull(); c = c.nextSiblingElement(QStringLiteral("edit")))
                if (PanelLayout::address(c.attribute(QStringLiteral("address")), page->index()) != MidiParam::NoAddress &&
                    PanelLayout::intAttribute(c, QStringLiteral("size"), 1) == 1 && !c.hasAttribute(QStringLiteral("bit")) &&
                    !c.hasAttribute(QStringLiteral("items")))
                    return c;
        }
        return QDomElement();
    }
    // The last tab with such a field, or 0.
    int tabWithField(const Panel* page) const
    {
        for (int t = bar()->count() - 1; t > 0; --t)
            if (!plainField(page, t).isNull())
                return t;
        return 0;
    }
    // The fields of a page in the order the keyboard reaches them, each by
    // its control's place in the page.
    QList<int> focusOrder(const Panel* page)
    {
        QList<int> out;
        for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !page->isAncestorOf(w))
                continue;
            for (int i = 0; i < page->controls().size(); ++i)
                if (page->controls().at(i)->isAncestorOf(w))
                    out << i;
        }
        return out;
    }
    // Where every widget of the window stands, and how far the pages scroll.
    QStringList geometry()
    {
        QStringList out{QStringLiteral("window %1x%2").arg(window->width()).arg(window->height())};
        for (int i = 0; i < pages()->panelCount(); ++i) {
            const Panel* p = pages()->panel(i);
            out << QStringLiteral("page %1 %2,%3 %4x%5").arg(i).arg(p->x()).arg(p->y()).arg(p->width()).arg(p->height());
        }
        if (QScrollArea* area = pages()->pageArea())
            out << QStringLiteral("scroll %1 of %2").arg(area->horizontalScrollBar()->maximum()).arg(area->widget()->width());
        return out;
    }
};

TEST_P(EditorTabs, ATabFirstShownAfterAReceiveAndAChangeFromTheInstrumentShowsTheInstrumentsMemory)
{
    const QStringList before = geometry();
    ASSERT_GE(pages()->panelCount(), 2);
    ASSERT_GE(bar()->count(), 2);
    Panel* second = pages()->panel(1);
    const int last = tabWithField(second);
    ASSERT_GT(last, 0);
    // Only the tab shown is built on the pages after the first.
    EXPECT_TRUE(second->isTabBuilt(0));
    EXPECT_FALSE(second->isTabBuilt(last));

    markEditBuffer();
    receive();
    // The instrument's own change of a parameter on a tab not built yet.
    const QDomElement field = plainField(second, last);
    ASSERT_FALSE(field.isNull());
    const unsigned int address = PanelLayout::address(field.attribute(QStringLiteral("address")), second->index());
    const int value = mo.parameter(address) == 77 ? 78 : 77;
    setOnInstrument(address, 1, value);
    rig.emulatorOut->sendBytes(parameterChange(address, 1, value));
    EmulatorRig::settle();
    EXPECT_FALSE(second->isTabBuilt(last));

    for (int t = 1; t < bar()->count(); ++t)
        clickTab(t);
    clickTab(0);
    // The first show asks the instrument nothing and changes nothing.
    EXPECT_EQ(wire(), QList<QByteArray>{});
    int checked = 0;
    for (int i = 0; i < pages()->panelCount(); ++i) {
        Panel* page = pages()->panel(i);
        SCOPED_TRACE(page->internalName().toStdString());
        for (int t = 0; t < bar()->count(); ++t)
            EXPECT_TRUE(page->isTabBuilt(t)) << t;
        for (MidiCtrl* c : page->controls()) {
            if (!c->isBound())
                continue;
            for (int b = 0; b < c->bindingCount(); ++b)
                EXPECT_EQ(c->binding(b).value, held(c->binding(b).param))
                    << c->title().toStdString() << " at " << QString::number(c->binding(b).param.address(), 16).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, pages()->panelCount() * bar()->count());
    MidiCtrl* changed = nullptr;
    for (MidiCtrl* c : second->controls())
        if (c->element() == field)
            changed = c;
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->binding(0).value, value);
    // The tabs were built in the room they had from the start, and the
    // keyboard reaches their fields where they stand.
    EXPECT_EQ(geometry(), before);
    for (int i = 1; i < pages()->panelCount(); ++i)
        EXPECT_EQ(focusOrder(pages()->panel(i)), focusOrder(pages()->panel(0))) << i;
}

TEST_P(EditorTabs, ATabFirstShownWithNothingReceivedShowsNoneAndSendsNothing)
{
    mo.injectFault(MoEmulator::Fault::NoReply, 0, true);
    Panel* second = pages()->panel(1);
    const int last = tabWithField(second);
    ASSERT_GT(last, 0);
    ASSERT_FALSE(second->isTabBuilt(last));
    clickTab(last);
    ASSERT_TRUE(second->isTabBuilt(last));
    EXPECT_EQ(wire(), QList<QByteArray>{});
    const QDomElement field = plainField(second, last);
    MidiCtrl* shown = nullptr;
    for (MidiCtrl* c : second->controls())
        if (c->element() == field)
            shown = c;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isKnown());
    auto* edit = qobject_cast<MidiEdit*>(shown);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->spinBox(), nullptr);
    EXPECT_EQ(edit->spinBox()->text(), QString());
    // A value it does not know is not changed either.
    edit->changeValue(10);
    EXPECT_EQ(wire(), QList<QByteArray>{});
}

TEST_P(EditorTabs, WithNothingReceivedATabFirstShownShowsTheChangesTheInstrumentSentMeanwhile)
{
    mo.injectFault(MoEmulator::Fault::NoReply, 0, true);
    Panel* second = pages()->panel(1);
    const int last = tabWithField(second);
    ASSERT_GT(last, 0);
    ASSERT_FALSE(second->isTabBuilt(last));
    // The instrument's own changes: one for a field of the tab shown, one
    // for a field of the tab not built yet.
    const QDomElement shownField = plainField(second, 0);
    const QDomElement lateField = plainField(second, last);
    ASSERT_FALSE(shownField.isNull());
    ASSERT_FALSE(lateField.isNull());
    const unsigned int shownAddress = PanelLayout::address(shownField.attribute(QStringLiteral("address")), second->index());
    const unsigned int lateAddress = PanelLayout::address(lateField.attribute(QStringLiteral("address")), second->index());
    rig.emulatorOut->sendBytes(parameterChange(shownAddress, 1, 33));
    rig.emulatorOut->sendBytes(parameterChange(lateAddress, 1, 44));
    EmulatorRig::settle();
    ASSERT_FALSE(second->isTabBuilt(last));
    clickTab(last);
    clickTab(0);
    EXPECT_EQ(wire(), QList<QByteArray>{});
    int known = 0;
    for (MidiCtrl* c : second->controls()) {
        if (!c->isBound())
            continue;
        const unsigned int a = c->param().address();
        if (a == shownAddress || a == lateAddress) {
            EXPECT_EQ(c->value(), a == shownAddress ? 33 : 44) << c->title().toStdString();
            ++known;
        } else {
            // Nothing else is known: blank, as on the tab shown from the start.
            EXPECT_EQ(c->binding(0).value, -1) << c->title().toStdString();
        }
    }
    EXPECT_GE(known, 2);
}

TEST_P(EditorTabs, AControlOfATabBuiltOnItsFirstShowSendsItsParameterChange)
{
    markEditBuffer();
    receive();
    Panel* page = pages()->panel(pages()->panelCount() - 1);
    const int last = tabWithField(page);
    ASSERT_GT(last, 0);
    const QDomElement field = plainField(page, last);
    ASSERT_FALSE(field.isNull());
    ASSERT_FALSE(page->isTabBuilt(last));
    clickTab(last);
    MidiEdit* edit = nullptr;
    for (MidiCtrl* c : page->controls())
        if (c->element() == field)
            edit = qobject_cast<MidiEdit*>(c);
    ASSERT_NE(edit, nullptr);
    const unsigned int address = PanelLayout::address(field.attribute(QStringLiteral("address")), page->index());
    const int value = edit->value() == edit->minimum() ? edit->minimum() + 1 : edit->minimum();
    edit->changeValue(value);
    EXPECT_EQ(wire(), QList<QByteArray>{parameterChange(address, 1, value)});
    EXPECT_EQ(mo.parameter(address), value);
    // The page's other controls of that parameter show it too.
    for (MidiCtrl* c : page->controls()) {
        if (c->isBound() && c->param().address() == address) {
            EXPECT_EQ(c->value(), value) << c->title().toStdString();
        }
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Editors, EditorTabs,
    ::testing::Values(TabEditor{{"Sonavel"}, EditorWindow::Receive}, TabEditor{{"Scenara"}, EditorWindow::Receive},
        TabEditor{{"Regalt"}, EditorWindow::Receive, Regalt::ZonesSwitch}, TabEditor{{"Cortaly"}, Cortaly::Refresh}),
    EditorName());
