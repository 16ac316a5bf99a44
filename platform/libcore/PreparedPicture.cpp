/*
 * Turns 32-bit images into a 16-byte header followed by bare pixel rows, and back. encode() writes
 * that form; load() passes a file's bytes through decode() and falls back to Qt's own readers when
 * they do not match. view() checks the header and borrows the bytes, so decode() copies its result
 * before the byte array can go away.
 */
#include "PreparedPicture.h"

#include <QFile>
#include <QtEndian>

namespace {

// "VPIC", width, height, QImage format, little-endian; then the rows, each
// width * 4 bytes.
constexpr quint32 Magic = 0x43495056;
constexpr qsizetype HeaderSize = 16;

bool isPrepared(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// The image the bytes hold, sharing them; null when they hold none.
QImage view(const QByteArray& bytes)
{
    if (bytes.size() < HeaderSize)
        return {};
    const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 width = qFromLittleEndian<quint32>(header);
    const quint32 height = qFromLittleEndian<quint32>(header + 4);
    const auto format = QImage::Format(qFromLittleEndian<quint32>(header + 8));
    // Width, height, format and mark sit at offsets 0, 4, 8 and 12. The side limit holds the pixel
    // data to 16384 * 4 * 16384 bytes, 1 GiB.
    if (qFromLittleEndian<quint32>(header + 12) != Magic || !isPrepared(format) || width == 0 || height == 0 || width > 16384 || height > 16384)
        return {};
    const qsizetype rowBytes = qsizetype(width) * 4;
    // Missing and surplus bytes are both refused: 480x300 needs exactly 16 + 1920 * 300 = 576016
    // bytes.
    if (bytes.size() != HeaderSize + rowBytes * qsizetype(height))
        return {};
    return QImage(header + HeaderSize, int(width), int(height), rowBytes, format);
}

} // namespace

namespace PreparedPicture {

QByteArray encode(const QImage& image)
{
    if (image.isNull() || !isPrepared(image.format()))
        return {};
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    auto* header = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(quint32(image.width()), header);
    qToLittleEndian<quint32>(quint32(image.height()), header + 4);
    qToLittleEndian<quint32>(quint32(image.format()), header + 8);
    qToLittleEndian<quint32>(Magic, header + 12);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    // The header is filled before this call, which may move the buffer and leave the header
    // pointer dangling.
    bytes.reserve(HeaderSize + rowBytes * image.height());
    // Rows are copied one by one because an image's stride may exceed width * 4, while the stored
    // rows have no padding.
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return bytes;
}

QImage decode(const QByteArray& bytes)
{
    return view(bytes).copy();
}

QPixmap load(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The pixmap takes the decoded copy over as it is.
        QImage image = decode(file.readAll());
        if (!image.isNull())
            return QPixmap::fromImage(std::move(image));
    }
    return QPixmap(path);
}

} // namespace PreparedPicture
