// Opens the poster editor's form with a GIF background, a text box and a glyph box
// (the glyph box selected), and saves a picture of the screen, to be looked at:
//   xvfb-run -a poster_shots out.png
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "poster/gif/gifpicture.h"
#include "poster/ui/tmain.h"
#include "support/scripteddialogs.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("poster.png");
    QTemporaryDir folder;
    QFile::copy(QStringLiteral(KORVA_VSX_FONT), folder.filePath("vsx.ttf"));

    // A small two-frame GIF: diagonal stripes that move, tiled over the poster.
    korva::TGifPicture gif;
    for (int k = 0; k < 2; ++k) {
        QImage frame(24, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 24; ++x)
                frame.setPixel(x, y, (x + y + 4 * k) % 12 < 3 ? qRgb(0, 160, 0) : qRgb(0, 0, 0));
        gif.Add(frame);
    }
    const QString gifPath = folder.filePath("stripes.gif");
    gif.SaveToFile(gifPath);

    korva::ScriptedDialogs dialogs;
    korva::Tmain form(dialogs, folder.path());
    korva::PosterEditor& e = form.Editor();
    e.LoadBackground(gifPath);
    e.newwordsClick();
    e.m1.text = QStringLiteral("欢迎光临\n新品上市");
    e.Button3Click();
    e.s1.bounds.moveTopLeft(QPoint(18, 12));
    e.s1mouseup();
    e.newwordsClick();
    e.CheckBox2MouseUp(true);
    e.GlyphButtonClick(20);
    e.s1.bounds = QRect(24, 60, 56, 56);
    e.s1mouseup();
    form.move(0, 0);
    form.show();
    QTimer::singleShot(700, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        QPixmap shot = screen->grabWindow(0, 0, 0, form.frameGeometry().width(), form.frameGeometry().height());
        shot.save(out);
        form.grab().save(QString(out).replace(".png", "-form.png"));
        dialogs.answers = {korva::IDYES};
        app.quit();
    });
    return app.exec();
}
