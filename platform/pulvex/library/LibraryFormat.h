#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Archive;

// The library file format (docs/library-format.md): a fixed header with
// magic, version, payload size and a CRC-32 of the payload, then the
// payload, the tree of the library. Every count and length read from a
// file is checked against fixed limits and against the bytes left, so a
// damaged or hostile file never makes the reader allocate without bound.
namespace LibraryFormat {

inline constexpr char Magic[8] = {'V', 'L', 'M', 'L', 'I', 'B', '\r', '\n'};
inline constexpr quint16 Version = 1;
inline constexpr int HeaderSize = 8 + 2 + 2 + 4 + 4;

// Node kinds as written in the file (the same numbers as Library::type()).
inline constexpr int FolderNode = 2;
inline constexpr int BankGroupNode = 3;
inline constexpr int TypeGroupNode = 4;

// Limits of what a file may hold.
inline constexpr qint64 MaxPayloadSize = qint64(512) * 1024 * 1024;
inline constexpr int MaxDepth = 8;
inline constexpr int MaxChildren = 4096;
inline constexpr int MaxSlots = 128;
inline constexpr int MaxTypeGroupEntries = 1000000;
inline constexpr int MaxTextBytes = 1024;
// Smallest encodings, used to bound counts by the bytes left.
inline constexpr int MinNodeSize = 1 + 2 + 4;
inline constexpr int MinEntrySize = 1 + 2 + 2 + 4;

// CRC-32 (IEEE 802.3, reflected, as zip and PNG use it).
quint32 crc32(const char* data, qint64 size, quint32 crc = 0);
inline quint32 crc32(const QByteArray& bytes) { return crc32(bytes.constData(), bytes.size()); }

// A text as a 16-bit byte count and UTF-8 bytes (cut at MaxTextBytes).
void writeString(Archive& ar, const QString& text);
// Gives false (and sets the archive's error) for a count over the limit
// or past the end.
bool readString(Archive& ar, QString& text);

} // namespace LibraryFormat
