/*
 * Turns a text description of envelope points into a line drawing that follows bound parameters.
 * setNodes() splits the text into nodes, and parseSpec() adds a binding for an address that
 * resolves and keeps its index in the Spec. The nodes hold no parameter values: a binding update
 * only asks for a repaint, and paintEvent() reads the current values through timeOf() and
 * levelOf().
 */
#include "MidiGraph.h"
#include "PanelLayout.h"

#include <QPainter>
#include <QPainterPath>

MidiGraph::MidiGraph(Panel* panel, QWidget* parent) : MidiCtrl(GraphKind, panel, parent)
{
    setMinimumSize(120, 50);
}

// updateGeometry() makes the parent layout ask sizeHint() again, otherwise the old size would
// stay.
void MidiGraph::setSmall(bool small)
{
    m_small = small;
    updateGeometry();
}

QSize MidiGraph::sizeHint() const
{
    return m_small ? QSize(120, 50) : QSize(220, 140);
}

MidiGraph::Spec MidiGraph::parseSpec(const QString& spec, int index)
{
    Spec s;
    const QStringList pairs = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    unsigned int address = MidiParam::NoAddress;
    bool named = false;
    int size = 1;
    for (const QString& pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = pair.left(eq), value = pair.mid(eq + 1);
        if (key == QLatin1String("address")) {
            named = true;
            address = PanelLayout::address(value, index);
        } else if (key == QLatin1String("default")) {
            s.defaultValue = PanelLayout::number(value);
        } else if (key == QLatin1String("max")) {
            s.max = PanelLayout::number(value, 127);
        } else if (key == QLatin1String("offset")) {
            s.offset = PanelLayout::number(value);
        } else if (key == QLatin1String("size")) {
            size = PanelLayout::number(value, 1);
        } else if (key == QLatin1String("watch")) {
            s.watch = PanelLayout::number(value);
        }
    }
    // The binding is added after the loop because size may stand after address in the text. The
    // index is taken before addBinding(), so it is that of the new entry.
    if (named) {
        if (address == MidiParam::NoAddress) {
            setUnvouched();
        } else {
            s.binding = bindingCount();
            addBinding(MidiParam(address, size));
        }
    }
    return s;
}

void MidiGraph::setNodes(const QString& nodes, int index)
{
    m_nodes.clear();
    const QStringList points = nodes.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& point : points) {
        // Empty fields are kept here, so a node without a label still has its time in field 2 and
        // its level in field 3.
        const QStringList f = point.split(QLatin1Char(';'));
        Node n;
        n.label = f.value(0).trimmed();
        n.shortLabel = f.value(1).trimmed();
        n.time = parseSpec(f.value(2), index);
        n.hasLevel = f.size() > 3;
        if (n.hasLevel)
            n.level = parseSpec(f.value(3), index);
        m_nodes.append(n);
    }
    update();
}

// A bound value below 0 counts as not known and gives the default, as does a Spec without a
// binding.
int MidiGraph::specValue(const Spec& s) const
{
    if (s.binding >= 0 && s.binding < m_bindings.size() && m_bindings.at(s.binding).value >= 0)
        return m_bindings.at(s.binding).value;
    return s.defaultValue;
}

int MidiGraph::timeOf(int node) const
{
    return node >= 0 && node < m_nodes.size() ? specValue(m_nodes.at(node).time) : -1;
}

// A watching node takes its neighbour's level, which may itself be watched. A chain must run one
// way, since a 1 followed by a -1 would call back and forth without end. At the ends of the list,
// where no neighbour exists, the node's own level is used.
int MidiGraph::levelOf(int node) const
{
    if (node < 0 || node >= m_nodes.size())
        return -1;
    const Node& n = m_nodes.at(node);
    if (n.level.watch == 1 && node + 1 < m_nodes.size())
        return levelOf(node + 1);
    if (n.level.watch == -1 && node > 0)
        return levelOf(node - 1);
    return n.hasLevel ? specValue(n.level) : 0;
}

void MidiGraph::bindingUpdated(int)
{
    update();
}

void MidiGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(r);
    // A curve of made-up points would look like the sound's: none until
    // every point is known.
    if (m_nodes.isEmpty() || !isKnown())
        return;
    // Each segment gets a width by its time; levels run bottom to top.
    double total = 0;
    QList<double> widths;
    for (int i = 0; i < m_nodes.size(); ++i) {
        const Spec& t = m_nodes.at(i).time;
        // With max 127 a bound time gives 8 at value 0 and 48 at 127, so a zero time still has a
        // visible step; a fixed time gives 10. Only the proportions count: widths 48 and 10 take
        // about 83% and 17% of the frame.
        const double w = t.binding >= 0 ? 8.0 + double(timeOf(i)) / qMax(1, t.max) * 40.0 : 10.0;
        widths.append(w);
        total += w;
    }
    QPainterPath path;
    double x = r.left();
    for (int i = 0; i < m_nodes.size(); ++i) {
        x += widths.at(i) / total * r.width();
        const Spec& l = m_nodes.at(i).level;
        // A watched level is divided by this node's own max, not by that of the neighbour it came
        // from.
        const double level = double(levelOf(i)) / qMax(1, l.max);
        const QPointF pt(x, r.bottom() - qBound(0.0, level, 1.0) * r.height());
        // The curve starts at the left edge at the first point's height, so the first segment is
        // flat.
        if (i == 0)
            path.moveTo(QPointF(r.left(), pt.y()));
        path.lineTo(pt);
    }
    p.setPen(QPen(isEnabled() ? palette().text().color() : palette().mid().color(), 1.5));
    p.drawPath(path);
}
