#include <QApplication>

#include "shell/ui/korvaapp.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVA"));
    QApplication::setApplicationName(QStringLiteral("KORVA"));
    korva::CKORVAApp korva;
    if (!korva.InitInstance())
        return 1;
    return app.exec();
}
