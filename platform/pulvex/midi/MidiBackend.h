#pragma once

#include "MidiPort.h"

#include <QString>
#include <QStringList>
#include <memory>

// A MIDI system the program can use: it lists ports and opens them by name.
// Ports that fail to open come back all the same, not open, with the reason
// in their errorString(), so callers never deal with null ports.
class MidiBackend
{
public:
    virtual ~MidiBackend();

    // "ALSA", "JACK", "CoreMIDI", "WinMM", "Loopback".
    virtual QString apiName() const = 0;
    // False when the system could not start; errorString() says why.
    virtual bool isAvailable() const = 0;
    virtual QString errorString() const = 0;

    virtual QStringList inputNames() = 0;
    virtual QStringList outputNames() = 0;
    virtual std::unique_ptr<MidiInPort> openInput(const QString& name) = 0;
    virtual std::unique_ptr<MidiOutPort> openOutput(const QString& name) = 0;

    // Ports that other programs connect to (an emulated instrument offers
    // them); not open when the system has none.
    virtual std::unique_ptr<MidiInPort> createVirtualInput(const QString& name);
    virtual std::unique_ptr<MidiOutPort> createVirtualOutput(const QString& name);

    // The listed name a wanted name stands for: the same name, else the only
    // one that contains it (MIDI systems prefix client names); empty when
    // none or several match.
    static QString matchName(const QStringList& names, const QString& wanted);
};

// A port that is not open, carrying the reason.
class ClosedInPort : public MidiInPort
{
public:
    ClosedInPort(const QString& name, const QString& error) : MidiInPort(name) { m_error = error; }
};

class ClosedOutPort : public MidiOutPort
{
public:
    ClosedOutPort(const QString& name, const QString& error) : MidiOutPort(name) { m_error = error; }
    bool sendBytes(const QByteArray&) override { return false; }
};
