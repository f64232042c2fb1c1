#include "shell/ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "texts/qtcatalog.h"

namespace korva {

namespace {

// Qt 6 asks for the kinds of entry its file dialog lists ("Folder", "Drive",
// "Shortcut") under the file icon provider, while the Chinese translations of Qt
// still hold them under the file dialog, where Qt 5 asked: they are looked up there.
class FileKindTexts : public QTranslator {
public:
    explicit FileKindTexts(QTranslator* catalog) : QTranslator(catalog), catalog_(catalog) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        const QString text = catalog_->translate("QFileDialog", sourceText, disambiguation, n);
        return text.isEmpty() && disambiguation ? catalog_->translate("QFileDialog", sourceText, nullptr, n) : text;
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator* catalog_;
};

} // namespace

void ApplyQtTranslations(int languageIndex)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // One catalog at a time, owned by the application; the file kinds' texts go
    // with it.
    static QPointer<QTranslator> installed;
    static QPointer<QTranslator> fileKinds;
    if (fileKinds)
        QCoreApplication::removeTranslator(fileKinds);
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const char* name = QtCatalogName(languageIndex);
    if (!name)
        return;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    fileKinds = new FileKindTexts(translator);
    QCoreApplication::installTranslator(fileKinds);
}

} // namespace korva
