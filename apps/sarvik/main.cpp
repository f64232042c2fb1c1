#include <QApplication>
#include <QWidget>

// The launcher's one window stays hidden.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sarvik"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("sarvik"));
    return app.exec();
}
