/*
 * Computes the payload checksum with lookup tables built once on first use, and writes and reads
 * length-prefixed texts under one shared size limit.
 */
#include "LibraryFormat.h"
#include "Archive.h"

#include <array>

namespace LibraryFormat {

namespace {

// Slicing by eight: eight tables, eight bytes a step.
struct CrcTables {
    std::array<std::array<quint32, 256>, 8> t{};
    CrcTables()
    {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Table s holds the effect of a byte followed by s zero bytes, found by pushing the
        // previous table's value through one more byte.
        for (quint32 i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const CrcTables& tables()
{
    static const CrcTables instance;
    return instance;
}

} // namespace

quint32 crc32(const char* data, qint64 size, quint32 crc)
{
    const auto& t = tables().t;
    auto p = reinterpret_cast<const unsigned char*>(data);
    // Undoes the final inversion of an earlier call, so a result passed back in as crc continues
    // the same checksum.
    crc = ~crc;
    // 21 bytes take two steps of eight here and leave five for the loop below.
    while (size >= 8) {
        const quint32 a = crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][p[4]] ^ t[2][p[5]]
            ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void writeString(Archive& ar, const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > MaxTextBytes) {
        // Cut on a character boundary.
        QString cut = text;
        // 600 two-byte characters make 1200 bytes and are chopped down to 512 characters, a length
        // that readString accepts.
        while (cut.toUtf8().size() > MaxTextBytes)
            cut.chop(1);
        bytes = cut.toUtf8();
    }
    ar.writeWORD(quint16(bytes.size()));
    ar.writeBytes(bytes);
}

bool readString(Archive& ar, QString& text)
{
    const quint16 n = ar.readWORD();
    if (!ar.ok())
        return false;
    if (n > MaxTextBytes || n > ar.remaining()) {
        ar.setError(QStringLiteral("A text is too long"));
        return false;
    }
    text = QString::fromUtf8(ar.readBytes(n));
    return ar.ok();
}

} // namespace LibraryFormat
