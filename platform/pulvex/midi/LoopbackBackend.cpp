/*
 * Carries what an output port sends to the input ports on the cable of the same name. The backend
 * and its ports share one Hub, so ports may outlive the backend and follow changes of chunk size
 * or send limit at once. Input ports enter themselves in the hub when made and leave it when
 * destroyed; sendBytes() goes through that list and feeds them.
 */
#include "LoopbackBackend.h"

#include <QList>

class LoopbackInPort;

struct LoopbackBackend::Hub {
    QStringList cables;
    int chunkSize = 0;
    int sendsLeft = -1;
    // Not owned: each port takes itself out in its destructor, so no pointer outlasts its port.
    QList<LoopbackInPort*> inputs;
};

class LoopbackInPort : public QueuedMidiInPort
{
public:
    LoopbackInPort(std::shared_ptr<LoopbackBackend::Hub> hub, const QString& cable) : QueuedMidiInPort(cable), m_hub(std::move(hub))
    {
        m_hub->inputs.append(this);
    }
    ~LoopbackInPort() override { m_hub->inputs.removeAll(this); }
    bool isOpen() const override { return true; }

private:
    std::shared_ptr<LoopbackBackend::Hub> m_hub;
};

class LoopbackOutPort : public MidiOutPort
{
public:
    LoopbackOutPort(std::shared_ptr<LoopbackBackend::Hub> hub, const QString& cable) : MidiOutPort(cable), m_hub(std::move(hub)) {}
    bool isOpen() const override { return true; }
    bool sendBytes(const QByteArray& bytes) override
    {
        if (bytes.isEmpty())
            return false;
        if (m_hub->sendsLeft == 0) {
            m_error = QStringLiteral("The MIDI system takes no more data");
            return false;
        }
        // Counted once a message, however many inputs or pieces it goes to. Below zero there is no
        // limit and nothing is counted.
        if (m_hub->sendsLeft > 0)
            --m_hub->sendsLeft;
        const int chunk = m_hub->chunkSize;
        // A copy, so that an input opened during feed() does not change the list being walked.
        const QList<LoopbackInPort*> inputs = m_hub->inputs;
        for (LoopbackInPort* in : inputs) {
            if (in->name() != m_name)
                continue;
            if (chunk <= 0) {
                in->feed(bytes);
                continue;
            }
            // Ten bytes with a chunk size of 4 arrive as 4, 4 and 2.
            for (qsizetype i = 0; i < bytes.size(); i += chunk)
                in->feed(bytes.mid(i, chunk));
        }
        return true;
    }

private:
    std::shared_ptr<LoopbackBackend::Hub> m_hub;
};

LoopbackBackend::LoopbackBackend() : m_hub(std::make_shared<Hub>()) {}

LoopbackBackend::~LoopbackBackend() = default;

void LoopbackBackend::addCable(const QString& name)
{
    if (!name.isEmpty() && !m_hub->cables.contains(name))
        m_hub->cables.append(name);
}

QStringList LoopbackBackend::cables() const
{
    return m_hub->cables;
}

void LoopbackBackend::setChunkSize(int bytes)
{
    m_hub->chunkSize = qMax(0, bytes);
}

void LoopbackBackend::refuseSendsAfter(int messages)
{
    // With 2, two sends succeed and bring the count to 0, and the third is refused.
    m_hub->sendsLeft = qMax(-1, messages);
}

std::unique_ptr<MidiInPort> LoopbackBackend::openInput(const QString& name)
{
    const QString cable = matchName(m_hub->cables, name);
    if (cable.isEmpty())
        return std::make_unique<ClosedInPort>(name, QStringLiteral("MIDI input port \"%1\" not found").arg(name));
    // The port gets the cable's full name, not the wanted one, because delivery compares names
    // exactly.
    return std::make_unique<LoopbackInPort>(m_hub, cable);
}

std::unique_ptr<MidiOutPort> LoopbackBackend::openOutput(const QString& name)
{
    const QString cable = matchName(m_hub->cables, name);
    if (cable.isEmpty())
        return std::make_unique<ClosedOutPort>(name, QStringLiteral("MIDI output port \"%1\" not found").arg(name));
    return std::make_unique<LoopbackOutPort>(m_hub, cable);
}

std::unique_ptr<MidiInPort> LoopbackBackend::createVirtualInput(const QString& name)
{
    // A known name is not added twice, so a virtual input and output of one name share a cable.
    addCable(name);
    return std::make_unique<LoopbackInPort>(m_hub, name);
}

std::unique_ptr<MidiOutPort> LoopbackBackend::createVirtualOutput(const QString& name)
{
    addCable(name);
    return std::make_unique<LoopbackOutPort>(m_hub, name);
}
