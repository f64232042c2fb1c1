#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qorn"));
    QMainWindow form;
    form.setWindowTitle(QStringLiteral("qorn"));
    form.resize(800, 600);
    form.show();
    return app.exec();
}
