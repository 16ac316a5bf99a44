#pragma once

#include <QString>
#include <functional>

class MidiDevice;
class MidiEditorWindow;

// What differs between the editor programs' start-up.
struct EditorProgram {
    QString product;                 // "Sonavel"
    QString imagePrefix;             // "Sonavel": "Sonavel:splash_mo.png" resolves in imageFolder
    QString imageFolder;             // ":/Sonavel/images"
    QString splash;                  // "Sonavel:splash_mo.png"
    std::function<int()> initResources;   // the program's own resource tree
    std::function<MidiEditorWindow*(MidiDevice*)> createWindow;
};

// The start-up every editor shares: one instance per program (a second
// start hands its argument to the running one and ends with 0), the
// instrument object, the resource trees, the splash, the MIDI ports kept
// in the profile, the window, the event loop. Gives the exit code.
int runEditor(int argc, char** argv, const EditorProgram& program);
