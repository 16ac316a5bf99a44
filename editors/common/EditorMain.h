#pragma once

#include <QString>
#include <functional>

class MidiBackend;
class MidiDevice;
class MidiEditorWindow;

// What differs between the editor programs' start-up.
struct EditorProgram {
    QString product;                 // "Sonavel"
    QString imagePrefix;             // "Sonavel": "Sonavel:Sonavel.png" resolves in imageFolder
    QString imageFolder;             // ":/Sonavel/images"
    QString splash;                  // "Sonavel:splash_mo.pixels"
    std::function<int()> initResources;   // the program's own resource tree
    std::function<MidiEditorWindow*(MidiDevice*)> createWindow;
    // The MIDI system the ports are opened on (not owned); null: the
    // platform's, through RtMidi.
    MidiBackend* midi = nullptr;

    // An editor whose pictures live in ":/<product>/images" under the
    // prefix "<product>", with the splash "<product>:splash_mo.pixels".
    static EditorProgram named(const QString& product, std::function<int()> initResources,
        std::function<MidiEditorWindow*(MidiDevice*)> createWindow)
    {
        EditorProgram p;
        p.product = product;
        p.imagePrefix = product;
        p.imageFolder = QStringLiteral(":/") + product + QStringLiteral("/images");
        p.splash = product + QStringLiteral(":splash_mo.pixels");
        p.initResources = std::move(initResources);
        p.createWindow = std::move(createWindow);
        return p;
    }
};

// The start-up every editor shares: one instance per program (a second
// start hands its argument to the running one and ends with 0), the
// instrument object, the resource trees, the splash, the MIDI ports kept
// in the profile, the window, the event loop. Gives the exit code.
int runEditor(int argc, char** argv, const EditorProgram& program);
