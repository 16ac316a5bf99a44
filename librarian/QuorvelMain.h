#pragma once

#include <QString>
#include <functional>

class MidiBackend;
class MidiDevice;
class Quorvel;

// What a start of the librarian may be given in place of the platform's.
struct LibrarianProgram {
    // The MIDI system the ports are opened on (not owned); null: the
    // platform's, through RtMidi.
    MidiBackend* midi = nullptr;
    // Called with the window once it is built, before it is shown.
    std::function<void(Quorvel*)> windowBuilt;
};

// The picture of the splash screen the start shows: the pixels the PNG
// file decodes to, prepared by the build.
QString librarianSplash();

// The librarian's start-up: one instance (a second start hands its argument
// to the running one and ends with 0), the instrument object, the resource
// trees, the splash, the window with the MIDI ports kept in the profile, the
// event loop. Gives the exit code.
int runLibrarian(int argc, char** argv, const LibrarianProgram& program = {});
