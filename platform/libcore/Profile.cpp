/*
 * Keeps one QSettings object for the process, opened on first use on an INI file whose path comes
 * from the program name and folder in the shared state. The read and write functions all reach it
 * through settings() and keyOf(). Changing name or folder drops the object, so the next access
 * opens the new file; values written earlier stay in the old one.
 */
#include "Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {

struct ProfileState {
    QString program;
    QString folder;
    std::unique_ptr<QSettings> settings;
};

ProfileState& state()
{
    static ProfileState s;
    return s;
}

QSettings& settings()
{
    ProfileState& s = state();
    // The path is worked out only here, so a later change of the application's name has no effect
    // until a setter resets the object.
    if (!s.settings)
        s.settings = std::make_unique<QSettings>(Profile::profilePath(), QSettings::IniFormat);
    return *s.settings;
}

QString keyOf(const QString& section, const QString& key)
{
    // QSettings puts keys without a group into [General]; the program's own
    // section is that one.
    return section.isEmpty() ? key : section + u'/' + key;
}

} // namespace

void Profile::setProgramName(const QString& name)
{
    state().program = name;
    // Destroying a QSettings writes its pending changes, so they still reach the old file. A
    // reference obtained from settings() is invalid after this.
    state().settings.reset();
}

void Profile::setProfileFolder(const QString& folder)
{
    state().folder = folder;
    state().settings.reset();
}

QString Profile::profilePath()
{
    const ProfileState& s = state();
    QString folder = s.folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Velmora");
    QString program = s.program;
    if (program.isEmpty())
        program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("Velmora");
    // The folder is created even when a caller only asks for the path.
    QDir().mkpath(folder);
    return QDir(folder).filePath(program + QStringLiteral(".ini"));
}

void Profile::sync()
{
    if (state().settings)
        state().settings->sync();
}

int readProfileInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int v = settings().value(keyOf(section, key), def).toInt(&ok);
    // Text that is no whole number, such as "12px", gives def just as a missing key does.
    return ok ? v : def;
}

void writeProfileInt(const QString& section, const QString& key, int value)
{
    settings().setValue(keyOf(section, key), value);
}

QColor readProfileColor(const QString& section, const QString& key, const QColor& def)
{
    const QString text = settings().value(keyOf(section, key)).toString();
    const QColor c = QColor::fromString(text);
    return text.isEmpty() || !c.isValid() ? def : c;
}

void writeProfileColor(const QString& section, const QString& key, const QColor& value)
{
    // HexArgb keeps the alpha: half-transparent red is stored as "#80ff0000", where plain name()
    // would drop the 80.
    settings().setValue(keyOf(section, key), value.name(QColor::HexArgb));
}

QString readProfileString(const QString& section, const QString& key, const QString& def)
{
    // def stands in only for an absent key; a stored empty text comes back empty.
    return settings().value(keyOf(section, key), def).toString();
}

void writeProfileString(const QString& section, const QString& key, const QString& value)
{
    settings().setValue(keyOf(section, key), value);
}

QVariant readProfileValue(const QString& section, const QString& key, const QVariant& def)
{
    return settings().value(keyOf(section, key), def);
}

void writeProfileValue(const QString& section, const QString& key, const QVariant& value)
{
    settings().setValue(keyOf(section, key), value);
}
