#include "HandOffFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace HandOffFile {

QString prefix(Patch slot)
{
    if (!slot.isValid())
        return QStringLiteral("pe");
    return QStringLiteral("pe-%1-%2-").arg(QString::number(slot.bank(), 16).toUpper().rightJustified(4, u'0')).arg(slot.program(), 3, 10, QLatin1Char('0'));
}

Patch slotOf(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^pe-([0-9A-F]{4})-([0-9]{3})-"));
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return Patch();
    const Patch slot(static_cast<unsigned short>(m.captured(1).toUInt(nullptr, 16)), m.captured(2).toInt());
    return slot.isValid() ? slot : Patch();
}

} // namespace HandOffFile
