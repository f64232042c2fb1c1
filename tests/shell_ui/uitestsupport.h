#pragma once

#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/messages.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

// A stand-in for the view: keeps every message with a copy of the record it carries.
struct RecordingView : korva::MessageTarget {
    struct Sent {
        korva::UINT message;
        korva::WPARAM wParam;
        korva::LPARAM lParam;
        korva::TREEITEM item;
        korva::FRAMENOTICE notice;
    };
    std::vector<Sent> sent;
    // Runs on every message after it is recorded (to answer like the view does).
    std::function<void(const Sent&)> react;

    korva::LRESULT windowProc(korva::UINT message, korva::WPARAM wParam, korva::LPARAM lParam) override
    {
        Sent s{message, wParam, lParam, {}, {}};
        if ((message == korva::UM_SELECTITEM || message == korva::UM_MAINWINDOW) && lParam)
            s.item = *korva::fromLParam<korva::TREEITEM>(lParam);
        if (message == korva::UM_FRAMENOTICE && lParam)
            s.notice = *korva::fromLParam<korva::FRAMENOTICE>(lParam);
        sent.push_back(s);
        if (react)
            react(sent.back());
        return 0;
    }
    std::vector<Sent> Of(korva::UINT message) const
    {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.message == message)
                out.push_back(s);
        return out;
    }
};

// Whether the whole of w shows: no widget it lies in, up to its window, cuts it.
inline bool WhollyShown(const QWidget* w)
{
    QRect r = w->rect();
    for (const QWidget* at = w; !at->isWindow(); at = at->parentWidget()) {
        r.translate(at->pos());
        if (!at->parentWidget()->rect().contains(r))
            return false;
    }
    return true;
}

// Puts the text table back to the built-in texts and index 0.
inline void ResetTexts()
{
    korva::UiTexts().SetBuiltinTexts();
    korva::UiTexts().SetCurrentLanguageIndex(0);
    korva::UiTexts().ClearLanguages();
}

// A program folder of its own: the shipped language files under config/language
// and language/, and the given border pictures.
struct ProgramFolder {
    QTemporaryDir dir;

    explicit ProgramFolder(int oneColourPictures = 3)
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("config/language"));
        root.mkpath(QStringLiteral("language"));
        for (const char* name : {"SimplifiedChinese.inf", "TraditionalChinese.inf", "English.inf"}) {
            const QString source = QStringLiteral(KORVA_SOURCE_CONFIG "/language/") + QLatin1String(name);
            QFile::copy(source, root.filePath(QStringLiteral("config/language/") + QLatin1String(name)));
            QFile::copy(source, root.filePath(QStringLiteral("language/") + QLatin1String(name)));
        }
        for (const char* cls : {"one_color", "muliti_color", "custom_color"})
            root.mkpath(QStringLiteral("config/frame/") + QLatin1String(cls));
        for (int i = 1; i <= oneColourPictures; ++i) {
            QImage picture(8, 2 + i, QImage::Format_RGB32);
            picture.fill(qRgb(255, 0, 0));
            picture.save(root.filePath(QStringLiteral("config/frame/one_color/%1.bmp").arg(i)), "BMP");
        }
        QImage multi(8, 4, QImage::Format_RGB32);
        multi.fill(qRgb(0, 255, 0));
        multi.save(root.filePath(QStringLiteral("config/frame/muliti_color/1.bmp")), "BMP");
        multi.save(root.filePath(QStringLiteral("config/frame/muliti_color/2.bmp")), "BMP");
    }
    QString Path() const { return dir.path(); }
};
