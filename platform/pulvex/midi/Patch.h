/*
 * Small value types for a bank and for a program within a bank. A patch packs its bank and program
 * into one number, and its comparisons go by that number alone.
 */
#pragma once

#include <QString>
#include <QMetaType>

// A bank: bank select MSB and LSB, as one value MSB << 8 | LSB.
class Bank
{
public:
    Bank() = default;
    Bank(int msb, int lsb) : m_msb(msb), m_lsb(lsb) {}
    // 0x0102 gives MSB 1 and LSB 2.
    explicit Bank(unsigned short value) : m_msb(value >> 8), m_lsb(value & 0xFF) {}

    int msb() const { return m_msb; }
    int lsb() const { return m_lsb; }
    // Each half is cut to 8 bits, so an LSB that is too large cannot spill into the MSB.
    unsigned short value() const { return (unsigned short)(((m_msb & 0xFF) << 8) | (m_lsb & 0xFF)); }
    operator unsigned short() const { return value(); }

private:
    int m_msb = 0;
    int m_lsb = 0;
};

// A program in a bank. Invalid when default-constructed. Its packed form is
// bank value × 256 + program; two patches compare by it.
class Patch
{
public:
    Patch() = default;
    Patch(int msb, int lsb, int program) : m_msb(msb), m_lsb(lsb), m_program(program) {}
    Patch(unsigned short bank, int program) : m_msb(bank >> 8), m_lsb(bank & 0xFF), m_program(program) {}
    // The reverse of packed(). 0xFFFFFFFF gives 255 in each field, which isValid() refuses, so an
    // invalid patch stays invalid.
    static Patch fromPacked(unsigned int packed)
    {
        return Patch(int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF));
    }

    bool isValid() const
    {
        return m_program >= 0 && m_program < 128 && m_msb >= 0 && m_msb < 128 && m_lsb >= 0 && m_lsb < 128;
    }
    int msb() const { return m_msb; }
    int lsb() const { return m_lsb; }
    int program() const { return m_program; }
    unsigned short bank() const { return Bank(m_msb, m_lsb).value(); }
    void setProgram(int program) { m_program = program; }

    // MSB 1, LSB 2, program 3 pack to 0x010203. The highest valid patch is 0x7F7F7F, so 0xFFFFFFFF
    // cannot be mistaken for one.
    unsigned int packed() const { return isValid() ? (unsigned(bank()) << 8) | unsigned(m_program) : 0xFFFFFFFFu; }
    explicit operator unsigned int() const { return packed(); }

    // Invalid patches are all equal, whatever their fields, and sort after the valid ones.
    bool operator==(const Patch& o) const { return packed() == o.packed(); }
    bool operator!=(const Patch& o) const { return !(*this == o); }
    bool operator<(const Patch& o) const { return packed() < o.packed(); }

    QString toString() const;

private:
    int m_msb = -1;
    int m_lsb = -1;
    int m_program = -1;
};

// Lets a Patch travel in a QVariant.
Q_DECLARE_METATYPE(Patch)
