#pragma once

#include <QString>

// MIDI note names, middle C (60) being "C3".
class Note
{
public:
    static QString name(int note);
};
