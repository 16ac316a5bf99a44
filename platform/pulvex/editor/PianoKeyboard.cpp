/*
 * Draws a span of piano keys and turns mouse drags into a chosen key or range. keyRect() places
 * each key from the widget's width, and painting, hit testing and tool tips use it, so what is
 * drawn and what is clicked agree. A press fixes the anchor, and dragTo() then moves the
 * selection: a single key is reported as it is reached, a range once on release. Selections set by
 * code emit no signal.
 */
#include "PianoKeyboard.h"
#include "ItemList.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Black keys: a little more than half a white key wide, 60% of its length.
constexpr double BlackWidth = 0.6;
constexpr double BlackLength = 0.6;

} // namespace

PianoKeyboard::PianoKeyboard(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
}

bool PianoKeyboard::isBlack(int note)
{
    static const bool black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    return note >= 0 && black[note % 12];
}

void PianoKeyboard::setNoteRange(int first, int last)
{
    // The second bound uses the first result, so a last note below the first collapses to one key:
    // (70, 60) shows 70 to 70.
    m_first = qBound(0, first, 127);
    m_last = qBound(m_first, last, 127);
    updateGeometry();
    update();
}

void PianoKeyboard::setSelection(int low, int high)
{
    // A negative high is not swapped: it means no selection, and inside() in paintEvent() then
    // matches no key.
    if (low > high && high >= 0)
        std::swap(low, high);
    if (low == m_low && high == m_high)
        return;
    m_low = low;
    m_high = high;
    update();
}

int PianoKeyboard::whiteCount() const
{
    int n = 0;
    for (int note = m_first; note <= m_last; ++note)
        n += isBlack(note) ? 0 : 1;
    // A span of one black key has no white key; the 1 keeps keyRect() from dividing by zero.
    return qMax(1, n);
}

int PianoKeyboard::whiteIndex(int note) const
{
    int n = 0;
    for (int k = m_first; k < note; ++k)
        n += isBlack(k) ? 0 : 1;
    return n;
}

QRect PianoKeyboard::keyRect(int note) const
{
    if (note < m_first || note > m_last)
        return QRect();
    const double white = double(width()) / whiteCount();
    if (!isBlack(note)) {
        const int i = whiteIndex(note);
        // Both edges are rounded from the exact position, so neighbours share an edge and no gap
        // builds up: 7 white keys in 100 pixels give the edges 0, 14, 29, so widths of 14 and 15.
        const int x0 = int(i * white + 0.5);
        const int x1 = int((i + 1) * white + 0.5);
        return QRect(x0, 0, x1 - x0, height());
    }
    // Over the line between the white keys on either side.
    const double middle = whiteIndex(note) * white;
    const double w = white * BlackWidth;
    return QRect(int(middle - w / 2 + 0.5), 0, qMax(1, int(w + 0.5)), qMax(1, int(height() * BlackLength + 0.5)));
}

int PianoKeyboard::noteAt(const QPoint& pos) const
{
    if (!rect().contains(pos))
        return -1;
    // Black keys first: a point on one also lies in a white key's rectangle.
    for (int note = m_first; note <= m_last; ++note)
        if (isBlack(note) && keyRect(note).contains(pos))
            return note;
    for (int note = m_first; note <= m_last; ++note)
        if (!isBlack(note) && keyRect(note).contains(pos))
            return note;
    return -1;
}

QSize PianoKeyboard::sizeHint() const
{
    return QSize(whiteCount() * m_keyWidth, 24);
}

QSize PianoKeyboard::minimumSizeHint() const
{
    // All 128 notes hold 75 white keys, so the least width is 225 pixels, against 525 asked for at
    // the default key width of 7.
    return QSize(whiteCount() * 3, 12);
}

void PianoKeyboard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool on = isEnabled();
    const QColor chosen = palette().color(on ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
    // Inside a range the keys are tinted; its two ends are drawn in full.
    const QColor between = QColor::fromRgbF(0.35 * chosen.redF() + 0.65, 0.35 * chosen.greenF() + 0.65, 0.35 * chosen.blueF() + 0.65);
    const QColor line = palette().color(QPalette::Mid);
    const QColor whiteKey = on ? QColor(Qt::white) : palette().color(QPalette::Window);
    const QColor blackKey = on ? QColor(28, 28, 28) : palette().color(QPalette::Mid);
    // With 60 to 64 chosen, 60 and 64 count as ends and 61 to 63 as between; a low of -1 rules out
    // every key.
    const auto inside = [this](int note) { return m_low >= 0 && note >= m_low && note <= m_high; };
    const auto end = [this](int note) { return note == m_low || note == m_high; };
    for (int note = m_first; note <= m_last; ++note) {
        if (isBlack(note))
            continue;
        const QRect r = keyRect(note);
        p.fillRect(r, !inside(note) ? whiteKey : end(note) ? chosen : between);
        p.fillRect(QRect(r.right(), 0, 1, height()), line);
        // A mark under every C, to find the octaves.
        if (note % 12 == 0) {
            const int d = qBound(1, r.width() / 3, 4);
            p.fillRect(QRect(r.left() + (r.width() - d) / 2, r.bottom() - d - 1, d, d), palette().color(QPalette::Dark));
        }
    }
    // Black keys come in a second pass, or the white keys' fill would cover them.
    for (int note = m_first; note <= m_last; ++note) {
        if (!isBlack(note))
            continue;
        p.fillRect(keyRect(note), !inside(note) ? blackKey : end(note) ? chosen.darker(130) : chosen.darker(260));
    }
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PianoKeyboard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int note = noteAt(event->position().toPoint());
    if (note < 0)
        return;
    m_dragging = true;
    m_anchor = note;
    dragTo(note);
}

void PianoKeyboard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Past either end the drag holds the end key.
    QPoint pos = event->position().toPoint();
    pos.setX(qBound(0, pos.x(), width() - 1));
    pos.setY(qBound(0, pos.y(), height() - 1));
    const int note = noteAt(pos);
    if (note >= 0)
        dragTo(note);
}

void PianoKeyboard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    // A single key was already reported by dragTo().
    if (m_mode == KeyRange && m_low >= 0)
        emit rangeChosen(m_low, m_high);
}

void PianoKeyboard::dragTo(int note)
{
    if (m_mode == SingleKey) {
        // A move within the chosen key, or a press on it, emits nothing.
        if (note == m_low && note == m_high)
            return;
        // The selection is set before the signal, so a receiver reading low() finds the new key.
        setKey(note);
        emit keyChosen(note);
        return;
    }
    setSelection(qMin(m_anchor, note), qMax(m_anchor, note));
}

bool PianoKeyboard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int note = noteAt(help->pos());
        if (note >= 0)
            QToolTip::showText(help->globalPos(), ItemList::noteName(note), this, keyRect(note));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
