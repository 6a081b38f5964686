#pragma once
// The windows that live for the whole run of the main program, created after
// the explorer and destroyed when the run ends.

// Creates them in their start-up order; does nothing when they exist already.
void createLongLivedWindows();
// Destroys them in reverse order and resets their instance pointers.
void destroyLongLivedWindows();
