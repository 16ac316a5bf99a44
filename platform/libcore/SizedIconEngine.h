#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <functional>

// An icon with a picture at each of a few known sizes (and states), each
// picture made (read from its file, drawn) the first time an icon of about
// that size is shown, instead of all of them when the icon is made: a
// window's commands are shown at one size or two, and reading every size
// of every icon was a large part of a program's start.
//
// It shows exactly what a QIcon holding all its pictures from the start
// shows: for each size asked for it picks the picture such an icon picks
// (of the state asked for where it has that state, else of the other; the
// smallest at least as large, else the largest), adds it to the QIcon it
// keeps, and lets that icon scale it and make its disabled, active and
// selected looks.
class SizedIconEngine : public QIconEngine
{
public:
    // Adds the picture of one of the sizes and states to the icon.
    using Maker = std::function<void(QIcon& icon, const QSize& size, QIcon::State state)>;

    // Pictures at these sizes in the state off, and in the state on.
    SizedIconEngine(const QList<QSize>& sizes, Maker maker, const QList<QSize>& onSizes = {});

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;

    // The sizes whose pictures have been made so far (of either state).
    QList<QSize> madeSizes() const;

private:
    struct Picture {
        QSize size;
        QIcon::State state;
        bool made;
    };

    // The index of the picture that shows for a request, or -1.
    int bestFor(const QSize& size, QIcon::State state) const;
    void make(int index);
    void makeAll();

    QList<Picture> m_pictures;
    Maker m_maker;
    QIcon m_icon;
    bool m_added = false; // pictures added to the icon besides its own
};
