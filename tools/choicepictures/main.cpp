// Draws the pictures that the panel layouts show with some lists of
// choices: velocity curves, the element sensitivity curves and the LFO wave
// shapes. Each picture is one row of equal cells, one per choice, in the
// order of the list's items; the build writes them into libVelmora's
// resources.
//   choice_pictures FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int CellWidth = 40;
constexpr int CellHeight = 20;
constexpr double Margin = 3;

const QColor Ink(31, 58, 95);
const QColor Axis(150, 150, 150);

// The drawing area of a cell, y growing upwards from its bottom.
struct Cell {
    QPainter& p;
    QRectF area;
    QPointF at(double x, double y) const { return {area.left() + x * area.width(), area.bottom() - y * area.height()}; }
};

using Curve = std::function<double(double)>;
using Shape = std::function<void(Cell&)>;

// A response curve (input 0-1 to output 0-1) over an axis corner.
Shape curve(Curve f)
{
    return [f](Cell& c) {
        c.p.setPen(QPen(Axis, 1));
        c.p.drawLine(c.at(0, 0), c.at(1, 0));
        c.p.drawLine(c.at(0, 0), c.at(0, 1));
        QPainterPath path(c.at(0, f(0)));
        for (int i = 1; i <= 64; ++i) {
            const double x = i / 64.0;
            path.lineTo(c.at(x, qBound(0.0, f(x), 1.0)));
        }
        c.p.setPen(QPen(Ink, 1.5));
        c.p.drawPath(path);
    };
}

// A wave of two periods: points of one period as (phase 0-1, level 0-1).
Shape wave(QList<QPointF> period)
{
    return [period](Cell& c) {
        c.p.setPen(QPen(Axis, 1, Qt::DotLine));
        c.p.drawLine(c.at(0, 0.5), c.at(1, 0.5));
        QPainterPath path;
        for (int n = 0; n < 2; ++n) {
            for (const QPointF& pt : period) {
                const QPointF q = c.at((n + pt.x()) / 2, pt.y());
                if (path.elementCount() == 0)
                    path.moveTo(q);
                else
                    path.lineTo(q);
            }
        }
        c.p.setPen(QPen(Ink, 1.5));
        c.p.drawPath(path);
    };
}

// A square wave that is high for the first part of its period.
Shape square(double high)
{
    return wave({{0, 0.5}, {0, 1}, {high, 1}, {high, 0}, {1, 0}, {1, 0.5}});
}

// Sample and hold: a level held for each of steps steps, the same random
// levels each time the picture is made.
Shape sampleAndHold(int steps, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QPointF> period;
    for (int i = 0; i < steps; ++i) {
        const double level = 0.1 + 0.8 * random.generateDouble();
        period << QPointF(double(i) / steps, level) << QPointF(double(i + 1) / steps, level);
    }
    return wave(period);
}

bool write(const QString& folder, const QString& name, const QList<Shape>& shapes)
{
    QImage image(CellWidth * int(shapes.size()), CellHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < shapes.size(); ++i) {
        Cell c{p, QRectF(i * CellWidth + Margin, Margin, CellWidth - 2 * Margin, CellHeight - 2 * Margin)};
        shapes.at(i)(c);
    }
    p.end();
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: choice_pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    const auto s = [](double x) { return x * x * (3 - 2 * x); };
    bool ok = true;
    // "norm|soft|hard|wide|fixed": how hard playing maps to loudness.
    ok = write(folder, QStringLiteral("velocurves.png"),
               {curve([](double x) { return x; }), curve([](double x) { return 1 - (1 - x) * (1 - x); }),
                curve([](double x) { return x * x; }), curve(s), curve([](double) { return 0.6; })}) && ok;
    // "0|1|2|3|4": the curves of an element's velocity sensitivity.
    ok = write(folder, QStringLiteral("senscurves.png"),
               {curve([](double x) { return x; }), curve([](double x) { return 1 - std::pow(1 - x, 3); }),
                curve([](double x) { return x * x * x; }), curve(s),
                curve([](double x) { return 0.5 + 4 * std::pow(x - 0.5, 3); })}) && ok;
    // "tri|tri+|sawup|sawdown|squ1/4|squ1/3|squ|squ2/3|squ3/4|trpzd|S/H 1|S/H 2|user".
    QList<QPointF> rounded;
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0;
        rounded << QPointF(t, 0.5 + 0.5 * std::sin(2 * M_PI * t));
    }
    ok = write(folder, QStringLiteral("lfowaves.png"),
               {wave({{0, 0.5}, {0.25, 1}, {0.75, 0}, {1, 0.5}}), wave(rounded), wave({{0, 0}, {1, 1}, {1, 0}}),
                wave({{0, 1}, {1, 0}, {1, 1}}), square(0.25), square(1.0 / 3), square(0.5), square(2.0 / 3), square(0.75),
                wave({{0, 0}, {0.15, 1}, {0.5, 1}, {0.65, 0}, {1, 0}}), sampleAndHold(4, 7), sampleAndHold(8, 11),
                wave({{0, 0.3}, {0.25, 0.3}, {0.25, 0.9}, {0.5, 0.9}, {0.5, 0.6}, {0.75, 0.6}, {0.75, 0.1}, {1, 0.1}})}) && ok;
    // "saw|tri|squ": an element's own LFO.
    ok = write(folder, QStringLiteral("elm-lfowaves.png"),
               {wave({{0, 0}, {1, 1}, {1, 0}}), wave({{0, 0.5}, {0.25, 1}, {0.75, 0}, {1, 0.5}}), square(0.5)}) && ok;
    return ok ? 0 : 1;
}
