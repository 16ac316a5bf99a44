/*
 * Formats text in the manner of printf from a list of QVariant values. format() copies plain
 * characters and reads each % specification as flags, width, precision, length modifiers and
 * conversion letter. The letter decides how the next value becomes text, and pad() then brings
 * that text to the width. Values are converted by QVariant, so a type that does not suit the
 * letter is converted where possible: "%-6s|%03d" with "ab" and 7 gives "ab    |007".
 */
#include "VarArgs.h"

#include <QColor>

namespace {

QString pad(QString body, int width, bool left, QChar fill, bool numeric)
{
    if (width <= body.size())
        return body;
    const int n = width - int(body.size());
    // Left alignment wins over zero fill, because zeros after a number would change its value.
    if (left)
        return body + QString(n, u' ');
    if (fill == u'0' && numeric) {
        // Zero padding goes after a sign.
        int signLen = (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        if (body.startsWith(QLatin1String("0x")) || body.startsWith(QLatin1String("0X")))
            signLen = 2;
        // "-5" at width 4 becomes "-005", and "0x1f" at width 8 becomes "0x00001f".
        return body.left(signLen) + QString(n, u'0') + body.mid(signLen);
    }
    return QString(n, u' ') + body;
}

QString textOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QColor)
        return v.value<QColor>().name();
    // Each byte becomes one character; QVariant's own conversion would read the bytes as UTF-8.
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

} // namespace

QString VarArgs::format(const QString& fmt) const
{
    QString out;
    out.reserve(fmt.size() + 16);
    int next = 0;
    const int n = int(fmt.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out.append(c);
            continue;
        }
        if (i + 1 < n && fmt[i + 1] == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        int j = i + 1;
        bool left = false, plus = false, blank = false, alt = false;
        QChar fill = u' ';
        // Flags may come in any order and repeat. A zero here is a flag, so "%05d" means zero fill
        // and width 5.
        for (; j < n; ++j) {
            const QChar f = fmt[j];
            if (f == u'-') left = true;
            else if (f == u'+') plus = true;
            else if (f == u' ') blank = true;
            else if (f == u'#') alt = true;
            else if (f == u'0') fill = u'0';
            else break;
        }
        int width = 0;
        for (; j < n && fmt[j].isDigit(); ++j)
            width = width * 10 + fmt[j].digitValue();
        // -1 means that no precision was given, which differs from 0: "%.s" gives an empty text,
        // "%s" the whole one.
        int precision = -1;
        if (j < n && fmt[j] == u'.') {
            precision = 0;
            for (++j; j < n && fmt[j].isDigit(); ++j)
                precision = precision * 10 + fmt[j].digitValue();
        }
        // Length modifiers carry no meaning here.
        while (j < n && (fmt[j] == u'l' || fmt[j] == u'h' || fmt[j] == u'q' || fmt[j] == u'z'))
            ++j;
        // The text ended inside a specification, so it is written out unchanged: "50%" stays
        // "50%".
        if (j >= n) {
            out.append(fmt.mid(i));
            break;
        }
        const QChar conv = fmt[j];
        // When the values run out, an invalid QVariant stands in, which the number conversions
        // turn into 0 and %s into an empty text.
        const QVariant value = next < size() ? at(next) : QVariant();
        QString body;
        bool numeric = true;
        switch (conv.unicode()) {
        case 'd':
        case 'i': {
            const qlonglong v = value.toLongLong();
            // The sign is set aside until the digits are padded, since precision counts digits
            // alone: -7 with "%.3d" gives "-007".
            body = QString::number(v < 0 ? -v : v);
            if (precision >= 0 && body.size() < precision)
                body = QString(precision - body.size(), u'0') + body;
            if (v < 0) body.prepend(u'-');
            else if (plus) body.prepend(u'+');
            else if (blank) body.prepend(u' ');
            break;
        }
        case 'u':
            body = QString::number(value.toULongLong());
            break;
        case 'b':
            // A byte, as its unsigned number.
            body = QString::number(value.toULongLong() & 0xFF);
            break;
        case 'x':
        case 'X':
        case 'o': {
            const int base = conv == u'o' ? 8 : 16;
            // A negative int is widened to 64 bits on conversion; the mask brings it back to 32,
            // so -1 gives "ffffffff" and not sixteen digits.
            body = QString::number(value.toULongLong() & (value.metaType().id() == QMetaType::Int ? 0xFFFFFFFFull : ~0ull), base);
            if (precision >= 0 && body.size() < precision)
                body = QString(precision - body.size(), u'0') + body;
            if (conv == u'X')
                body = body.toUpper();
            // The prefix is added after the precision zeros, so it does not count as digits: 31
            // with "%#.4x" gives "0x001f".
            if (alt && base == 16)
                body.prepend(conv == u'X' ? QLatin1String("0X") : QLatin1String("0x"));
            break;
        }
        case 'c':
            numeric = false;
            // A string gives its first character, other values the character with that code: 65
            // gives "A".
            body = value.metaType().id() == QMetaType::QString ? value.toString().left(1) : QString(QChar(value.toInt()));
            break;
        case 's':
            numeric = false;
            body = textOf(value);
            if (precision >= 0)
                body = body.left(precision);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            body = QString::number(value.toDouble(), char(conv.unicode()), precision < 0 ? 6 : precision);
            if (plus && value.toDouble() >= 0) body.prepend(u'+');
            break;
        default:
            // Unknown conversion: written as it stands, no value consumed.
            out.append(fmt.mid(i, j - i + 1));
            // The continue belongs to the for loop and skips ++next, so "%k %d" with the single
            // value 3 gives "%k 3".
            i = j;
            continue;
        }
        ++next;
        out.append(pad(body, width, left, fill, numeric));
        i = j;
    }
    return out;
}
