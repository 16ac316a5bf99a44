/*
 * Makes an icon's pictures one at a time, when a request first needs them. bestFor() picks an
 * entry of m_pictures, make() has the maker add it to m_icon, and m_icon does the scaling and the
 * modes. paint() goes through pixmap(), while actualSize(), and availableSizes() for the normal
 * mode, answer from the list without making anything. Once addPixmap() or addFile() brings in a
 * further picture, all entries are made and m_icon decides alone.
 */
#include "SizedIconEngine.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

int area(const QSize& s)
{
    return s.width() * s.height();
}

} // namespace

// The maker is kept and called later, so whatever it refers to must outlive the engine and its
// clones.
SizedIconEngine::SizedIconEngine(const QList<QSize>& sizes, Maker maker, const QList<QSize>& onSizes) : m_maker(std::move(maker))
{
    for (const QSize& size : sizes)
        m_pictures.append({size, QIcon::Off, false});
    for (const QSize& size : onSizes)
        m_pictures.append({size, QIcon::On, false});
}

int SizedIconEngine::bestFor(const QSize& size, QIcon::State state) const
{
    // As QIcon chooses among the pictures it holds: of the state asked for
    // where there is one, then by area, the smallest that is at least as
    // large as asked for, else the largest.
    const bool hasState = std::any_of(m_pictures.cbegin(), m_pictures.cend(), [state](const Picture& p) { return p.state == state; });
    const int wanted = area(size);
    int best = -1;
    for (int i = 0; i < m_pictures.size(); ++i) {
        if (hasState && m_pictures.at(i).state != state)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const int a = area(m_pictures.at(i).size);
        const int b = area(m_pictures.at(best).size);
        const bool aFits = a >= wanted;
        const bool bFits = b >= wanted;
        // With squares of 16, 24 and 32, a request for 20x20 wants 400: 256 is too small, 576 and
        // 1024 fit, and the smaller gives 24x24. For 48x48 none fits, so 32x32 wins. Equal areas
        // keep the earlier entry.
        if (aFits && bFits ? a < b : aFits != bFits ? aFits : a > b)
            best = i;
    }
    return best;
}

void SizedIconEngine::make(int index)
{
    if (index < 0 || m_pictures.at(index).made)
        return;
    // Marked before the call, so neither a request arising inside the maker nor a maker that adds
    // nothing leads to a second call for this entry.
    m_pictures[index].made = true;
    m_maker(m_icon, m_pictures.at(index).size, m_pictures.at(index).state);
}

void SizedIconEngine::makeAll()
{
    for (int i = 0; i < m_pictures.size(); ++i)
        make(i);
}

void SizedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    // The picture is asked for in device pixels: a 16x16 rect at a ratio of 2 fetches 32x32 and
    // draws it into the same rect.
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QSize SizedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (m_added)
        return m_icon.actualSize(size, mode, state);
    const int best = bestFor(size, state);
    if (best < 0)
        return QSize();
    QSize actual = m_pictures.at(best).size;
    // Sizes are only scaled down: a 32x16 picture asked for at 16x16 gives 16x8, while a 16x16
    // picture asked for at 32x32 stays 16x16.
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap SizedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (!m_added)
        make(bestFor(size, state));
    // At a ratio of 1 the icon asks its engine for exactly this size.
    return m_icon.pixmap(size, 1.0, mode, state);
}

void SizedIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    // From here on the kept icon holds every picture and decides alone.
    makeAll();
    m_added = true;
    m_icon.addPixmap(pixmap, mode, state);
}

void SizedIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    makeAll();
    m_added = true;
    m_icon.addFile(fileName, size, mode, state);
}

QString SizedIconEngine::key() const
{
    return QStringLiteral("SizedIconEngine");
}

QIconEngine* SizedIconEngine::clone() const
{
    // The copy takes over the made flags together with the icon holding those pictures; the rest
    // are made separately in each engine.
    return new SizedIconEngine(*this);
}

QList<QSize> SizedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    if (m_added || mode != QIcon::Normal)
        return m_icon.availableSizes(mode, state);
    QList<QSize> sizes;
    for (const Picture& p : std::as_const(m_pictures))
        if (p.state == state)
            sizes.append(p.size);
    return sizes;
}

bool SizedIconEngine::isNull()
{
    // Before the first request m_icon may still be empty, so entries waiting to be made count as
    // well.
    return m_pictures.isEmpty() && m_icon.isNull();
}

QList<QSize> SizedIconEngine::madeSizes() const
{
    QList<QSize> made;
    for (const Picture& p : m_pictures)
        if (p.made)
            made.append(p.size);
    return made;
}
