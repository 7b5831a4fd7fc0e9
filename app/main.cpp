// The program vexador.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexador"));
    QApplication::setOrganizationName(QStringLiteral("Vexador"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vexador"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
