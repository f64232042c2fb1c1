#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVA"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("KORVA"));
    frame.resize(1024, 700);
    frame.showMaximized();
    return app.exec();
}
