#pragma once

#include "DependencyInfo.h"

// The librarian's per-user settings. Read once when the main window is
// built and written once when it is destroyed.
struct Quorvel_Properties {
    bool editorsBar = true;   // the "Editors" tool bar is shown
    int onStart = 1;          // 0 nothing, 1 new "Vantorel Library", 2 new "Voice Library", 3 the last library
    DependencyOptions dependencyOptions;

    void load();
    void store() const;
};
