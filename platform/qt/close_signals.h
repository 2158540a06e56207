// The termination signals of a desktop session close the main window as its close icon would.
#pragma once

class QWidget;

namespace plat {

// From now on SIGTERM, SIGINT and SIGHUP close window (so its close handler saves what it saves)
// instead of killing the process. The signal is only noted in the handler; the window closes from
// the event loop. Call once, for the program's main window.
void closeOnTerminationSignals(QWidget& window);

} // namespace plat
