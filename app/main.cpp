// The program vexador.
#include "shell/main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexador"));
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
