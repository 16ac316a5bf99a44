#pragma once

#include <QWidget>

// A keyboard picture of a span of MIDI notes on which a key or a range of
// keys is chosen: a click chooses the key under the mouse, a drag across
// the keys chooses each key it reaches (one key) or the keys between the
// press and the mouse (a range). The chosen key or range is drawn; the tool
// tip names the key under the mouse.
class PianoKeyboard : public QWidget
{
    Q_OBJECT

public:
    enum SelectionMode { SingleKey, KeyRange };

    explicit PianoKeyboard(QWidget* parent = nullptr);

    // The notes shown, first to last (0 to 127).
    void setNoteRange(int first, int last);
    int firstNote() const { return m_first; }
    int lastNote() const { return m_last; }
    void setSelectionMode(SelectionMode mode) { m_mode = mode; }
    // The width of a white key the picture asks for (it takes the room it
    // is given).
    void setKeyWidth(int pixels)
    {
        m_keyWidth = qMax(3, pixels);
        updateGeometry();
    }
    SelectionMode selectionMode() const { return m_mode; }

    // The chosen key or range as shown; -1 for none. Emits nothing.
    void setSelection(int low, int high);
    void setKey(int note) { setSelection(note, note); }
    int low() const { return m_low; }
    int high() const { return m_high; }

    // The key under a point (black keys lie over the white ones), -1 outside.
    int noteAt(const QPoint& pos) const;
    // Where a key is drawn.
    QRect keyRect(int note) const;
    static bool isBlack(int note);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // One key: the key clicked, then each key a drag reaches.
    void keyChosen(int note);
    // A range: the keys between the press and the release.
    void rangeChosen(int low, int high);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int whiteCount() const;
    // The position of a white key among the white keys shown.
    int whiteIndex(int note) const;
    void dragTo(int note);

    int m_first = 0;
    int m_last = 127;
    int m_low = -1;
    int m_high = -1;
    SelectionMode m_mode = SingleKey;
    int m_keyWidth = 7;
    int m_anchor = -1;   // the key a range drag started on
    bool m_dragging = false;
};
