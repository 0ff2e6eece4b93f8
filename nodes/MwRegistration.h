// Start-up of the scene core: the scene library and every node and field
// class of the program, registered under their private names.
#pragma once

class MwRegistration {
public:
    // Starts the scene library (if not yet started) and runs the set-up once.
    static void init();
    // The set-up proper; a second call returns at once.
    static void initClasses();
};
