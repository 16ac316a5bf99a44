/*
 * Builds pages side by side and keeps them in step with a single tab bar, whose change signal is
 * passed to each page. init() and setScrollsPages() must come before the first addPanel(), because
 * that call decides whether the pages are made inside a scroll area. fit() comes after the last,
 * to size the panel or drop the area when the pages fit. m_pages gives the page order that
 * selection, messages and control lists work on.
 */
#include "TabPanel.h"
#include "Panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QVBoxLayout>

TabPanel::TabPanel(MidiClient* client, MidiDevice* device, QWidget* parent) : AbstractPanel(client, device, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    m_caption = new QLabel(this);
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);
    layout->addWidget(m_caption);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    layout->addWidget(m_tabs);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    layout->addLayout(m_row);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        for (::Panel* p : m_pages)
            p->selectTab(tab);
    });
}

TabPanel::~TabPanel()
{
    // Deleting a page removes it from its parent's children, so the base destructor does not
    // delete it again.
    qDeleteAll(m_pages);
}

void TabPanel::init(QWidget* parent, const QString& title, QPoint pos, int width)
{
    setParent(parent);
    move(pos);
    m_title = title;
    m_caption->setText(title);
    m_width = width;
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    if (width > 0)
        setMinimumWidth(width);
    // setParent() hides a widget, so it is shown again here; without a parent it stays hidden.
    if (parent)
        setVisible(true);
}

::Panel* TabPanel::addPanel(const QString& section, int index, int headWidth, int headHeight, int tabHeight, const QString& text, int flags)
{
    (void)headWidth;
    (void)headHeight;
    (void)tabHeight;
    (void)flags;
    // Made where it stays: a page moved after it was built would take the
    // window's style sheet again with every widget of it.
    auto* page = new ::Panel(m_client, device(), pageParent());
    page->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // The first page builds every tab; the others build a tab when it is
    // first shown, sized until then by the first's.
    if (!m_pages.isEmpty() && m_pages.first()->sectionName() == section)
        page->setTabTwin(m_pages.first());
    page->loadSection(section, index, text);
    m_section = section;
    page->setHeadClickHandler([this](::Panel* p) { selectPage(indexOf(p)); });
    page->selectOnClickInside();
    m_pages.append(page);
    // Pages share out the panel's width: no empty strip after the last.
    m_row->addWidget(page, 1, Qt::AlignTop);
    // The tabs come from the first page that has titles. Other pages need the same groups in the
    // same order, since only the tab's index is passed on.
    if (m_tabs->count() == 0)
        for (const QString& t : page->tabTitles())
            m_tabs->addTab(t);
    page->selectTab(m_tabs->currentIndex());
    return page;
}

void TabPanel::addSep(int width)
{
    m_row->addSpacing(width);
}

QWidget* TabPanel::pageParent()
{
    // The area is made only while there are no pages, so pages never end up split between it and
    // the panel.
    if (m_scrollsPages && m_width > 0 && !m_pageArea && m_pages.isEmpty())
        createPageArea();
    return m_pageArea ? m_pageArea->widget() : this;
}

void TabPanel::createPageArea()
{
    // Only the pages move: the caption and the tab bar stay.
    auto* box = static_cast<QBoxLayout*>(layout());
    const int at = box->indexOf(m_row);
    box->removeItem(m_row);
    // setLayout() refuses a layout that still belongs to another layout.
    m_row->setParent(nullptr);
    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageArea->setFrameShape(QFrame::NoFrame);
    m_pageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The panel's own colour shows through.
    m_pageArea->viewport()->setAutoFillBackground(false);
    m_pageArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* pages = new QWidget;
    pages->setLayout(m_row);
    m_pageArea->setWidget(pages);
    // setWidget() turns the background fill on, so it is turned off after that call.
    pages->setAutoFillBackground(false);
    box->insertWidget(at, m_pageArea);
}

void TabPanel::removePageArea()
{
    auto* box = static_cast<QBoxLayout*>(layout());
    const int at = box->indexOf(m_pageArea);
    auto* row = new QHBoxLayout;
    row->setSpacing(m_row->spacing());
    // Each item is either a page or a spacer. A gap from addSep(8) does not expand and is added
    // again as 8 pixels.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* w = item->widget())
            row->addWidget(w, 0, item->alignment());
        else if (item->spacerItem() && item->expandingDirections() & Qt::Horizontal)
            row->addStretch(1);
        else if (item->spacerItem())
            row->addSpacing(item->sizeHint().width());
        delete item;
    }
    // Inserting the row makes this panel the parent of the pages. It has to come before the area
    // is deleted, as that destroys the scrolled widget with its old row and any children left in
    // it.
    box->insertLayout(at, row);
    m_row = row;
    delete m_pageArea;
    m_pageArea = nullptr;
}

void TabPanel::fit()
{
    // The bar got its tabs after the layout was built: let it claim its height.
    m_tabs->setVisible(m_tabs->count() > 0);
    m_tabs->setMinimumHeight(m_tabs->count() > 0 ? m_tabs->sizeHint().height() : 0);
    if (m_pageArea) {
        auto* box = static_cast<QBoxLayout*>(layout());
        const QMargins margins = box->contentsMargins();
        // A width of 400 with margins of 6 and a frame of 1 leaves 400 - 12 - 2 = 386 for the
        // pages.
        const int room = m_width - margins.left() - margins.right() - 2 * frameWidth();
        if (m_row->sizeHint().width() > room) {
            QWidget* pages = m_pageArea->widget();
            pages->adjustSize();
            // The pages keep the extent they have always had: measured as a
            // window of their own, with a window's margins around them (the
            // row inside keeps a child widget's).
            QStyleOption window;
            window.initFrom(pages);
            window.state |= QStyle::State_Window;
            QStyleOption child;
            child.initFrom(pages);
            child.state &= ~QStyle::State_Window;
            // What a window's margin has over a child's: 11 against 9 adds 2 on that side.
            const auto grow = [&](QStyle::PixelMetric m) {
                return pages->style()->pixelMetric(m, &window, pages) - pages->style()->pixelMetric(m, &child, pages);
            };
            pages->resize(pages->width() + grow(QStyle::PM_LayoutLeftMargin) + grow(QStyle::PM_LayoutRightMargin),
                          pages->height() + grow(QStyle::PM_LayoutTopMargin) + grow(QStyle::PM_LayoutBottomMargin));
            m_pageArea->setFixedSize(room, pages->height() + m_pageArea->horizontalScrollBar()->sizeHint().height());
        } else {
            removePageArea();
        }
    }
    if (layout())
        layout()->activate();
    adjustSize();
    // Without the area the width is only raised: with m_width 400, 350 becomes 400 and 450 stays.
    // With the area the width is held at m_width.
    if (m_width > 0 && (width() < m_width || m_pageArea))
        resize(m_width, height());
}

void TabPanel::showPage(int i)
{
    if (m_pageArea && panel(i))
        m_pageArea->ensureWidgetVisible(panel(i), 0, 0);
}

void TabPanel::selectTab(int tab)
{
    // The bar emits only on a change, so the loop below also serves a tab that is already current.
    if (tab >= 0 && tab < m_tabs->count())
        m_tabs->setCurrentIndex(tab);
    for (::Panel* p : m_pages)
        p->selectTab(tab);
}

int TabPanel::currentTab() const
{
    return m_tabs->currentIndex();
}

int TabPanel::indexOf(const AbstractPanel* page) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i) == page)
            return i;
    return -1;
}

void TabPanel::selectPage(int page)
{
    if (page == m_selected)
        return;
    // The old page is deselected and reported before m_selected changes. Going from page 0 to 2
    // sends false for 0, then true for 2; an index out of range ends with no page selected.
    if (::Panel* old = panel(m_selected)) {
        old->setSelected(false);
        sendMessage(PanelSelectedMessage, toVariant(old), false);
    }
    m_selected = panel(page) ? page : -1;
    if (::Panel* now = panel(m_selected)) {
        now->setSelected(true);
        showPage(m_selected);
        sendMessage(PanelSelectedMessage, toVariant(now), true);
    }
}

bool TabPanel::OnSysex(Sysex* message)
{
    bool any = false;
    // The call stands left of the ||, so a page gets the message even after another has taken it.
    for (::Panel* p : m_pages)
        any = p->OnSysex(message) || any;
    return any;
}

void TabPanel::MidiReceive()
{
    for (::Panel* p : m_pages)
        p->MidiReceive();
}

QList<MidiCtrl*> TabPanel::allControls() const
{
    QList<MidiCtrl*> out;
    for (::Panel* p : m_pages)
        out += p->controls();
    return out;
}
