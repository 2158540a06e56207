// The solitaire's entry: the splash, the application title, the main form and the message loop.
#include <QApplication>

#include "close_signals.h"
#include "dialogs.h"
#include "tilmorra_form.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto* splash = new tilmorra::TSplash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    QApplication::setApplicationName(QString::fromLatin1(tilmorra::kApplicationTitle));
    tilmorra::TTilmorra form{tilmorra::TTilmorra::Options{}};
    form.Splash = splash;
    // The program ends with its main window, whatever other window may still be open.
    QObject::connect(&form, &tilmorra::TTilmorra::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    plat::closeOnTerminationSignals(form);
    form.show();
    return app.exec();
}
