#pragma once

#include "AbstractPanel.h"

#include <QList>

class Panel;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTabBar;

// A row of pages built from one page section with the page indexes 0 to
// n-1, side by side, with one tab bar that switches which `tab` group every
// page shows. Clicking a selectable page's head selects it. Pages wider
// than the panel's width can scroll sideways under the tab bar, which
// stays in place.
class TabPanel : public AbstractPanel
{
    Q_OBJECT

public:
    explicit TabPanel(MidiClient* client, MidiDevice* device = nullptr, QWidget* parent = nullptr);
    ~TabPanel() override;

    void init(QWidget* parent, const QString& title, QPoint pos, int width);
    // Adds page index built from section. The head sizes, text and flags
    // are kept for callers; the page's own section attributes decide its look.
    ::Panel* addPanel(const QString& section, int index, int headWidth = 60, int headHeight = 19, int tabHeight = 23,
                    const QString& text = QString(), int flags = 0);
    // Fixed space after the last page.
    void addSep(int width);
    // Whether fit() keeps the width given to init() and lets wider pages
    // scroll (false: the panel grows to its pages).
    void setScrollsPages(bool on) { m_scrollsPages = on; }
    // The scrolled view of the pages, or null when they do not scroll.
    QScrollArea* pageArea() const { return m_pageArea; }
    // Scrolls the pages so that page i is in view.
    void showPage(int i);
    // Sizes the panel to its pages.
    void fit();
    void selectTab(int tab);
    int currentTab() const;
    QTabBar* tabBar() const { return m_tabs; }

    ::Panel* panel(int i) const { return i >= 0 && i < m_pages.size() ? m_pages.at(i) : nullptr; }
    int panelCount() const { return int(m_pages.size()); }
    int indexOf(const AbstractPanel* page) const;
    // The selected page, -1 when none.
    int selectedPage() const { return m_selected; }
    void selectPage(int page);
    void setCurrent(int index) override { selectPage(index); }

    bool OnSysex(Sysex* message) override;
    void MidiReceive() override;
    QList<MidiCtrl*> allControls() const override;

private:
    // The widget the pages are made on: the scrolled one when the pages
    // scroll, or the panel itself.
    QWidget* pageParent();
    // Sets up the scrolled view the pages are built into.
    void createPageArea();
    // Moves the pages out of the scrolled view into the panel (they fit).
    void removePageArea();

    QLabel* m_caption;
    QTabBar* m_tabs;
    QHBoxLayout* m_row;
    QScrollArea* m_pageArea = nullptr;
    bool m_scrollsPages = false;
    QList<::Panel*> m_pages;
    int m_selected = -1;
    int m_width = 0;
};
