#pragma once
// Opening the window system. Where it cannot be started Qt ends the program with an abort and
// advice about reinstalling it; this program says instead, in one line on standard error, why:
// that the display that DISPLAY names cannot be reached, or else that the window system could not
// be started and Qt's own reason; and it ends with status 1.
#include <QApplication>
#include <memory>

namespace vb {

// Makes the application object on the window system that the environment and the command line
// name. When that system cannot be started, writes the one line above to standard error and ends
// the process at once with status 1, before anything else of the program has run. argc must
// outlive the application.
std::unique_ptr<QApplication> OpenWindowSystem(int& argc, char** argv);

} // namespace vb
