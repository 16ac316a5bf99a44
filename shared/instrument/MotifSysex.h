#pragma once

#include "Sysex.h"

// One SysEx message of the MO: bulk dump, parameter change, bulk request or
// parameter request, with the instrument's model id 7F 00.
//
// Bulk dump:         F0 43 0n 7F 00 cc cc aa aa aa data... cs F7
// Parameter change:  F0 43 1n 7F 00 aa aa aa data... F7
// Bulk request:      F0 43 2n 7F 00 aa aa aa F7
// Parameter request: F0 43 3n 7F 00 aa aa aa F7
class MotifSysex : public Sysex
{
public:
    MotifSysex() = default;
    MotifSysex(const MotifSysex& other) = default;
    MotifSysex& operator=(const MotifSysex& other) = default;
    ~MotifSysex() override;

    // A message parsed from bytes.
    static MotifSysex fromBytes(const QByteArray& bytes);
    static MotifSysex fromString(const QString& hex);

    QString modelId() const override;
    bool isHeader() const override;
    bool isFooter() const override;
    bool hasName() const override;
    QString readName(MidiDevice* device) const override;
    bool hasCategory() const override;
    bool hasData() const override;
    void setAddress(unsigned int address) override;
    int getParameterData(const MidiParam& param) const override;
    QString printAnalysis() const override;
    void prepareParameterRequest(MidiParam param) override;
    void prepareParameterChange(MidiParam param, int value) override;
    int getParameterPos(MidiParam param) const override;
    unsigned int getBulkBaseAndOffset(unsigned int address, unsigned int& base, unsigned int& offset) const override;
    void analyse() override;
    bool isValid() const override;
    Sysex* clone() const override { return new MotifSysex(*this); }

    bool isParameterChange() const { return m_kind == ParameterChange; }
    void prepareBulkRequest(unsigned int bankCode);
    void prepareBulkDump(unsigned int address, const QString& hexData);
    void prepareBulkHeader(unsigned int bankCode);
    void prepareBulkFooter(unsigned int bankCode);

    // Shortest message of each kind (bulk dumps carry byte count and checksum).
    static constexpr int MinBulkDumpSize = 12;
    static constexpr int MinShortSize = 9;
};

// Bulk block address of block kind 0-6 of voice element 0-3.
int VOICE_ELM_PART(int element, int blockKind);
// Bulk block address of block kind 0-4 of drum key index 0-72, or -1.
int DRUM_KEY_PART(int keyIndex, int blockKind);
