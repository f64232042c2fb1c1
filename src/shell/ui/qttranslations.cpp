#include "shell/ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace korva {

void ApplyQtTranslations(int languageIndex)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // One translator at a time, owned by the application.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const char* name = languageIndex == 0 ? "qtbase_zh_CN" : languageIndex == 1 ? "qtbase_zh_TW" : nullptr;
    if (!name)
        return;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace korva
