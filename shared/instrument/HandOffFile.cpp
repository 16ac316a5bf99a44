#include "HandOffFile.h"

#include <QDir>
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

bool isHandOff(const QString& path)
{
    // What the librarian's temporary file is called: the prefix, then the
    // letters the system makes it unique with, in the temporary folder.
    static const QRegularExpression name(QStringLiteral("^pe(-[0-9A-F]{4}-[0-9]{3}-)?[A-Za-z0-9]{6,}$"));
    const QFileInfo info(path);
    if (path.isEmpty() || !name.match(info.fileName()).hasMatch())
        return false;
    const QString folder = info.absoluteDir().canonicalPath();
    return !folder.isEmpty() && folder == QDir(QDir::tempPath()).canonicalPath();
}

} // namespace HandOffFile
