/*
 * Moves the librarian's settings between the struct and the user's profile. load() and store()
 * must agree on section, key and value type for each setting, or a stored value does not come
 * back.
 */
#include "QuorvelProperties.h"

#include "Application.h"

namespace {
const QString Dependencies = QStringLiteral("Dependencies");
}

// The last argument of each read is the value used when the profile has no such key, so a first
// start takes these defaults.
void Quorvel_Properties::load()
{
    onStart = Application::readProfileInt(QString(), QStringLiteral("OnStart"), 1);
    // Flags are kept as integers: any non-zero number reads as true, while store() writes only 1
    // or 0.
    editorsBar = Application::readProfileInt(QString(), QStringLiteral("EditorsBar"), 1) != 0;
    // Unlike the flags around it, this option stays a number and is not reduced to 0 or 1.
    dependencyOptions.pasteChildren = Application::readProfileInt(Dependencies, QStringLiteral("PasteChildren"), 1);
    dependencyOptions.colorize = Application::readProfileInt(Dependencies, QStringLiteral("Colorize"), 1) != 0;
    dependencyOptions.color1 = Application::readProfileColor(Dependencies, QStringLiteral("Color1"), QColor(255, 0, 0));
    dependencyOptions.color2 = Application::readProfileColor(Dependencies, QStringLiteral("Color2"), QColor(0, 0, 255));
    dependencyOptions.color3 = Application::readProfileColor(Dependencies, QStringLiteral("Color3"), QColor(255, 0, 255));
}

void Quorvel_Properties::store() const
{
    Application::writeProfileInt(QString(), QStringLiteral("OnStart"), onStart);
    Application::writeProfileInt(QString(), QStringLiteral("EditorsBar"), editorsBar ? 1 : 0);
    Application::writeProfileInt(Dependencies, QStringLiteral("PasteChildren"), dependencyOptions.pasteChildren);
    Application::writeProfileInt(Dependencies, QStringLiteral("Colorize"), dependencyOptions.colorize ? 1 : 0);
    Application::writeProfileColor(Dependencies, QStringLiteral("Color1"), dependencyOptions.color1);
    Application::writeProfileColor(Dependencies, QStringLiteral("Color2"), dependencyOptions.color2);
    Application::writeProfileColor(Dependencies, QStringLiteral("Color3"), dependencyOptions.color3);
}
