#include "Panel.h"
#include "MidiButton.h"
#include "MidiCheckBox.h"
#include "MidiClient.h"
#include "MidiDevice.h"
#include "MidiEdit.h"
#include "MidiGraph.h"
#include "MidiPatchEdit.h"
#include "MidiRangeEdit.h"
#include "MidiStringEdit.h"
#include "PanelDlg.h"
#include "PianoKeyboard.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QList<Panel*>& livePanels()
{
    static QList<Panel*> panels;
    return panels;
}

// A text of the layout, as a control so that it is found by its title.
class MidiLabel : public MidiCtrl
{
public:
    MidiLabel(Panel* panel, const QString& text, QWidget* parent) : MidiCtrl(LabelKind, panel, parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_label = new QLabel(text, this);
        layout->addWidget(m_label);
    }
    QString text() const override { return m_label->text(); }

private:
    QLabel* m_label;
};

QList<int> parseValues(const QString& text)
{
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = PanelLayout::number(part, 0, &ok);
        if (ok)
            out.append(v);
    }
    return out;
}

bool isControlTag(const QString& tag)
{
    static const QStringList tags = {QStringLiteral("edit"), QStringLiteral("combo"), QStringLiteral("check"), QStringLiteral("patch"),
                                     QStringLiteral("string"), QStringLiteral("range"), QStringLiteral("eg"), QStringLiteral("button"),
                                     QStringLiteral("label")};
    return tags.contains(tag);
}

} // namespace

// A tab's page on a panel's stack. Until its controls are built it claims
// the size its twin's page (the same tab of a page of the same section)
// has at that moment, so that the stack, the page and the window measure
// what they would with the controls there. Without Q_OBJECT: to the widget
// tree it is the plain widget it stands for.
class PanelTabPage : public QWidget
{
public:
    explicit PanelTabPage(QWidget* twin) : m_twin(twin) {}
    bool isBuilt() const { return !m_twin; }
    void setBuilt()
    {
        m_twin = nullptr;
        updateGeometry();
    }
    QSize sizeHint() const override { return stand() ? m_twin->sizeHint() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return stand() ? m_twin->minimumSizeHint() : QWidget::minimumSizeHint(); }
    bool hasHeightForWidth() const override { return stand() ? m_twin->hasHeightForWidth() : QWidget::hasHeightForWidth(); }
    int heightForWidth(int width) const override { return stand() ? m_twin->heightForWidth(width) : QWidget::heightForWidth(width); }

private:
    // Standing in for the twin's page, while both exist.
    bool stand() const { return m_twin && !layout(); }

    QPointer<QWidget> m_twin;
};

Panel::Panel(MidiClient* client, MidiDevice* device, QWidget* parent) : AbstractPanel(client, device, parent)
{
    livePanels().append(this);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(m_padY);
}

Panel::~Panel()
{
    livePanels().removeAll(this);
}

QList<Panel*> Panel::panelsOf(MidiClient* client)
{
    QList<Panel*> out;
    for (Panel* p : livePanels())
        if (p->client() == client)
            out.append(p);
    return out;
}

bool Panel::dispatchSysex(MidiClient* client, Sysex* message)
{
    bool any = false;
    // A panel may open or close a dialog while it updates: walk a copy.
    const QList<Panel*> panels = panelsOf(client);
    for (Panel* p : panels)
        if (livePanels().contains(p))
            any = p->OnSysex(message) || any;
    return any;
}

void Panel::init(QWidget* parent, QPoint pos, bool frame)
{
    setParent(parent);
    move(pos);
    if (frame)
        setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    if (parent)
        setVisible(true);
}

void Panel::setTitle(const QString& title)
{
    AbstractPanel::setTitle(title);
    if (m_head)
        m_head->setText(title);
}

void Panel::clear()
{
    qDeleteAll(m_controls);
    m_controls.clear();
    m_tabTitles.clear();
    m_tabSlots.clear();
    delete m_body;
    m_body = nullptr;
    m_stack = nullptr;
    m_head = nullptr;
    m_loaded = false;
}

bool Panel::loadSection(const QString& section, int index, const QString& text)
{
    clear();
    m_section = section;
    m_index = index;
    m_effectType = MidiParam::NoAddress;
    MidiDevice* d = device();
    if (!d)
        return false;
    m_element = PanelLayout::findSection(d->xml(), section);
    if (m_element.isNull())
        return false;
    m_title = text.isEmpty() ? PanelLayout::sectionTitle(m_element, index) : text;
    m_selectable = PanelLayout::flag(m_element, QStringLiteral("selectable"));
    build(PanelLayout::expandedChildren(d->xml(), m_element), nullptr);
    finishLoad();
    return true;
}

bool Panel::loadEffectSection(const QString& key, unsigned int typeAddress, bool insertion, int index)
{
    clear();
    MidiDevice* d = device();
    if (!d || key.isEmpty())
        return false;
    m_element = PanelLayout::findEffectSection(d->xml(), key);
    if (m_element.isNull())
        return false;
    m_section = key;
    m_index = index;
    m_effectType = typeAddress;
    m_insertion = insertion;
    m_title = m_element.attribute(QStringLiteral("title"));
    build(PanelLayout::expandedChildren(d->xml(), m_element), nullptr);
    finishLoad();
    return true;
}

void Panel::finishLoad()
{
    m_loaded = true;
    // The client may rename table rows here; the combos take the texts after.
    if (m_client)
        m_client->OnLoadPanel(this);
    for (MidiCtrl* c : m_controls)
        if (auto* e = qobject_cast<MidiEdit*>(c))
            e->refreshItems();
    for (MidiCtrl* c : m_controls)
        c->applyEnableRule(true);
    // What the window already holds of the edit buffer shows at once.
    if (PanelOwner* o = owner())
        o->fillControls(this, m_controls, false);
    updateEnabling();
    if (m_stack)
        m_stack->setCurrentIndex(0);
    // A panel loaded again while on screen gets a new body, which Qt would
    // show only later: the size must count it now.
    if (m_body)
        m_body->show();
    adjustSize();
}

namespace {

// A break is a few lines high; a larger height is a damaged layout.
const int MaxBreakLines = 50;

bool holdsWidgets(const QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (layout->itemAt(i)->widget())
            return true;
    return false;
}

} // namespace

void Panel::build(const QList<QDomElement>& items, QBoxLayout*)
{
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(m_padY);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);

    const bool page = m_index >= 0 && m_element.attribute(QStringLiteral("title")).contains(QLatin1String("xx"));
    if (page || m_selectable) {
        m_head = new QLabel(m_title, m_body);
        QFont f = m_head->font();
        f.setBold(true);
        m_head->setFont(f);
        if (PanelLayout::flag(m_element, QStringLiteral("center")))
            m_head->setAlignment(Qt::AlignCenter);
        const int w = PanelLayout::intAttribute(m_element, QStringLiteral("width"), 0);
        if (w > 0)
            m_head->setMinimumWidth(w);
        m_head->setObjectName(QStringLiteral("pageHead"));
        m_head->setFrameStyle(QFrame::Panel | QFrame::Raised);
        m_head->installEventFilter(this);
        bodyLayout->addWidget(m_head);
        if (m_selected)
            setSelected(true);
    } else if (!m_title.isEmpty() && !isEffectPanel()) {
        m_head = new QLabel(m_title, m_body);
        QFont f = m_head->font();
        f.setBold(true);
        m_head->setFont(f);
        bodyLayout->addWidget(m_head);
    }

    // Columns of groups; `tab` groups go onto the page's stack.
    QHBoxLayout* row = nullptr;
    QVBoxLayout* column = nullptr;
    QBoxLayout* group = nullptr;
    auto newRow = [&](QBoxLayout* into) {
        row = new QHBoxLayout;
        row->setSpacing(m_padX * 2);
        into->addLayout(row);
        column = new QVBoxLayout;
        column->setSpacing(m_padY);
        row->addLayout(column);
        group = column;
    };
    newRow(bodyLayout);
    // A heading whose group got no controls of its own (a family's name over
    // the groups of an included template) shows as its title alone, not as
    // an empty box.
    QGroupBox* box = nullptr;
    QBoxLayout* boxColumn = nullptr;
    auto closeGroup = [&] {
        if (box && !holdsWidgets(box->layout())) {
            auto* heading = new QLabel(box->title());
            heading->setObjectName(QStringLiteral("heading"));
            delete boxColumn->replaceWidget(box, heading);
            delete box;
        }
        box = nullptr;
    };
    for (const QDomElement& e : items) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("tab")) {
            if (!m_stack) {
                m_stack = new QStackedWidget(m_body);
                bodyLayout->addWidget(m_stack);
            }
            const int t = int(m_tabSlots.size());
            m_tabTitles.append(e.attribute(QStringLiteral("title")));
            // The first tab shows at once; another waits for its first show
            // when the twin has built the same tab to size it by.
            QWidget* twin = nullptr;
            if (t > 0 && m_tabTwin && m_tabTwin->m_section == m_section && t < m_tabTwin->m_tabSlots.size() &&
                m_tabTwin->m_tabSlots.at(t).built)
                twin = m_tabTwin->m_tabSlots.at(t).page;
            auto* tabPage = new PanelTabPage(twin);
            m_stack->addWidget(tabPage);
            int ownBefore = int(m_controls.size());
            for (const TabSlot& slot : std::as_const(m_tabSlots))
                ownBefore -= slot.count;
            m_tabSlots.append({e, tabPage, ownBefore, 0, false});
            if (!twin)
                buildTabPage(t);
        } else if (tag == QLatin1String("header")) {
            closeGroup();
            box = new QGroupBox(e.attribute(QStringLiteral("title")));
            boxColumn = column;
            column->addWidget(box);
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(4, 2, 4, 4);
            boxLayout->setSpacing(m_padY);
            group = boxLayout;
        } else if (tag == QLatin1String("col")) {
            closeGroup();
            column->addStretch(1);
            column = new QVBoxLayout;
            column->setSpacing(m_padY);
            row->addLayout(column);
            group = column;
        } else if (tag == QLatin1String("br")) {
            group->addSpacing(6 * qBound(1, PanelLayout::intAttribute(e, QStringLiteral("height"), 1), MaxBreakLines));
        } else if (tag == QLatin1String("sep")) {
            group->addSpacing(qBound(1, PanelLayout::intAttribute(e, QStringLiteral("width"), 4), 20));
        } else if (tag == QLatin1String("p")) {
            group->addSpacing(22);
        } else if (isControlTag(tag)) {
            if (MidiCtrl* c = createControl(e, controlParent(e, group)))
                group->addWidget(c);
        }
        // Anything else the layout holds is not shown.
    }
    closeGroup();
    column->addStretch(1);
}

QWidget* Panel::controlParent(const QDomElement& e, QBoxLayout* into)
{
    // A control made on the widget it goes into takes the window's style
    // sheet once; made alone and moved in, it would take it again with every
    // widget of it. A control of its own font is the exception: the parts
    // of a control made under a style sheet do not take its font.
    return PanelLayout::flag(e, QStringLiteral("bold")) ? nullptr : into->parentWidget();
}

void Panel::buildTab(const QDomElement& tab, QBoxLayout* into)
{
    // A `sep` is space across the page: the controls after it stand in the
    // next column, so that a long list of switches is not the one tab that
    // makes every page tall.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    into->addLayout(row);
    auto* column = new QVBoxLayout;
    column->setSpacing(m_padY);
    row->addLayout(column);
    for (QDomElement e = tab.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("sep")) {
            column->addStretch(1);
            row->addSpacing(qBound(1, PanelLayout::intAttribute(e, QStringLiteral("width"), 4), 20));
            column = new QVBoxLayout;
            column->setSpacing(m_padY);
            row->addLayout(column);
        } else if (tag == QLatin1String("br")) {
            column->addSpacing(6);
        } else if (isControlTag(tag)) {
            if (MidiCtrl* c = createControl(e, controlParent(e, column)))
                column->addWidget(c);
        }
    }
    column->addStretch(1);
}

bool Panel::isTabBuilt(int tab) const
{
    return tab >= 0 && tab < m_tabSlots.size() && m_tabSlots.at(tab).built;
}

int Panel::tabControlsAt(int tab) const
{
    int at = m_tabSlots.at(tab).ownBefore;
    for (int s = 0; s < tab; ++s)
        at += m_tabSlots.at(s).count;
    return at;
}

void Panel::buildTabPage(int tab)
{
    if (tab < 0 || tab >= m_tabSlots.size() || m_tabSlots.at(tab).built)
        return;
    PanelTabPage* page = m_tabSlots.at(tab).page;
    auto* tabLayout = new QVBoxLayout(page);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(m_padY);
    const int before = int(m_controls.size());
    buildTab(m_tabSlots.at(tab).element, tabLayout);
    tabLayout->addStretch(1);
    TabSlot& slot = m_tabSlots[tab];
    slot.built = true;
    slot.count = int(m_controls.size()) - before;
    page->setBuilt();
    if (!m_loaded)
        return;
    // Built after the panel: the controls move to where the layout has them
    // and take what a control built with the panel took.
    const QList<MidiCtrl*> fresh = m_controls.mid(before);
    m_controls.remove(before, slot.count);
    const int at = tabControlsAt(tab);
    for (int i = 0; i < fresh.size(); ++i)
        m_controls.insert(at + i, fresh.at(i));
    for (MidiCtrl* c : fresh)
        if (auto* e = qobject_cast<MidiEdit*>(c))
            e->refreshItems();
    for (MidiCtrl* c : fresh)
        c->applyEnableRule(true);
    if (PanelOwner* o = owner())
        o->fillControls(this, fresh, true);
    updateEnabling();
    const QList<QWidget*> widgets = page->findChildren<QWidget*>();
    if (m_selectsOnClick)
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    // Widgets made now join the end of the window's focus chain: the
    // keyboard must reach them where a tab built with the panel stands,
    // after the last field before it (tabs after it that were built
    // earlier stand after it, whatever their place in the chain).
    const auto laterTab = [&](const QWidget* w) {
        for (int s = tab + 1; s < m_tabSlots.size(); ++s)
            if (m_tabSlots.at(s).page->isAncestorOf(w))
                return true;
        return false;
    };
    QWidget* previous = nullptr;
    for (QWidget* w = page->previousInFocusChain(); w && w != page && !w->isWindow(); w = w->previousInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !laterTab(w)) {
            // A field's part stands for the field (a spin box for its line edit).
            previous = w;
            while (previous->parentWidget() && previous->parentWidget()->focusPolicy() != Qt::NoFocus && previous->parentWidget() != page)
                previous = previous->parentWidget();
            break;
        }
    if (!previous)
        return;
    QList<QWidget*> fields;
    for (QWidget* w : widgets) {
        // A field's own parts (a spin box's line edit) move with it.
        if (w->focusPolicy() == Qt::NoFocus || (!fields.isEmpty() && fields.last()->isAncestorOf(w)))
            continue;
        fields.append(w);
    }
    // Last first, each put right after the field before the tab: Qt leaves
    // a widget where it is when it already is the next to take focus, which
    // would leave the others behind.
    for (auto w = fields.crbegin(); w != fields.crend(); ++w)
        QWidget::setTabOrder(previous, *w);
}

void Panel::buildAllTabs()
{
    for (int t = 0; t < m_tabSlots.size(); ++t)
        buildTabPage(t);
}

void Panel::bindAddress(MidiCtrl* c, const QDomElement& e, int size)
{
    const bool nibbles = PanelLayout::flag(e, QStringLiteral("nibbles"));
    if (isEffectPanel()) {
        // Template controls name their parameter by number; one without a
        // number is shown but bound to nothing.
        const int n = PanelLayout::intAttribute(e, QStringLiteral("index"), 0);
        MidiDevice* d = device();
        if (n >= 1 && n <= 16 && d)
            c->addBinding(MidiParam(d->getIndexedAddress(m_effectType, n), size, false, nibbles));
        else
            c->setUnvouched();
        return;
    }
    if (!e.hasAttribute(QStringLiteral("address")))
        return;
    const unsigned int a = PanelLayout::address(e.attribute(QStringLiteral("address")), m_index);
    if (a == MidiParam::NoAddress)
        c->setUnvouched();
    else
        c->addBinding(MidiParam(a, size, false, nibbles));
}

MidiCtrl* Panel::createControl(const QDomElement& e, QWidget* parent)
{
    const QString tag = e.tagName();
    if (isEffectPanel() && e.attribute(QStringLiteral("condition")) == QLatin1String("insfx") && !m_insertion)
        return nullptr;
    const QString title = e.attribute(QStringLiteral("title"));
    const int size = qBound(1, PanelLayout::intAttribute(e, QStringLiteral("size"), 1), 4);
    MidiDevice* d = device();
    MidiCtrl* c = nullptr;

    if (tag == QLatin1String("edit") || tag == QLatin1String("combo")) {
        const bool combo = tag == QLatin1String("combo");
        auto* m = new MidiEdit(combo ? MidiCtrl::ComboKind : MidiCtrl::EditKind, this, parent);
        bindAddress(m, e, size);
        const bool tempo = PanelLayout::flag(e, QStringLiteral("tempo"));
        const int min = PanelLayout::intAttribute(e, QStringLiteral("min"), tempo ? 1 : 0);
        const bool hasMax = e.hasAttribute(QStringLiteral("max"));
        const int max = PanelLayout::intAttribute(e, QStringLiteral("max"), tempo ? 300 : 127);
        const QString spec = e.attribute(QStringLiteral("items"));
        ItemList items = ItemList::fromSpec(spec, d);
        if (combo) {
            // How the items show, before the list is filled once.
            m->setNumbers(PanelLayout::intAttribute(e, QStringLiteral("numbers"), 0));
            m->setCategorySeparator(e.attribute(QStringLiteral("cat_sep")));
            m->setPicture(e.attribute(QStringLiteral("image")));
            if (spec.isEmpty())
                m->setItemList(ItemList::numbers(min, max));
            else
                m->setItemList(items, min, hasMax ? max : -1);
            if (e.hasAttribute(QStringLiteral("bits")))
                m->setBitField(PanelLayout::hexField(e.attribute(QStringLiteral("bit")), m_index, 0),
                               qBound(1, PanelLayout::intAttribute(e, QStringLiteral("bits"), 1), 28));
            m->setOpener(e.attribute(QStringLiteral("section")), e.attribute(QStringLiteral("subsection")), e.attribute(QStringLiteral("flag")));
            if (m->isEffectOpener())
                m->setToolTip(tr("Right-click to edit the effect parameters"));
        } else {
            m->setRange(min, max);
            if (items.isValid())
                m->setItemList(items);
            m->setDisplay(PanelLayout::intAttribute(e, QStringLiteral("offset"), 0), PanelLayout::intAttribute(e, QStringLiteral("divide"), 0),
                          PanelLayout::intAttribute(e, QStringLiteral("multi"), 0), e.attribute(QStringLiteral("metric")),
                          PanelLayout::flag(e, QStringLiteral("note")));
            if (PanelLayout::flag(e, QStringLiteral("piano"))) {
                m->setPiano(true);
                const int h = PanelLayout::intAttribute(e, QStringLiteral("height"), 0);
                if (h > 0)
                    m->keyboard()->setFixedHeight(h);
            }
        }
        m->setDefault(PanelLayout::intAttribute(e, QStringLiteral("default"), -1));
        QString shown = title;
        if (shown.isEmpty() && isEffectPanel() && e.hasAttribute(QStringLiteral("index")))
            shown = QStringLiteral("P%1").arg(e.attribute(QStringLiteral("index")));
        m->label()->setText(shown);
        if (shown.isEmpty() || PanelLayout::flag(e, QStringLiteral("no_title")))
            m->label()->hide();
        if (m_controlWidth > 0) {
            if (m->comboBox())
                m->comboBox()->setMinimumWidth(m_controlWidth / 2);
        }
        if (e.hasAttribute(QStringLiteral("cc")))
            m->setToolTip(tr("Control change %1").arg(e.attribute(QStringLiteral("cc"))));
        c = m;
    } else if (tag == QLatin1String("check")) {
        auto* m = new MidiCheckBox(this, parent);
        bindAddress(m, e, size);
        if (e.hasAttribute(QStringLiteral("bit")))
            m->setBitField(PanelLayout::hexField(e.attribute(QStringLiteral("bit")), m_index, 0), 1);
        m->setRole(PanelLayout::flag(e, QStringLiteral("mute")), PanelLayout::flag(e, QStringLiteral("solo")),
                   PanelLayout::hexField(e.attribute(QStringLiteral("part")), m_index, -1), e.attribute(QStringLiteral("key")));
        m->setUse(PanelLayout::flag(e, QStringLiteral("use")));
        m->setText(title);
        if (!m->key().isEmpty()) {
            // The key toggles the switch wherever the focus is in its window,
            // while the switch is shown and usable.
            auto* shortcut = new QShortcut(QKeySequence(m->key()), m, m, &MidiCheckBox::toggle, Qt::WindowShortcut);
            m->setToolTip(tr("%1 switches it on and off").arg(shortcut->key().toString(QKeySequence::NativeText)));
        }
        c = m;
    } else if (tag == QLatin1String("patch")) {
        auto* m = new MidiPatchEdit(this, e.attribute(QStringLiteral("banks")), parent);
        if (e.hasAttribute(QStringLiteral("address"))) {
            const unsigned int a = PanelLayout::address(e.attribute(QStringLiteral("address")), m_index);
            if (a == MidiParam::NoAddress) {
                m->setUnvouched();
            } else {
                for (unsigned int i = 0; i < 3; ++i)
                    m->addBinding(MidiParam(a + i, 1));
            }
        }
        m->setShowNames(!PanelLayout::flag(e, QStringLiteral("no_names")));
        m->label()->setText(title);
        if (title.isEmpty())
            m->label()->hide();
        c = m;
    } else if (tag == QLatin1String("string")) {
        const int chars = PanelLayout::intAttribute(e, QStringLiteral("chars"), 10);
        auto* m = new MidiStringEdit(this, chars, parent);
        if (e.hasAttribute(QStringLiteral("address"))) {
            const unsigned int a = PanelLayout::address(e.attribute(QStringLiteral("address")), m_index);
            if (a == MidiParam::NoAddress) {
                m->setUnvouched();
            } else {
                for (int i = 0; i < m->chars(); ++i)
                    m->addBinding(MidiParam(a + unsigned(i), 1));
            }
        }
        m->label()->setText(title);
        if (title.isEmpty())
            m->label()->hide();
        c = m;
    } else if (tag == QLatin1String("range")) {
        auto* m = new MidiRangeEdit(this, parent);
        const unsigned int low = PanelLayout::address(e.attribute(QStringLiteral("low")), m_index);
        const unsigned int high = PanelLayout::address(e.attribute(QStringLiteral("high")), m_index);
        if (low == MidiParam::NoAddress || high == MidiParam::NoAddress) {
            m->setUnvouched();
        } else {
            m->addBinding(MidiParam(low, 1));
            m->addBinding(MidiParam(high, 1));
        }
        const bool velocity = PanelLayout::flag(e, QStringLiteral("velocity"));
        m->setRange(PanelLayout::intAttribute(e, QStringLiteral("min"), velocity ? 1 : 0), 127);
        m->setNotes(PanelLayout::flag(e, QStringLiteral("note")));
        m->setPiano(PanelLayout::flag(e, QStringLiteral("piano")));
        const ItemList items = ItemList::fromSpec(e.attribute(QStringLiteral("items")), d);
        if (items.isValid())
            m->setItemList(items);
        m->label()->setText(title);
        if (title.isEmpty())
            m->label()->hide();
        c = m;
    } else if (tag == QLatin1String("eg")) {
        auto* m = new MidiGraph(this, parent);
        m->setNodes(e.attribute(QStringLiteral("nodes")), m_index);
        m->setSmall(PanelLayout::flag(e, QStringLiteral("small")));
        const int h = PanelLayout::intAttribute(e, QStringLiteral("height"), 0);
        if (h > 0)
            m->setMinimumHeight(h);
        c = m;
    } else if (tag == QLatin1String("button")) {
        auto* m = new MidiButton(this, parent);
        m->setText(title);
        m->setTarget(e.attribute(QStringLiteral("section")), e.attribute(QStringLiteral("subsection")), e.attribute(QStringLiteral("flag")),
                     PanelLayout::flag(e, QStringLiteral("toolwindow")));
        const int w = PanelLayout::intAttribute(e, QStringLiteral("colwidth"), 0);
        if (w > 0)
            m->setMinimumWidth(w);
        c = m;
    } else if (tag == QLatin1String("label")) {
        c = new MidiLabel(this, title, parent);
    }
    if (!c)
        return nullptr;
    c->setTitle(title);
    c->setElement(e);
    // A title with a mnemonic ("&Number") underlines its letter and moves
    // the focus to the control instead of showing the ampersand.
    for (QLabel* label : c->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->text().contains(QLatin1Char('&')) && !label->buddy())
            for (QWidget* w : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w != label && w->focusPolicy() != Qt::NoFocus) {
                    label->setBuddy(w);
                    break;
                }
    if (e.hasAttribute(QStringLiteral("tip")))
        c->setToolTip(e.attribute(QStringLiteral("tip")));
    const int width = PanelLayout::intAttribute(e, QStringLiteral("width"), 0);
    if (width > 0)
        c->setMinimumWidth(width);
    if (PanelLayout::flag(e, QStringLiteral("bold"))) {
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
    }
    if (e.hasAttribute(QStringLiteral("enable")))
        c->setEnableRule(e.attribute(QStringLiteral("enable")), parseValues(e.attribute(QStringLiteral("enable_values"))));
    connect(c, &MidiCtrl::valueChanged, this, [this](MidiCtrl*, int, int) { updateEnabling(); });
    m_controls.append(c);
    return c;
}

MidiCtrl* Panel::find(const QString& title, int n, std::initializer_list<int> kinds) const
{
    // A tab not built yet that holds a control of that title builds when
    // the look-up reaches the place of its controls.
    auto* self = const_cast<Panel*>(this);
    int i = 0;
    int left = n;
    for (;;) {
        bool built = false;
        for (int t = 0; t < m_tabSlots.size() && !built; ++t) {
            const TabSlot& slot = m_tabSlots.at(t);
            if (slot.built || tabControlsAt(t) != i)
                continue;
            for (QDomElement e = slot.element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                if (e.attribute(QStringLiteral("title")) == title && isControlTag(e.tagName())) {
                    self->buildTabPage(t);
                    built = true;
                    break;
                }
        }
        if (built)
            continue;
        if (i >= m_controls.size())
            return nullptr;
        MidiCtrl* c = m_controls.at(i++);
        if (c->title() != title)
            continue;
        bool kindOk = kinds.size() == 0;
        for (int k : kinds)
            kindOk = kindOk || c->kind() == k;
        if (kindOk && left-- == 0)
            return c;
    }
}

MidiCtrl* Panel::findControl(const QString& title, int n) const
{
    return find(title, n, {});
}

MidiEdit* Panel::getEdit(const QString& title, int n) const
{
    return static_cast<MidiEdit*>(find(title, n, {MidiCtrl::EditKind, MidiCtrl::ComboKind}));
}

MidiPatchEdit* Panel::getPatchEdit(const QString& title, int n) const
{
    return static_cast<MidiPatchEdit*>(find(title, n, {MidiCtrl::PatchKind}));
}

MidiCheckBox* Panel::getCheckBox(const QString& title, int n) const
{
    return static_cast<MidiCheckBox*>(find(title, n, {MidiCtrl::CheckKind}));
}

MidiStringEdit* Panel::getStringEdit(const QString& title, int n) const
{
    return static_cast<MidiStringEdit*>(find(title, n, {MidiCtrl::StringKind}));
}

MidiButton* Panel::getButton(const QString& title, int n) const
{
    return static_cast<MidiButton*>(find(title, n, {MidiCtrl::ButtonKind}));
}

bool Panel::OnSysex(Sysex* message)
{
    bool any = false;
    for (MidiCtrl* c : m_controls)
        any = c->updateFromSysex(message) || any;
    if (any)
        updateEnabling();
    return any;
}

void Panel::MidiReceive()
{
    buildAllTabs();
    MidiDevice* d = device();
    if (!d || !d->isConnected())
        return;
    QList<MidiParam> asked;
    for (MidiCtrl* c : m_controls) {
        if (!c->isBound())
            continue;
        for (int i = 0; i < c->bindingCount(); ++i) {
            const MidiParam p = c->binding(i).param;
            if (asked.contains(p))
                continue;
            asked.append(p);
            const int v = d->syncParamRequest(p, 500);
            if (v >= 0)
                shareParam(p, v, nullptr);
        }
    }
}

bool Panel::requestUnknownValues()
{
    buildAllTabs();
    MidiDevice* d = device();
    if (!d || !d->isConnected())
        return false;
    QList<MidiParam> asked;
    for (MidiCtrl* c : std::as_const(m_controls)) {
        if (!c->isBound())
            continue;
        for (int i = 0; i < c->bindingCount(); ++i) {
            const MidiParam p = c->binding(i).param;
            if (c->binding(i).value >= 0 || asked.contains(p))
                continue;
            asked.append(p);
            // An instrument that does not answer one question will not
            // answer the next: the rest stays blank rather than blocking
            // the window for every parameter.
            const int v = d->syncParamRequest(p, 500);
            if (v < 0)
                return false;
            shareParam(p, v, nullptr);
        }
    }
    return true;
}

void Panel::resetValues()
{
    buildAllTabs();
    for (MidiCtrl* c : m_controls)
        if (c->kind() != MidiCtrl::ButtonKind && c->kind() != MidiCtrl::LabelKind)
            c->setValue(-1);
    updateEnabling();
}

void Panel::updateEnabling()
{
    for (MidiCtrl* c : m_controls) {
        if (c->enableTitle().isEmpty())
            continue;
        MidiCtrl* watched = nullptr;
        for (MidiCtrl* o : m_controls)
            if (o != c && o->title() == c->enableTitle()) {
                watched = o;
                break;
            }
        bool allowed = true;
        if (watched && watched->value() >= 0) {
            const int choice = watched->choice();
            allowed = c->enableValues().isEmpty() ? choice != 0 : c->enableValues().contains(choice);
        }
        c->applyEnableRule(allowed);
    }
}

void Panel::shareParam(const MidiParam& param, int value, MidiCtrl* from)
{
    for (Panel* p : panelsOf(m_client)) {
        bool any = false;
        for (MidiCtrl* c : p->m_controls)
            if (c != from)
                any = c->takeParamValue(param, value) || any;
        if (any)
            p->updateEnabling();
    }
}

void Panel::selectTab(int tab)
{
    if (m_stack && tab >= 0 && tab < m_stack->count()) {
        buildTabPage(tab);
        m_stack->setCurrentIndex(tab);
    }
}

int Panel::currentTab() const
{
    return m_stack ? m_stack->currentIndex() : -1;
}

void Panel::setSelected(bool selected)
{
    m_selected = selected;
    // The colour scheme marks a selected page and its head.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_head)}) {
        if (!w)
            continue;
        w->setProperty("selected", selected);
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
    if (m_head)
        m_head->setFrameStyle(QFrame::Panel | (selected ? QFrame::Sunken : QFrame::Raised));
}

void Panel::selectOnClickInside()
{
    if (!m_selectable)
        return;
    m_selectsOnClick = true;
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_head)
            w->installEventFilter(this);
}

bool Panel::eventFilter(QObject* watched, QEvent* event)
{
    // A click in a field of an unselected page selects the page; the field
    // still gets the click.
    if (watched != m_head && m_selectable && !m_selected && m_headClick && event->type() == QEvent::MouseButtonPress)
        m_headClick(this);
    if (watched == m_head && event->type() == QEvent::MouseButtonPress && m_selectable) {
        if (m_headClick) {
            m_headClick(this);
        } else {
            setSelected(!m_selected);
            sendMessage(PanelSelectedMessage, toVariant(this), m_selected);
        }
        return true;
    }
    return AbstractPanel::eventFilter(watched, event);
}

PanelDlg* Panel::openButton(MidiButton* button)
{
    if (!button)
        return nullptr;
    if (button->section() == PanelLayout::effectsSectionName()) {
        // The effect type comes from the effect-type combo before the button.
        MidiEdit* combo = nullptr;
        for (MidiCtrl* c : m_controls) {
            if (c == button)
                break;
            if (auto* e = qobject_cast<MidiEdit*>(c); e && e->isCombo() && e->isBound())
                combo = e;
        }
        return combo ? openEffectDialog(combo, button->flag()) : nullptr;
    }
    PanelDlg* dlg = PanelDlg::openPanel(window(), m_client, button->section(), m_index, button->isToolWindow(), device());
    if (dlg)
        m_lastDialog = dlg;
    return dlg;
}

PanelDlg* Panel::openEffectDialog(MidiEdit* typeCombo, const QString& flag)
{
    if (!typeCombo || !typeCombo->isBound())
        return nullptr;
    int type = typeCombo->binding(0).value;
    MidiDevice* d = device();
    if (type < 0 && d)
        type = d->syncParamRequest(typeCombo->param(), 500);
    if (type < 0)
        return nullptr;
    const bool insertion = flag == QLatin1String("insfx") || typeCombo->isInsertionOpener();
    PanelDlg* dlg = PanelDlg::openEffect(window(), m_client, PanelLayout::effectKey(type), typeCombo->param().address(), insertion, m_index, d);
    if (!dlg)
        return nullptr;
    // The dialog is named as the type list names the effect: the master
    // effect's list has names of its own.
    const int item = typeCombo->items().indexOf(type);
    if (item >= 0 && !typeCombo->items().at(item).text.isEmpty())
        dlg->setWindowTitle(typeCombo->items().at(item).text);
    m_lastDialog = dlg;
    return dlg;
}
