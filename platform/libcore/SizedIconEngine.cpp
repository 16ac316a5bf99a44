#include "SizedIconEngine.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace {

int area(const QSize& s)
{
    return s.width() * s.height();
}

} // namespace

SizedIconEngine::SizedIconEngine(const QList<QSize>& sizes, Maker maker)
    : m_sizes(sizes), m_made(sizes.size(), false), m_maker(std::move(maker))
{
}

int SizedIconEngine::bestFor(const QSize& size) const
{
    // As QIcon chooses among the pictures it holds: by area, the smallest
    // that is at least as large as asked for, else the largest.
    const int wanted = area(size);
    int best = -1;
    for (int i = 0; i < m_sizes.size(); ++i) {
        if (best < 0) {
            best = i;
            continue;
        }
        const int a = area(m_sizes.at(i));
        const int b = area(m_sizes.at(best));
        const bool aFits = a >= wanted;
        const bool bFits = b >= wanted;
        if (aFits && bFits ? a < b : aFits != bFits ? aFits : a > b)
            best = i;
    }
    return best;
}

void SizedIconEngine::make(int index)
{
    if (index < 0 || m_made.at(index))
        return;
    m_made[index] = true;
    m_maker(m_icon, m_sizes.at(index));
}

void SizedIconEngine::makeAll()
{
    for (int i = 0; i < m_sizes.size(); ++i)
        make(i);
}

void SizedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QSize SizedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (m_added)
        return m_icon.actualSize(size, mode, state);
    const int best = bestFor(size);
    if (best < 0)
        return QSize();
    QSize actual = m_sizes.at(best);
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap SizedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (!m_added)
        make(bestFor(size));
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
    return new SizedIconEngine(*this);
}

QList<QSize> SizedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    if (!m_added && mode == QIcon::Normal && state == QIcon::Off)
        return m_sizes;
    return m_icon.availableSizes(mode, state);
}

bool SizedIconEngine::isNull()
{
    return m_sizes.isEmpty() && m_icon.isNull();
}

QList<QSize> SizedIconEngine::madeSizes() const
{
    QList<QSize> made;
    for (int i = 0; i < m_sizes.size(); ++i)
        if (m_made.at(i))
            made.append(m_sizes.at(i));
    return made;
}
