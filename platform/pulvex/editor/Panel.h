#pragma once

#include "AbstractPanel.h"
#include "PanelDlg.h"
#include "PanelLayout.h"

#include <QDomElement>
#include <QList>
#include <QPointer>

class MidiButton;
class MidiCheckBox;
class MidiEdit;
class MidiPatchEdit;
class MidiStringEdit;
class PanelTabPage;
class QBoxLayout;
class QLabel;
class QStackedWidget;

// A panel of controls built from one section of a layout, or from the
// effect template section of an effect type. Pages of a tab panel are
// panels with an iteration index; their `tab` groups go onto a stack that
// the tab panel switches. A page with a twin (a page of the same section
// built before it, with every tab) builds a tab the first time it is shown
// or one of its controls is looked up; until then the tab takes the room
// the twin's takes.
class Panel : public AbstractPanel
{
    Q_OBJECT

public:
    explicit Panel(MidiClient* client, MidiDevice* device = nullptr, QWidget* parent = nullptr);
    ~Panel() override;

    // Places the panel on a parent; frame draws a border around it.
    void init(QWidget* parent, QPoint pos, bool frame);
    // Builds the controls of a layout section for an iteration index (-1:
    // none). The text is a title to use in place of the section's. False
    // when the device's document has no such section.
    bool loadSection(const QString& section, int index, const QString& text = QString());
    // Builds the controls of an effect type's template section ("0100"),
    // each bound to the device's indexed address of typeAddress; the
    // insertion-only controls only when insertion is set.
    bool loadEffectSection(const QString& key, unsigned int typeAddress, bool insertion, int index = -1);
    bool isLoaded() const { return m_loaded; }
    // The page of the same section whose tabs size this panel's tabs not
    // built yet; set before the section is loaded.
    void setTabTwin(Panel* twin) { m_tabTwin = twin; }
    // Whether a tab's controls have been built.
    bool isTabBuilt(int tab) const;
    bool isEffectPanel() const { return m_effectType != MidiParam::NoAddress; }
    unsigned int effectTypeAddress() const { return m_effectType; }
    // The layout element the panel was built from.
    QDomElement sectionElement() const { return m_element; }

    void setControlWidth(int width) { m_controlWidth = width; }
    int controlWidth() const { return m_controlWidth; }
    void setPadding(int horizontal, int vertical)
    {
        m_padX = horizontal;
        m_padY = vertical;
    }
    void setTitle(const QString& title) override;

    // Look-ups by title as the layout writes it ("&Number"); n counts
    // controls of the same title from 0, in the layout's order; a tab not
    // built yet that holds the control is built. Null when there is none.
    MidiCtrl* findControl(const QString& title, int n = 0) const;
    MidiEdit* getEdit(const QString& title, int n = 0) const; // edits and combos
    MidiPatchEdit* getPatchEdit(const QString& title, int n = 0) const;
    MidiCheckBox* getCheckBox(const QString& title, int n = 0) const;
    MidiStringEdit* getStringEdit(const QString& title, int n = 0) const;
    MidiButton* getButton(const QString& title, int n = 0) const;
    // The controls built so far, in the layout's order.
    const QList<MidiCtrl*>& controls() const { return m_controls; }
    QList<MidiCtrl*> allControls() const override { return m_controls; }

    bool OnSysex(Sysex* message) override;
    // Asks the instrument for every parameter of the panel (500 ms each);
    // the tabs not built yet are built first, here and in the two below.
    void MidiReceive() override;
    // Asks the instrument for the parameters whose values the panel does
    // not know yet, stopping at the first that gets no answer. False when
    // some stay unknown.
    bool requestUnknownValues();
    // Forgets every value (shown as unknown), sending nothing.
    void resetValues();
    // Re-evaluates the enabling rules.
    void updateEnabling();
    // A control sent a parameter: every other control of the client's
    // panels that shows it takes the value.
    void shareParam(const MidiParam& param, int value, MidiCtrl* from);

    // Tabs of a page section.
    QStringList tabTitles() const { return m_tabTitles; }
    void selectTab(int tab);
    int currentTab() const;
    bool isSelectable() const { return m_selectable; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QLabel* head() const { return m_head; }
    // A page is selected by clicking its head (which toggles it), or by
    // clicking anywhere in it (which only selects it).
    void setHeadClickHandler(std::function<void(Panel*)> handler) { m_headClick = std::move(handler); }
    // Makes clicks on every widget of a selectable page select it; called
    // once the page is built.
    void selectOnClickInside();

    // What buttons and effect-type combos open.
    PanelDlg* openButton(MidiButton* button);
    PanelDlg* openEffectDialog(MidiEdit* typeCombo, const QString& flag = QString());
    // The dialog a control of this panel opened last, while it is open.
    PanelDlg* lastDialog() const { return m_lastDialog; }

    // Every panel alive on a client (pages, dialogs and tool windows
    // included), for updates from the instrument.
    static QList<Panel*> panelsOf(MidiClient* client);
    // Hands a message to every panel of the client; true when a control took
    // a value.
    static bool dispatchSysex(MidiClient* client, Sysex* message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear();
    void build(const QList<QDomElement>& items, QBoxLayout* top);
    void buildTab(const QDomElement& tab, QBoxLayout* into);
    // Builds the controls of a tab page that has none yet; once the panel
    // is loaded they take what the window knows and join its controls in
    // the layout's order.
    void buildTabPage(int tab);
    void buildAllTabs();
    // Where a tab's controls stand in m_controls.
    int tabControlsAt(int tab) const;
    MidiCtrl* find(const QString& title, int n, std::initializer_list<int> kinds) const;
    // The widget a control of the layout is made on, before it goes into
    // the layout into (null: made alone).
    static QWidget* controlParent(const QDomElement& e, QBoxLayout* into);
    MidiCtrl* createControl(const QDomElement& e, QWidget* parent);
    void bindAddress(MidiCtrl* c, const QDomElement& e, int size);
    void finishLoad();

    QDomElement m_element;
    bool m_loaded = false;
    unsigned int m_effectType = MidiParam::NoAddress;
    bool m_insertion = false;
    QList<MidiCtrl*> m_controls;
    QStringList m_tabTitles;
    // A tab's element, its page, how many of the panel's own controls
    // (outside the tabs) come before it, and its controls once built.
    struct TabSlot {
        QDomElement element;
        PanelTabPage* page = nullptr;
        int ownBefore = 0;
        int count = 0;
        bool built = false;
    };
    QList<TabSlot> m_tabSlots;
    QPointer<Panel> m_tabTwin;
    bool m_selectsOnClick = false;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_head = nullptr;
    QWidget* m_body = nullptr;
    int m_controlWidth = 0;
    int m_padX = 4;
    int m_padY = 2;
    bool m_selectable = false;
    bool m_selected = false;
    std::function<void(Panel*)> m_headClick;
    QPointer<PanelDlg> m_lastDialog;
};
