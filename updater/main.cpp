// Novelta: started by the designer with the path of its configuration file.
#include <QApplication>

#include "platform/debug.h"
#include "updater/noveltaform.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Novelta");
    SetDebugProgramName("Novelta");
    return RunNovelta(QApplication::arguments().mid(1));
}
