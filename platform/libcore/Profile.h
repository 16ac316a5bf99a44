#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

// Per-user settings by section and key, with a default. The empty section
// is the program's own. Kept in an INI file per program, in the user's
// configuration folder unless setProfileFolder() points elsewhere.
namespace Profile {
// Names the program whose profile is used (the file name).
void setProgramName(const QString& name);
// Keeps the profile files in folder (tests use a temporary folder).
void setProfileFolder(const QString& folder);
QString profilePath();
void sync();
} // namespace Profile

int readProfileInt(const QString& section, const QString& key, int def);
void writeProfileInt(const QString& section, const QString& key, int value);
QColor readProfileColor(const QString& section, const QString& key, const QColor& def);
void writeProfileColor(const QString& section, const QString& key, const QColor& value);
QString readProfileString(const QString& section, const QString& key, const QString& def = QString());
void writeProfileString(const QString& section, const QString& key, const QString& value);
QVariant readProfileValue(const QString& section, const QString& key, const QVariant& def = QVariant());
void writeProfileValue(const QString& section, const QString& key, const QVariant& value);
