/*
 * Gives systems without virtual ports closed ones that say so, and settles which listed port a
 * name means.
 */
#include "MidiBackend.h"

MidiBackend::~MidiBackend() = default;

std::unique_ptr<MidiInPort> MidiBackend::createVirtualInput(const QString& name)
{
    return std::make_unique<ClosedInPort>(name, QStringLiteral("%1 has no virtual ports").arg(apiName()));
}

std::unique_ptr<MidiOutPort> MidiBackend::createVirtualOutput(const QString& name)
{
    return std::make_unique<ClosedOutPort>(name, QStringLiteral("%1 has no virtual ports").arg(apiName()));
}

QString MidiBackend::matchName(const QStringList& names, const QString& wanted)
{
    if (wanted.isEmpty())
        return QString();
    // The exact name goes first: "MO" is found even when "MO 2" is listed too.
    if (names.contains(wanted))
        return wanted;
    QString found;
    for (const QString& n : names) {
        if (!n.contains(wanted))
            continue;
        // A second match makes the name ambiguous: "MO" with only "MO 1" and "MO 2" listed gives
        // nothing.
        if (!found.isEmpty())
            return QString();
        found = n;
    }
    return found;
}
