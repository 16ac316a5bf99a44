/*
 * Hands a SysEx buffer to the port's own sendBytes(), refusing an empty one.
 */
#include "MidiPort.h"
#include "Buffer.h"

bool MidiOutPort::sendSysex(const Buffer& message)
{
    if (message.isEmpty())
        return false;
    return sendBytes(message.bytes());
}
