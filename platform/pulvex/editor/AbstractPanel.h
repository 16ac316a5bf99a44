#pragma once

#include "MidiParam.h"
#include "PanelOwner.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QVariant>

class MidiClient;
class MidiCtrl;
class MidiDevice;
class Sysex;

// What panels, tab panels and dialogs share: the client and device they are
// built on, the section and iteration index they show, their title, and the
// messages they send to their owner.
class AbstractPanel : public QFrame
{
    Q_OBJECT

public:
    // The device comes from the client when it is a PanelOwner, else from
    // the argument.
    explicit AbstractPanel(MidiClient* client, MidiDevice* device = nullptr, QWidget* parent = nullptr);
    ~AbstractPanel() override;

    MidiClient* client() const { return m_client; }
    MidiDevice* device() const;
    PanelOwner* owner() const;

    QString sectionName() const { return m_section; }
    // The iteration index: a page's index, -1 without one.
    int index() const { return m_index; }
    // The section name, "|" and the index ("Voice:Controllers|-1").
    QString internalName() const { return m_section + QLatin1Char('|') + QString::number(m_index); }
    // The title shown, the page placeholder replaced.
    QString title() const { return m_title; }
    virtual void setTitle(const QString& title) { m_title = title; }
    // Margins; -1 keeps a side as it is.
    void setMargins(int left, int top, int right, int bottom);

    // Takes the values of every control whose parameter the message holds,
    // sending nothing; true when one was found.
    virtual bool OnSysex(Sysex* message) = 0;
    // Reads the panel's parameters from the instrument again.
    virtual void MidiReceive() {}
    // Every control of the panel (and of its pages).
    virtual QList<MidiCtrl*> allControls() const = 0;
    // Moves to an item of the panel (a page of a tab panel).
    virtual void setCurrent(int index) { (void)index; }

    // Sends a message to the owner window.
    void sendMessage(int message, const QVariant& first, const QVariant& second = QVariant());
    static QVariant toVariant(AbstractPanel* panel);
    static AbstractPanel* fromVariant(const QVariant& value);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

    MidiClient* m_client;
    mutable MidiDevice* m_device;
    QString m_section;
    int m_index = -1;
    QString m_title;
};
