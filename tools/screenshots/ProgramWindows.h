/*
 * Ties each program's name to its picture prefix, its resource initialiser and a function that
 * creates its window, so that a tool can build them all in one way. make() calls prepare() before
 * create, so the resources and the search path are in place when the window's constructor runs. A
 * caller that uses create directly has to call prepare() first. The window comes back as a plain
 * pointer for the caller to own.
 */
#pragma once

// The six programs' main windows, made as each program's start makes
// them: the program's resources and picture prefix, then the window.
#include "Application.h"
#include "Cortaly.h"
#include "MainWindow.h"
#include "Motif.h"
#include "Quorvel.h"
#include "Regalt.h"
#include "Scenara.h"
#include "Sonavel.h"
#include "Tambrel.h"

#include <QDir>
#include <QString>
#include <functional>

int qInitResources_Quorvel();
int qInitResources_Sonavel();
int qInitResources_Tambrel();
int qInitResources_Scenara();
int qInitResources_Cortaly();
int qInitResources_Regalt();

struct ProgramWindow {
    const char* name;
    const char* imagePrefix;
    int (*initResources)();
    std::function<MainWindow*(Motif*)> create;

    // Registers the program's resources and its picture prefix.
    void prepare() const
    {
        Application::setProductName(QString::fromLatin1(name));
        initResources();
        // With this, "quorvel:x.png" is looked for as ":/Quorvel/images/x.png".
        QDir::setSearchPaths(QString::fromLatin1(imagePrefix), {QStringLiteral(":/%1/images").arg(QString::fromLatin1(name))});
    }
    MainWindow* make(Motif* motif) const
    {
        prepare();
        return create(motif);
    }
};

// WindowShots.cpp picks entries by index (0 is the librarian), so reordering them would pair
// programs with the wrong patch types.
inline const ProgramWindow programWindows[] = {
    {"Quorvel", "quorvel", &qInitResources_Quorvel, [](Motif* m) -> MainWindow* { return new Quorvel(m); }},
    {"Sonavel", "Sonavel", &qInitResources_Sonavel, [](Motif* m) -> MainWindow* { return new Sonavel(m); }},
    {"Tambrel", "Tambrel", &qInitResources_Tambrel, [](Motif* m) -> MainWindow* { return new Tambrel(m); }},
    {"Scenara", "Scenara", &qInitResources_Scenara, [](Motif* m) -> MainWindow* { return new Scenara(m); }},
    {"Cortaly", "Cortaly", &qInitResources_Cortaly, [](Motif* m) -> MainWindow* { return new Cortaly(m); }},
    {"Regalt", "Regalt", &qInitResources_Regalt, [](Motif* m) -> MainWindow* { return new Regalt(m); }},
};
