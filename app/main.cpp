#include "appcontroller.h"

#include <QApplication>
#include <QDebug>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    qDebug() << "Windows Vista Style";
    // Where the platform has no such style the default one stays.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windowsvista")))
        QApplication::setStyle(style);

    auto* controller = new AppController();
    controller->printRegisteredComponents();
    std::puts("vkd: the main window is not built yet.");
    delete controller;
    return 0;
}
