// Why a file could not be read, as the window tells it in each language.
#include <gtest/gtest.h>

#include "platform/archive.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

// The language folder lies two levels above the test data folder. The trailing slash lets a file
// name be appended directly.
const QString kReadLanguages = QStringLiteral(KORVA_TEST_DATA "/../../config/language/");
// Indexed by language number 0 to 2. The null entry means the built-in texts stand and no file is
// loaded.
const char* const kReadLanguageFiles[3] = {nullptr, "TraditionalChinese.inf", "English.inf"};

// Built-in texts are restored first, so a language loaded in an earlier pass never leaks into the
// next one. ASSERT_TRUE here returns only from this helper, so the calling test goes on even after
// a failed load.
void ShowLanguage(int language)
{
    UiTexts().SetBuiltinTexts();
    if (kReadLanguageFiles[language]) {
        ASSERT_TRUE(UiTexts().LoadLanguageFile(kReadLanguages + QLatin1String(kReadLanguageFiles[language])));
    }
}

TEST(ReadFailure, TheArchiveIsToldInTheLanguageShown)
{
    using Cause = ArchiveException::Cause;
    // Each case pairs a cause with the expected window text for each language index.
    struct ArchiveCase {
        Cause cause;
        const char16_t* words[3]; // Simplified Chinese, Traditional Chinese, English
    };
    const ArchiveCase cases[] = {
        {Cause::EndOfFile,
         {u"访问cut.ZQ时超出了文件末尾。", u"存取cut.ZQ時超出了檔案結尾。", u"An attempt was made to access cut.ZQ past its end."}},
        {Cause::BadFormat, {u"cut.ZQ的文件格式不正确。", u"cut.ZQ的檔案格式不正確。", u"Unexpected file format in cut.ZQ."}},
        {Cause::ReadFailed, {u"读取cut.ZQ时出错。", u"讀取cut.ZQ時出錯。", u"An error occurred while reading cut.ZQ."}},
    };
    const QString file = QStringLiteral("cut.ZQ");
    for (int language = 0; language < 3; ++language) {
        ShowLanguage(language);
        for (const ArchiveCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", cause " << int(c.cause));
            // The exception carries the standard message for its cause and file, which
            // ArchiveFailureText is expected to replace with the shown language's words.
            const ArchiveException e(c.cause, ArchiveException::MessageFor(c.cause, file));
            EXPECT_EQ(ArchiveFailureText(e, file), QString::fromUtf16(c.words[language]));
        }
        // A string running past the end is refused as damaged with the end-of-file text.
        const ArchiveException longString(Cause::BadFormat, ArchiveException::MessageFor(Cause::EndOfFile, file));
        // The text follows the message, not the cause: a BadFormat cause with the end-of-file
        // message yields the words of cases[0], the EndOfFile case.
        EXPECT_EQ(ArchiveFailureText(longString, file), QString::fromUtf16(cases[0].words[language]));
        // A message of its own, or one for another file, stands as it is.
        const ArchiveException own(Cause::BadFormat, QStringLiteral("something else"));
        EXPECT_EQ(ArchiveFailureText(own, file), QStringLiteral("something else"));
        const ArchiveException other(Cause::EndOfFile, ArchiveException::MessageFor(Cause::EndOfFile, "other.ZQ"));
        // A standard message naming a different file is returned unchanged, even though its cause
        // is known.
        EXPECT_EQ(ArchiveFailureText(other, file), other.message());
    }
    // Later tests in the same process start again from the built-in texts.
    UiTexts().SetBuiltinTexts();
}

TEST(ReadFailure, TheGifReaderIsToldInTheLanguageShown)
{
    // said is the reader's own English message, and words holds the expected text for each
    // language index.
    struct GifCase {
        const char* said;
        const char16_t* words[3];
    };
    const GifCase cases[] = {
        {"Image too large", {u"图像太大", u"影像太大", u"Image too large"}},
        {"Premature end of data", {u"数据提前结束", u"資料提前結束", u"Premature end of data"}},
        {"Invalid GIF signature",
         {u"不是动画图片文件（开头的标记不对）", u"不是動畫圖片檔案（開頭的標記不對）", u"Invalid GIF signature"}},
        {"Out of system resources", {u"系统资源不足", u"系統資源不足", u"Out of system resources"}},
        {"Unknown GIF block type", {u"未知的数据块类型", u"未知的資料區塊類型", u"Unknown GIF block type"}},
    };
    for (int language = 0; language < 3; ++language) {
        ShowLanguage(language);
        for (const GifCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", " << c.said);
            // The reader's messages are ASCII, so fromLatin1 is enough to build them.
            EXPECT_EQ(GifReaderText(QString::fromLatin1(c.said)), QString::fromUtf16(c.words[language]));
        }
        // A message already in the window's words stands.
        EXPECT_EQ(GifReaderText(QStringLiteral("动画1 太大")), QStringLiteral("动画1 太大"));
    }
    // Restores the built-in texts for later tests.
    UiTexts().SetBuiltinTexts();
}

} // namespace
} // namespace korva
