// Windows: the synthesis library is loaded at run time (see library_win32.cpp).
#pragma once

namespace velk::soundfont_player {

// Loads the library on the first call; false when it is missing or lacks a
// function the machine needs. Before it returned true, no library function
// may be called.
bool synthesisLibraryLoaded();
// The file name a user should install beside the module or on the path.
const char* synthesisLibraryName();

}  // namespace velk::soundfont_player
