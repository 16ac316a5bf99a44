#pragma once

#include "Buffer.h"
#include "MidiParam.h"
#include "VarArgs.h"

#include <QString>

class MidiDevice;

// One System Exclusive message: its bytes, F0 to F7, and the fields a
// device's analyse() parses out of them (kind, address, data, checksum
// start). Every wholesale change of the bytes parses them again.
//
// The generic class knows no instrument: the device's subclass supplies the
// model id, the parse and the builders.
class Sysex : public Buffer
{
public:
    // Kinds of the common parameter-addressed SysEx protocol.
    enum Kind { Unparsed = -1, BulkDump = 0x00, ParameterChange = 0x10, BulkRequest = 0x20, ParameterRequest = 0x30 };

    Sysex() = default;
    Sysex(const Sysex& other) = default;
    Sysex& operator=(const Sysex& other) = default;
    ~Sysex() override;

    int kind() const { return m_kind; }
    unsigned int address() const { return m_address; }
    int dataSize() const { return m_dataSize; }
    int dataOffset() const { return m_dataOffset; }
    int checksumFrom() const { return m_checksumFrom; }
    bool isParsed() const { return m_kind != Unparsed; }

    // F0 first, F7 last, no other status byte between.
    bool isSysex() const;
    static bool isSysex(const char* bytes, qsizetype size);
    // Well formed: a SysEx message the device parsed; a bulk dump also has
    // the right byte count and checksum.
    virtual bool isValid() const;
    bool isBulkDump() const { return m_kind == BulkDump; }

    // Data byte i (0-255), or -1 outside the data.
    int dataAt(int i) const;
    // Writes data byte i (7 bits); a bulk dump's checksum stays right.
    // Gives false outside the data.
    bool setDataAt(int i, int value);
    // length data bytes from offset as text: stops at the data's end and at
    // the first NUL byte.
    QString readDataText(int offset, int length) const;
    // The data bytes as hex text.
    QString dataToString() const;
    QByteArray dataBytes() const;
    // Rewrites a bulk dump's checksum from checksumFrom().
    void updateChecksum();
    // The checksum a bulk dump should carry, or -1.
    int expectedChecksum() const;
    // Copies count data bytes of source from offset (-1, -1: all) into this
    // message's data at the same offset. Only between messages of the same
    // kind and address; copies no more than both hold. Gives false when
    // nothing could be copied.
    bool copyData(const Sysex& source, int offset = -1, int count = -1);

    // Fills a message template: blank-separated tokens, each a hex byte or
    // a placeholder. %M a hex text (model id) inserted as it stands, %A3 an
    // address as three bytes (high first), %A2 two bytes, %A1 one byte, %D a
    // hex data text inserted as it stands, #2 the byte count of the %D data
    // as two 7-bit groups (high first), *5 the checksum of the bytes from
    // index 5 to the one before it. The arguments are taken in order by
    // %M, %A… and %D.
    static QString FormatSysex(const QString& tmpl, const VarArgs& args);
    template <class... Args>
    static QString FormatSysex(const QString& tmpl, const Args&... args)
    {
        VarArgs list;
        (list.append(QVariant::fromValue(args)), ...);
        return FormatSysex(tmpl, list);
    }

    // Device-specific behaviour; the generic message answers conservatively.
    virtual QString modelId() const { return QString(); }
    virtual bool isHeader() const { return false; }
    virtual bool isFooter() const { return false; }
    // The message that ends a bulk transfer.
    virtual bool isLastOfBulk() const { return isFooter(); }
    virtual bool hasName() const { return false; }
    virtual QString readName(MidiDevice* device) const;
    virtual bool hasCategory() const { return false; }
    virtual bool hasData() const { return m_dataSize > 0; }
    virtual void setAddress(unsigned int address);
    // The value of a parameter in this message, or -1.
    virtual int getParameterData(const MidiParam& param) const;
    virtual QString printAnalysis() const;
    virtual void prepareParameterRequest(MidiParam param);
    virtual void prepareParameterChange(MidiParam param, int value);
    // Index into the data of the parameter's value, or -1.
    virtual int getParameterPos(MidiParam param) const;
    virtual unsigned int getBulkBaseAndOffset(unsigned int address, unsigned int& base, unsigned int& offset) const;
    // Parses the bytes into the fields.
    virtual void analyse() {}
    // A new message of the same class (the caller owns it).
    virtual Sysex* clone() const { return new Sysex(*this); }

protected:
    void onNewData() override;
    void setFields(int kind, unsigned int address, int dataOffset, int dataSize, int checksumFrom);

    int m_kind = Unparsed;
    unsigned int m_address = 0;
    int m_dataOffset = -1;
    int m_dataSize = 0;
    int m_checksumFrom = -1;
};
