#include "appcontroller.h"
#include "console_messages.h"
#include "mainwindow.h"
#include "screenfit.h"

#include <QApplication>
#include <QDebug>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    // Warnings and errors only, unless --verbose asks for the whole debug output.
    consolemessages::install(consolemessages::verboseRequested(argc, argv));
    QApplication app(argc, argv);

    qDebug() << "Windows Vista Style";
    // Where the platform has no such style the default one stays.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windowsvista")))
        QApplication::setStyle(style);

    // Forms drawn for large screens still open whole on a small one.
    screenfit::install(app);

    AppController controller;
    int result = 0;
    {
        MainWindow window(nullptr, &controller, QStringLiteral("MainWindow"));
        // Last in the list: the window's firmware gate requests states from inside its own notification.
        window.registerAtController();
        controller.printRegisteredComponents();
        window.show();
        result = app.exec();
    }
    return result;
}
